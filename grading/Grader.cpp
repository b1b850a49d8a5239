// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Grader.h"

#include "grading/Echo.h"
#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/MeasureColumns.h"
#include "grading/Messages.h"

#include "engine/NumberText.h"
#include "engine/Score.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

std::size_t RowBytes(const CsvRow& row) {
    std::size_t bytes = row.fields.size();
    for (const std::string_view field : row.fields)
        bytes += field.size();
    return bytes;
}

TitleRow TitleOf(const CsvRow& row) {
    return {.line = row.line,
            .fields = std::vector<std::string>(row.fields.begin(), row.fields.end()),
            .kinds = row.kinds};
}

// The labels of `missing`, joined for a message: "出错几率, 纠错能力".
std::string LabelList(const std::vector<std::size_t>& missing) {
    std::string text;
    for (const std::size_t m : missing) {
        if (!text.empty())
            text += ", ";
        text += kMeasureLabels[m];
    }
    return text;
}

// The sheet's header row, read into `row`, with the rows above it put in
// `titles`: the row the options name, else the first that names all twelve
// measures within the search's reach.
CClassGrader GraderOf(CSheetReader& sheet, CsvRow& row, const SheetOptions& options,
                      const CAhpModel& model) {
    const auto make = [&](std::vector<TitleRow> titles) {
        sheet.HeaderFound(row);
        CClassGrader grader(model, row, sheet.Where(row, std::string_view::npos), options.columns,
                            sheet.HowRead(), sheet.Source());
        if (!titles.empty())
            grader.SetTitleRows(std::move(titles));
        grader.SetScheme(options.scheme, options.fullMarks);
        return grader;
    };
    const auto noHeader = [&] {
        return CInputError(sheet.Source() + ": no header row", InputErrorKind::NoHeader,
                           {.file = sheet.Source()});
    };
    std::vector<TitleRow> titles;
    if (options.headerRow > 0) {
        while (true) {
            if (!sheet.Next(row)) {
                if (titles.empty())
                    throw noHeader();
                throw CInputError(
                    sheet.Source() + ": --header-row " + std::to_string(options.headerRow) +
                        ": the sheet ends on row " + std::to_string(titles.back().line),
                    InputErrorKind::HeaderRowPastEnd,
                    {.file = sheet.Source(),
                     .index = options.headerRow,
                     .limit = titles.back().line});
            }
            if (row.line >= options.headerRow)
                break;
            titles.push_back(TitleOf(row));
        }
        if (row.line != options.headerRow)
            throw CInputError(sheet.Source() + ": --header-row " +
                                  std::to_string(options.headerRow) + ": the row is empty",
                              InputErrorKind::HeaderRowEmpty,
                              {.file = sheet.Source(), .index = options.headerRow});
        return make(std::move(titles));
    }
    // A bare sheet's first row is its header: it is counted once and taken.
    const MeasureTargets targets = TargetsOf(options.columns);
    std::size_t bestCount = 0;
    std::size_t best = 0; // the index in `titles` of the closest row
    std::size_t bytes = 0;
    while (true) {
        if (!sheet.Next(row)) {
            if (titles.empty())
                throw noHeader();
            break;
        }
        const std::size_t count = CountMeasuresNamed(row.fields, targets);
        if (count == kMeasureCount)
            return make(std::move(titles));
        if (count > bestCount) {
            bestCount = count;
            best = titles.size();
        }
        bytes += RowBytes(row);
        titles.push_back(TitleOf(row));
        if (titles.size() >= kHeaderSearchRows || bytes >= kHeaderSearchBytes)
            break;
    }
    // No row qualifies: the closest one stands for the header in the
    // refusal, with what it lacks.
    const TitleRow& closest = titles[best];
    MeasureColumns found = FindMeasureColumns(closest.fields, targets);
    const std::string looked = " (rows " + std::to_string(titles.front().line) + "\xe2\x80\x93" +
                               std::to_string(titles.back().line) + " looked at)";
    std::string message =
        bestCount == 0
            ? sheet.WhereRow(titles.front().line) + ": no row names any measure label" + looked
            : sheet.WhereRow(closest.line) + ": the best header candidate lacks " +
                  LabelList(found.missing) + looked;
    const std::string howRead = sheet.HowRead();
    if (!howRead.empty())
        message += "; read as " + howRead;
    message += "; --column " + std::string(kMeasureLabels[found.missing.front()]) +
               "=HEADER reads a measure from another column, --header-row N names the header";
    const std::string column = kMeasureLabels[found.missing.front()];
    InputErrorDetails details{.file = sheet.Source(),
                              .line = closest.line,
                              .column = column,
                              .value = LabelList(found.missing),
                              .limit = titles.back().line};
    throw CMeasureColumnsError(message, InputErrorKind::NoHeaderCandidate, std::move(details),
                               std::move(found), closest.fields);
}

