// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/GradedWorkbook.h"

#include "grading/Echo.h"
#include "grading/InputError.h"

#include "engine/NumberText.h"

#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

lxw_workbook* Book(void* p) {
    return static_cast<lxw_workbook*>(p);
}
lxw_worksheet* Sheet(void* p) {
    return static_cast<lxw_worksheet*>(p);
}
lxw_format* Format(void* p) {
    return static_cast<lxw_format*>(p);
}

// Excel's last row, counted from 0.
constexpr std::uint32_t kMaxRow = 1048575;

} // namespace

// What libxlsxwriter prints to stderr while a writer lives goes into a
// buffer instead: the library reports a failure both by its return value and
// by "[ERROR]" lines of its own, and the user should see one message. The
// library writes through the C stream (never the descriptor, which the
// fronts write their messages to), and a workbook is written on one thread.
class CLibraryPrints {
public:
    CLibraryPrints() : m_saved(stderr) {
        m_stream = ::open_memstream(&m_text, &m_size);
        if (m_stream != nullptr)
            stderr = m_stream;
    }
    ~CLibraryPrints() {
        stderr = m_saved;
        if (m_stream != nullptr)
            std::fclose(m_stream);
        std::free(m_text);
    }
    CLibraryPrints(const CLibraryPrints&) = delete;
    CLibraryPrints& operator=(const CLibraryPrints&) = delete;

    // The first line printed, without the library's "[ERROR][file:line]: ".
    std::string FirstLine() {
        if (m_stream == nullptr)
            return {};
        std::fflush(m_stream);
        std::string_view text(m_text != nullptr ? m_text : "", m_size);
        text = text.substr(0, text.find('\n'));
        if (text.starts_with('[')) {
            const std::size_t colon = text.find("]: ");
            if (colon != std::string_view::npos)
                text.remove_prefix(colon + 3);
        }
        return EchoText(text);
    }

private:
    FILE* m_saved;
    FILE* m_stream = nullptr;
    char* m_text = nullptr;
    std::size_t m_size = 0;
};

// Blanks and one plus sign around the number are what a sheet may hold;
// 1e400 or nan stored as a number would be another value, or none a
// spreadsheet program loads.
std::optional<double> WorkbookNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == ' ')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Excel shows a number from its 15 significant digits, rounded half away
// from zero.
std::string ExcelTwoDecimals(double value) {
    std::array<char, 64> text;
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                       std::chars_format::scientific, 14);
    const std::string_view s(text.data(), static_cast<std::size_t>(written.ptr - text.data()));
    const bool negative = s.starts_with('-');
    const std::string_view body = negative ? s.substr(1) : s;
    const auto e = body.find('e');
    int exponent = 0;
    std::from_chars(body.data() + e + 1 + (body[e + 1] == '+' ? 1 : 0), body.data() + body.size(),
                    exponent);
    std::string digits;
    for (const char c : body.substr(0, e))
        if (c != '.')
            digits += c;
    // digits d0 d1 ... with the point after d0 shifted by `exponent`: keep
    // the digits up to the second decimal, round on the next.
    const int keep = exponent + 1 + 2;
    if (keep < 0)
        return negative ? "-0.00" : "0.00";
    while (static_cast<int>(digits.size()) <= keep)
        digits += '0';
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    // Built by appending: GCC 12 at -O3 takes the chains of + here for
    // overlapping copies (a false -Wrestrict).
    std::string kept(digits, 0, static_cast<std::size_t>(keep));
    if (kept.empty())
        kept.push_back('0');
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<std::size_t>(i)];
    }
    while (kept.size() < 3)
        kept.insert(kept.begin(), '0');
    const std::size_t point = kept.size() - 2;
    std::string out;
    if (negative && kept.find_first_not_of('0') != std::string::npos)
        out.push_back('-');
    out.append(kept, 0, point);
    out.push_back('.');
    out.append(kept, point, 2);
    return out;
}

double StoredTotal(double total) {
    const std::string text = FormatFixed2(total);
    if (!std::isfinite(total))
        return total;
    if (ExcelTwoDecimals(total) != text) {
        double shown = total;
        std::from_chars(text.data(), text.data() + text.size(), shown);
        return shown;
    }
    // libxlsxwriter writes a number with 16 significant digits, one short of
    // what every double needs to read back as itself: the value stored is
    // the one those digits read back as, so that what is read from the
    // workbook is what was meant (within an ulp of the CSV's total).
    std::array<char, 64> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), total,
                                       std::chars_format::scientific, 15);
    double stored = total;
    std::from_chars(digits.data(), written.ptr, stored);
    return stored;
}