// `cell` without the blanks around it, ideographic spaces (U+3000) and
// no-break spaces (U+00A0) among them, as Chinese sheets pad their cells.
std::string_view TrimWideBlanks(std::string_view cell) {
    while (true) {
        const std::string_view before = cell;
        cell = TrimBlanks(cell);
        for (const std::string_view blank :
             {std::string_view("\xe3\x80\x80"), std::string_view("\xc2\xa0")}) {
            while (cell.starts_with(blank))
                cell.remove_prefix(blank.size());
            while (cell.ends_with(blank))
                cell.remove_suffix(blank.size());
        }
        if (cell.size() == before.size())
            return cell;
    }
}

// The word a marker cell holds: blanks trimmed, full-width letters and signs
// (U+FF01..U+FF5E, "ＥＸ", "Ｎ／Ａ", "－") as their ASCII, letters upper case.
// Empty when it is longer than any marker.
std::string MarkerWord(std::string_view cell) {
    cell = TrimWideBlanks(cell);
    std::string word;
    if (cell.size() > 12)
        return word;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const auto c = static_cast<unsigned char>(cell[i]);
        // U+FF01..U+FF5E is EF BC 81..EF BD 9E.
        if (c == 0xef && i + 2 < cell.size()) {
            const auto b1 = static_cast<unsigned char>(cell[i + 1]);
            const auto b2 = static_cast<unsigned char>(cell[i + 2]);
            const unsigned point = ((c & 0x0fu) << 12) | ((b1 & 0x3fu) << 6) | (b2 & 0x3fu);
            if (point >= 0xff01 && point <= 0xff5e) {
                word += static_cast<char>(point - 0xff01 + 0x21);
                i += 2;
                continue;
            }
        }
        word += static_cast<char>(c);
    }
    for (char& c : word)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return word;
}

// What a score cell that is no number says of the student: excused ("EX",
// and as Chinese sheets write it 缺考 absent, 缓考 deferred, 免修 and 免考
// exempt) or no score ("-", "N/A"); nothing for any other text.
enum class Marker { None, Excused, NoScore };
Marker MarkerOf(std::string_view cell) {
    const std::string word = MarkerWord(cell);
    if (word == "EX" || word == "缺考" || word == "缓考" || word == "免修" || word == "免考")
        return Marker::Excused;
    if (word == "-" || word == "N/A")
        return Marker::NoScore;
    return Marker::None;
}

// A learning platform's row of the points each column is out of, right
// under the header: its first filled cell says so.
bool IsPointsPossibleRow(const CsvRow& row) {
    // A first field that starts with anything but a blank or the P decides
    // at once: most start with a student number.
    if (!row.fields.empty() && !row.fields[0].empty()) {
        const char c = row.fields[0][0];
        if (c != ' ' && c != '\t' && c != 'P')
            return false;
    }
    for (const std::string_view field : row.fields) {
        const std::string_view cell = TrimBlanks(field);
        if (!cell.empty())
            return cell == "Points Possible";
    }
    return false;
}

} // namespace