CGradedWorkbookWriter::CGradedWorkbookWriter(const std::string& path, std::string name,
                                             const CClassGrader& grader, bool keepTypes,
                                             const std::string& sheetName)
    : m_path(path), m_name(std::move(name)), m_grader(grader), m_keepTypes(keepTypes),
      m_prints(std::make_unique<CLibraryPrints>()) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const char* dir = std::getenv("TMPDIR");
    std::string tmpdir = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    options.tmpdir = tmpdir.data();
    options.use_zip64 = LXW_TRUE;
    m_workbook = workbook_new_opt(path.c_str(), &options);
    if (m_workbook == nullptr) {
        const int code = errno;
        const std::string reason = m_prints->FirstLine();
        throw CInputError(m_name + ": cannot make a workbook" +
                              (reason.empty() ? std::string() : " (" + reason + ")"),
                          InputErrorKind::CannotCreate, {.file = m_name, .systemError = code});
    }
    m_sheet = workbook_add_worksheet(Book(m_workbook), sheetName.c_str());
    m_bold = workbook_add_format(Book(m_workbook));
    format_set_bold(Format(m_bold));
    m_twoDecimals = workbook_add_format(Book(m_workbook));
    format_set_num_format(Format(m_twoDecimals), "0.00");
    m_isScore.assign(grader.FieldCount(), false);
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        m_isScore[grader.MeasureColumn(m)] = true;
}

CGradedWorkbookWriter::~CGradedWorkbookWriter() {
    // Not closed: nothing is written (the caller's file is abandoned).
    if (m_workbook != nullptr)
        lxw_workbook_free(Book(m_workbook));
}

CInputError CGradedWorkbookWriter::WriteError(const std::string& what, const char* reason) {
    return CInputError(m_name + ": " + what + ": " + reason, InputErrorKind::CannotWrite,
                       {.file = m_name, .value = reason});
}

void CGradedWorkbookWriter::Check(int error, std::size_t row) {
    if (error == LXW_NO_ERROR)
        return;
    std::string reason = lxw_strerror(static_cast<lxw_error>(error));
    const std::string printed = m_prints->FirstLine();
    if (!printed.empty())
        reason += " (" + printed + ")";
    throw WriteError("row " + std::to_string(row + 1) + " of the graded workbook", reason.c_str());
}

void CGradedWorkbookWriter::Header() {
    // The header stays in view as the rows scroll.
    worksheet_freeze_panes(Sheet(m_sheet), 1, 0);
    const std::size_t fields = m_grader.FieldCount();
    for (std::size_t i = 0; i < fields; ++i)
        Check(worksheet_write_string(Sheet(m_sheet), 0, static_cast<lxw_col_t>(i),
                                     std::string(m_grader.HeaderField(i)).c_str(), Format(m_bold)),
              0);
    const char* const added[] = {"total", "grade", "error"};
    for (std::size_t i = 0; i < 3; ++i)
        Check(worksheet_write_string(Sheet(m_sheet), 0, static_cast<lxw_col_t>(fields + i),
                                     added[i], Format(m_bold)),
              0);
    m_row = 1;
}

void CGradedWorkbookWriter::Row(const CsvRow& row, const RowGrade& grade) {
    if (m_row > kMaxRow)
        throw CInputError(m_name + ": more rows than an Excel sheet holds (1048576); "
                                   "write CSV instead",
                          InputErrorKind::TooManyRows, {.file = m_name, .limit = kMaxRow + 1});
    lxw_worksheet* sheet = Sheet(m_sheet);
    const lxw_row_t r = m_row;
    std::string cell;
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
        const std::string_view field = row.fields[i];
        const auto col = static_cast<lxw_col_t>(i);
        if (field.empty())
            continue;
        if (m_keepTypes && i < row.kinds.size()) {
            if (row.kinds[i] == CellKind::Number) {
                if (const std::optional<double> value = WorkbookNumber(field)) {
                    Check(worksheet_write_number(sheet, r, col, *value, nullptr), r);
                    continue;
                }
            }
            if (row.kinds[i] == CellKind::Boolean) {
                Check(worksheet_write_boolean(sheet, r, col, field == "TRUE", nullptr), r);
                continue;
            }
        } else if (!m_keepTypes && i < m_isScore.size() && m_isScore[i]) {
            const std::optional<double> value = ParseScoreCell(field);
            if (value && std::isfinite(*value)) {
                Check(worksheet_write_number(sheet, r, col, *value, nullptr), r);
                continue;
            }
        }
        cell.assign(field);
        Check(worksheet_write_string(sheet, r, col, cell.c_str(), nullptr), r);
    }
    // Total, grade and error stand in their columns even after a short row.
    const std::size_t at = std::max(row.fields.size(), m_grader.FieldCount());
    if (grade.graded) {
        Check(worksheet_write_number(sheet, r, static_cast<lxw_col_t>(at), StoredTotal(grade.total),
                                     Format(m_twoDecimals)),
              r);
    }
    if (!grade.grade.empty())
        Check(worksheet_write_string(sheet, r, static_cast<lxw_col_t>(at + 1), grade.grade.c_str(),
                                     nullptr),
              r);
    if (!grade.graded && !grade.copied)
        Check(worksheet_write_string(sheet, r, static_cast<lxw_col_t>(at + 2),
                                     JoinProblems(grade).c_str(), nullptr),
              r);
    ++m_row;
}

void CGradedWorkbookWriter::Close() {
    const lxw_error error = workbook_close(Book(m_workbook));
    m_workbook = nullptr;
    if (error == LXW_NO_ERROR)
        return;
    const std::string printed = m_prints->FirstLine();
    std::string reason = lxw_strerror(error);
    if (!printed.empty())
        reason += " (" + printed + ")";
    throw WriteError("cannot write the workbook", reason.c_str());
}