CClassGrader::CClassGrader(const CAhpModel& model, const CsvRow& header, std::string_view where,
                           std::span<const ColumnMapping> mappings, std::string_view howRead,
                           std::string_view file)
    : m_model(model), m_header(header.fields.begin(), header.fields.end()) {
    const std::string at = std::string(where) + ": ";
    // A malformed header names no column for sure: "x"y would be refused in
    // a cell, and an unclosed quote swallows the rest of the file.
    if (!header.problem.empty())
        throw CInputError(
            at + "header field " + std::to_string(header.problemField + 1) + ": " + header.problem,
            header.problemKind == CsvProblem::QuoteNotClosed ? InputErrorKind::HeaderQuoteNotClosed
                                                             : InputErrorKind::HeaderTextAfterQuote,
            {.file = std::string(file), .line = header.line, .index = header.problemField});
    const MeasureTargets targets = TargetsOf(mappings);
    MeasureColumns found = FindMeasureColumns(m_header, targets);
    if (!found.Complete()) {
        // The first measure wrong, in measure order, as before.
        const bool missingFirst =
            found.repeated.empty() ||
            (!found.missing.empty() && found.missing.front() < found.repeated.front());
        const std::size_t m = missingFirst ? found.missing.front() : found.repeated.front();
        std::string column = kMeasureLabels[m];
        if (targets[m] != kMeasureLabels[m])
            column += " (" + EchoText(targets[m]) + ")";
        std::string message =
            missingFirst ? at + "the header has no column " + column +
                               " (it needs all twelve measure labels)"
                         : at + "column " + column + " appears more than once in the header";
        if (!howRead.empty())
            message += "; read as " + std::string(howRead);
        if (missingFirst)
            message += "; --column " + std::string(kMeasureLabels[m]) +
                       "=HEADER reads it from another column";
        throw CMeasureColumnsError(
            message, missingFirst ? InputErrorKind::MissingColumn : InputErrorKind::RepeatedColumn,
            {.file = std::string(file), .line = header.line, .column = kMeasureLabels[m]},
            std::move(found), m_header);
    }
    m_columns = found.columns;
}

// Almost every score a teacher types is a few digits with at most one point:
// such a text of at most 15 digits is an integer below 2^53 over a power of
// ten no larger than 10^15, both exact doubles, so one division gives the
// correctly rounded value, the same double ParseNumber gives. Anything
// else goes to ParseNumber. The shortcut is measured in bench/GradeBench.cpp
// (ParseNumber takes more time than all of the rest of a row's grading).
namespace {

// The values of the common short cells with one or two decimals, d.d and
// dd.d (n / 10) and d.dd (n / 100), indexed by their digits n: the very
// doubles the division below gives (a correctly rounded division, at
// compile time as at run time).
struct ShortCellValues {
    std::array<double, 1000> tenths{};
    std::array<double, 1000> hundredths{};
};
constexpr ShortCellValues kShortCells = [] {
    ShortCellValues values;
    for (std::size_t n = 0; n < 1000; ++n) {
        values.tenths[n] = static_cast<double>(n) / 1e1;
        values.hundredths[n] = static_cast<double>(n) / 1e2;
    }
    return values;
}();

inline unsigned DigitOf(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

} // namespace

std::optional<double> ParseScoreCell(std::string_view cell) {
    // The shapes most cells have, d, dd, ddd, d.d, dd.d and d.dd, read at
    // once; the table holds what the loop below would give.
    const char* const p = cell.data();
    switch (cell.size()) {
    case 1:
        if (DigitOf(p[0]) < 10)
            return static_cast<double>(DigitOf(p[0]));
        break;
    case 2:
        if (DigitOf(p[0]) < 10 && DigitOf(p[1]) < 10)
            return static_cast<double>(DigitOf(p[0]) * 10 + DigitOf(p[1]));
        break;
    case 3:
        if (DigitOf(p[0]) < 10 && DigitOf(p[2]) < 10) {
            if (p[1] == '.')
                return kShortCells.tenths[DigitOf(p[0]) * 10 + DigitOf(p[2])];
            if (DigitOf(p[1]) < 10)
                return static_cast<double>(DigitOf(p[0]) * 100 + DigitOf(p[1]) * 10 +
                                           DigitOf(p[2]));
        }
        break;
    case 4:
        if (DigitOf(p[0]) < 10 && DigitOf(p[3]) < 10) {
            if (p[2] == '.' && DigitOf(p[1]) < 10)
                return kShortCells.tenths[DigitOf(p[0]) * 100 + DigitOf(p[1]) * 10 + DigitOf(p[3])];
            if (p[1] == '.' && DigitOf(p[2]) < 10)
                return kShortCells
                    .hundredths[DigitOf(p[0]) * 100 + DigitOf(p[2]) * 10 + DigitOf(p[3])];
        }
        break;
    default:
        break;
    }
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1; // no point yet
    for (const char c : cell) {
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0 && count > 0) {
            decimals = 0;
        } else {
            return ParseNumber(cell);
        }
    }
    if (count == 0 || count > 15)
        return ParseNumber(cell);
    const double value = static_cast<double>(digits);
    return decimals > 0 ? value / kPowers[decimals] : value;
}

std::string_view CGradeTexts::Text(double total) {
    return Text(total, GradeBandOf(total, m_scheme));
}

std::string_view CGradeTexts::Text(double total, std::size_t band) {
    // FormatGrade's text is its band's word and the total to two decimals.
    // total x 100 is within 1e-11 of its exact value for any total up to
    // 1000, so away from a tie its nearest integer is the two-decimal
    // rounding FormatGrade makes, and with the band it fixes the text: the
    // texts are kept by that key. Ties and larger totals ask FormatGrade.
    if (!(total >= 0 && total <= 1000) || std::signbit(total)) {
        m_uncached = FormatGrade(total, m_scheme);
        return m_uncached;
    }
    // Below 2^52, adding and taking away 2^52 rounds to the nearest integer,
    // ties to even, as nearbyint does, without a call.
    const double scaled = total * 100;
    const double nearest = (scaled + 0x1p52) - 0x1p52;
    if (std::fabs(std::fabs(scaled - nearest) - 0.5) < 1e-6) {
        m_uncached = FormatGrade(total, m_scheme);
        return m_uncached;
    }
    const auto key = static_cast<std::uint32_t>(nearest) * 8u + static_cast<std::uint32_t>(band);
    Slot& slot = m_slots[key & (kSlots - 1)];
    if (slot.key != key) {
        slot.key = key;
        slot.text = FormatGrade(total, m_scheme);
    }
    return slot.text;
}

void CClassGrader::SetScheme(GradeScheme scheme,
                             const std::array<double, kMeasureCount>& fullMarks) {
    m_scheme = scheme;
    m_fullMarks = fullMarks;
    m_hasFullMarks = false;
    for (const double full : fullMarks)
        m_hasFullMarks = m_hasFullMarks || full > 0;
    m_gradeTexts = CGradeTexts(scheme);
}

void CClassGrader::Grade(const CsvRow& row, RowGrade& grade) {
    grade.graded = false;
    grade.excused = false;
    grade.scheme = m_scheme;
    grade.copied = false;
    grade.total = 0;
    grade.grade.clear();
    grade.problems.clear();
    grade.problemColumns.clear();
    grade.details.clear();

    if (IsPointsPossibleRow(row)) {
        grade.copied = true;
        return;
    }
    if (!row.problem.empty()) {
        const std::size_t at = row.problemField;
        std::string column = at < m_header.size() ? EchoText(m_header[at]) : std::to_string(at + 1);
        grade.problems.push_back("column " + column + ": " + row.problem);
        grade.problemColumns.push_back(at);
        grade.details.push_back({.kind = RowProblemKind::Malformed,
                                 .column = std::move(column),
                                 .csvProblem = row.problemKind});
    }
    if (row.fields.size() != m_header.size()) {
        grade.problems.push_back(std::to_string(row.fields.size()) + " fields, the header has " +
                                 std::to_string(m_header.size()));
        grade.problemColumns.push_back(std::string_view::npos);
        grade.details.push_back({.kind = RowProblemKind::FieldCount, .fields = row.fields.size()});
        return;
    }

    double* const scores = grade.scores.data();
    // Most rows hold twelve plain scores in range and no full marks to read
    // them against: a loop with nothing else in it takes them, and the
    // first cell it does not take starts the full one below.
    std::size_t first = 0;
    if (!m_hasFullMarks) {
        for (; first < kMeasureCount; ++first) {
            const std::optional<double> value = ParseScoreCell(row.fields[m_columns[first]]);
            if (!value || !(*value >= kScoreMin && *value <= kScoreMax))
                break;
            scores[first] = *value;
        }
    }
    std::size_t excused = 0;
    for (std::size_t m = first; m < kMeasureCount; ++m) {
        const std::string_view cell = row.fields[m_columns[m]];
        const std::optional<double> value = ParseScoreCell(cell);
        const bool inRange = value && *value >= kScoreMin && *value <= kScoreMax;
        if (inRange && !m_hasFullMarks) {
            scores[m] = *value;
            continue;
        }
        // A score out of its full marks is taken as that share of 100.
        if (inRange && (m_fullMarks[m] <= 0 || *value <= m_fullMarks[m])) {
            scores[m] = m_fullMarks[m] > 0 ? *value / m_fullMarks[m] * 100 : *value;
            continue;
        }
        std::string problem;
        RowProblem detail{.column = kMeasureLabels[m]};
        const Marker marker = value ? Marker::None : MarkerOf(cell);
        if (marker != Marker::None) {
            const std::string_view word = TrimWideBlanks(cell);
            problem = (marker == Marker::Excused ? "excused (" : "no score (") + Quoted(word) + ")";
            detail.kind = RowProblemKind::Excused;
            detail.value = EchoText(word);
            ++excused;
        } else if (!value) {
            const std::size_t column = m_columns[m];
            if (column < row.kinds.size() && row.kinds[column] == CellKind::NoSavedValue) {
                problem = "a formula without a saved value (opening and saving the file in "
                          "Excel, WPS or LibreOffice stores it)";
                detail.kind = RowProblemKind::NoSavedValue;
            } else if (cell.find_first_not_of(" \t") == std::string_view::npos) {
                problem = "empty";
                detail.kind = RowProblemKind::Empty;
            } else {
                problem = Quoted(cell) + " is not a plain decimal number";
                detail.kind = RowProblemKind::NotANumber;
                detail.value = EchoText(cell);
            }
        } else if (inRange) {
            problem =
                FormatNumber(*value) + " is above its full marks " + FormatNumber(m_fullMarks[m]);
            detail.kind = RowProblemKind::AboveFullMarks;
            detail.value = FormatNumber(*value);
            detail.limit = FormatNumber(m_fullMarks[m]);
        } else {
            problem = FormatNumber(*value) + " is outside 0..1000";
            detail.kind = RowProblemKind::OutOfRange;
            detail.value = FormatNumber(*value);
        }
        grade.problems.push_back(std::string("column ") + kMeasureLabels[m] + ": " + problem);
        grade.problemColumns.push_back(m_columns[m]);
        grade.details.push_back(std::move(detail));
    }
    if (!grade.problems.empty()) {
        if (grade.problems.size() == excused) {
            grade.excused = true;
            grade.grade = kUngradedText;
        }
        return;
    }

    const double total = ComputeTotalScore(m_model, scores);
    // Scores and weights within their bounds keep the total finite; one that
    // is not is not a grade.
    if (!std::isfinite(total)) {
        grade.problems.push_back("the total overflows (" + FormatNumber(total) + ")");
        grade.problemColumns.push_back(std::string_view::npos);
        grade.details.push_back({.kind = RowProblemKind::Overflow, .value = FormatNumber(total)});
        return;
    }
    grade.graded = true;
    grade.total = total;
    grade.band = GradeBandOf(total, m_scheme);
    grade.grade = m_gradeTexts.Text(total, grade.band);
}

CClassPass::CClassPass(std::unique_ptr<CSheetReader> sheet, const SheetOptions& options,
                       const CAhpModel& model)
    : m_sheet(std::move(sheet)), m_grader(GraderOf(*m_sheet, m_row, options, model)) {}

CClassPass::CClassPass(const std::string& path, int standardInput, const SheetOptions& options,
                       const CAhpModel& model, std::function<void(std::string_view)> onBlock)
    : CClassPass(OpenSheet(path, standardInput, options, std::move(onBlock)), options, model) {}

CClassPass::CClassPass(int fd, std::string source, const CAhpModel& model,
                       std::function<void(std::string_view)> onBlock)
    : CClassPass(OpenCsvSheet(fd, std::move(source), SheetOptions{}, std::move(onBlock)),
                 SheetOptions{}, model) {}

CsvRow TitleRow::View() const {
    CsvRow row;
    row.line = line;
    row.fields.assign(fields.begin(), fields.end());
    row.kinds = kinds;
    return row;
}

std::string JoinProblems(const RowGrade& grade) {
    std::string text;
    for (const std::string& problem : grade.problems) {
        if (!text.empty())
            text += "; ";
        text += problem;
    }
    return text;
}

namespace {

// One problem of a bad row in Chinese, after its column when it has one.
std::string ChineseProblem(const RowProblem& problem) {
    if (problem.column.empty())
        return RowProblemMessage(problem);
    return problem.column + "：" + RowProblemMessage(problem);
}

} // namespace

std::string JoinProblems(const RowGrade& grade, OutputLanguage language) {
    if (language == OutputLanguage::En)
        return JoinProblems(grade);
    std::string text;
    for (const RowProblem& problem : grade.details) {
        if (!text.empty())
            text += "；";
        text += ChineseProblem(problem);
    }
    return text;
}

void AppendProblemLines(std::string& out, const CSheetReader& sheet, const CsvRow& row,
                        const RowGrade& grade, OutputLanguage language) {
    if (language == OutputLanguage::En) {
        AppendProblemLines(out, sheet, row, grade);
        return;
    }
    for (std::size_t i = 0; i < grade.details.size(); ++i) {
        out += sheet.Where(row, i < grade.problemColumns.size() ? grade.problemColumns[i]
                                                                : std::string_view::npos);
        out += ": ";
        out += ChineseProblem(grade.details[i]);
        out += '\n';
    }
}

void AppendProblemLines(std::string& out, const CSheetReader& sheet, std::size_t line,
                        const RowGrade& grade, OutputLanguage language) {
    CsvRow row;
    row.line = line;
    AppendProblemLines(out, sheet, row, grade, language);
}

void AppendProblemLines(std::string& out, std::string_view source, std::size_t line,
                        const RowGrade& grade, OutputLanguage language) {
    if (language == OutputLanguage::En) {
        AppendProblemLines(out, source, line, grade);
        return;
    }
    for (const RowProblem& problem : grade.details) {
        out.append(source);
        out += ':';
        out += std::to_string(line);
        out += ": ";
        out += ChineseProblem(problem);
        out += '\n';
    }
}

void AppendProblemLines(std::string& out, std::string_view source, const CsvRow& row,
                        const RowGrade& grade) {
    AppendProblemLines(out, source, row.line, grade);
}

void AppendProblemLines(std::string& out, std::string_view source, std::size_t line,
                        const RowGrade& grade) {
    for (const std::string& problem : grade.problems) {
        out.append(source);
        out += ':';
        out += std::to_string(line);
        out += ": ";
        out += problem;
        out += '\n';
    }
}

void AppendProblemLines(std::string& out, const CSheetReader& sheet, const CsvRow& row,
                        const RowGrade& grade) {
    for (std::size_t i = 0; i < grade.problems.size(); ++i) {
        out += sheet.Where(row, i < grade.problemColumns.size() ? grade.problemColumns[i]
                                                                : std::string_view::npos);
        out += ": ";
        out += grade.problems[i];
        out += '\n';
    }
}
