// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Grading a class: the twelve score columns found by their labels in a
// sheet's header (grading/MeasureColumns.h), and one row at a time turned into its total and grade
// with weights computed once. CClassPass drives the whole sheet through it once, for whatever each
// front makes of the rows (the graded sheet, the statistics, the report).
#pragma once

#include "grading/Csv.h"
#include "grading/Sheet.h"
#include "grading/SheetOptions.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A score cell read as ParseNumber reads it, to the same double, with a
// shortcut for the short plain decimals most cells hold.
std::optional<double> ParseScoreCell(std::string_view cell);

// The word in the grade column of a student left ungraded on purpose.
inline constexpr std::string_view kUngradedText = "未评分";

// What is wrong with a bad row, in parts, beside the English line of each
// problem (`RowGrade::problems`), for a front that words it itself.
enum class RowProblemKind {
    Malformed,      // column: the CSV is malformed there; csvProblem says how
    FieldCount,     // fields: the row's number of fields differs from the header's
    Empty,          // column: a score cell is empty
    NotANumber,     // column, value: a score cell is not a plain decimal number
    OutOfRange,     // column, value: a score outside 0..1000
    Overflow,       // value: the total is not finite
    Excused,        // column, value: the student is excused or has no score ("EX", "-", "N/A")
    NoSavedValue,   // column: a workbook's formula without its value saved
    AboveFullMarks, // column, value, limit: a score above its measure's full marks
};

struct RowProblem {
    RowProblemKind kind = RowProblemKind::Malformed;
    std::string column{}; // a header field (echo-safe) or a field number from 1
    std::string value{};  // echo-safe
    std::string limit{};  // the full marks a score is above
    std::size_t fields = 0;
    CsvProblem csvProblem = CsvProblem::None;
};

struct RowGrade {
    bool graded = false; // false: the row is bad, excused or copied, `problems` says why
    // Not graded, and not an error: a score cell says the student is excused
    // or has no score ("EX", "-", "N/A"); `problems` says which.
    bool excused = false;
    // Not a student: a learning platform's "Points Possible" row, written
    // back as it is.
    bool copied = false;
    double total = 0;
    std::string grade;    // FormatGrade's text
    std::size_t band = 0; // GradeBandOf(total, scheme), the index in its bands
    GradeScheme scheme = GradeScheme::FourBand;
    // The twelve scores as graded (out of 100 when read against full
    // marks), in measure order; meaningful when graded.
    std::array<double, kMeasureCount> scores{};
    // Each problem as "column LABEL: message" (or a message about the row
    // as a whole), in column order, with the column of the sheet it is in
    // (npos for the row as a whole).
    std::vector<std::string> problems;
    std::vector<std::size_t> problemColumns;
    // The same problems in parts, one for one.
    std::vector<RowProblem> details;

    // A row in error: what makes grade's exit status 2.
    bool Bad() const { return !graded && !excused && !copied; }
};

// FormatGrade(total), remembered: formatting the total to two decimals costs
// more than all the rest of grading a row, and a class's totals fall on few
// two-decimal values. The same text as FormatGrade for every total.
class CGradeTexts {
public:
    explicit CGradeTexts(GradeScheme scheme = GradeScheme::FourBand) : m_scheme(scheme) {}
    std::string_view Text(double total);
    // The same for a total whose band, GradeBandOf(total, scheme), is known.
    std::string_view Text(double total, std::size_t band);

private:
    GradeScheme m_scheme;
    struct Slot {
        std::uint32_t key = ~0u;
        std::string text;
    };
    // A power of two, so that a key's slot is its low bits.
    static constexpr std::size_t kSlots = 8192;
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    std::string m_uncached;
};

// A row above the header (the school and the course, a group row over the
// labels), kept as it was read to be copied to the graded sheet.
struct TitleRow {
    std::size_t line = 0;
    std::vector<std::string> fields;
    std::vector<CellKind> kinds; // a workbook's cell types; empty for CSV
    // The row as the writers take it, valid while this lives.
    CsvRow View() const;
};

class CClassGrader {
public:
    // The score columns of `header`. Each measure must name exactly one
    // column, by its label or by the header `mappings` give it; a missing or
    // repeated one is a CMeasureColumnsError naming it and `where` (the
    // header's place, "class.csv:1"), with `howRead` saying how the sheet
    // was read. `model` holds the weights (only its weight vectors are read)
    // and must outlive the grader.
    // `file` names the sheet in the error's details.
    CClassGrader(const CAhpModel& model, const CsvRow& header, std::string_view where,
                 std::span<const ColumnMapping> mappings = {}, std::string_view howRead = {},
                 std::string_view file = {});

    std::size_t FieldCount() const { return m_header.size(); }
    std::string_view HeaderField(std::size_t i) const { return m_header[i]; }
    const std::vector<std::string>& Header() const { return m_header; }
    // The column of measure `m`.
    std::size_t MeasureColumn(std::size_t m) const { return m_columns[m]; }
    // The rows above the header, in order; none for a bare sheet.
    std::span<const TitleRow> TitleRows() const {
        return m_titles ? std::span<const TitleRow>(*m_titles) : std::span<const TitleRow>();
    }
    void SetTitleRows(std::vector<TitleRow> rows) {
        m_titles = std::make_shared<const std::vector<TitleRow>>(std::move(rows));
    }
    // The bands totals are graded on, and each measure's full marks (0:
    // none, the score is taken as it is).
    void SetScheme(GradeScheme scheme, const std::array<double, kMeasureCount>& fullMarks);
    GradeScheme Scheme() const { return m_scheme; }
    const std::array<double, kMeasureCount>& FullMarks() const { return m_fullMarks; }

    // Grades one data row into `grade` (reused from row to row).
    void Grade(const CsvRow& row, RowGrade& grade);

private:
    const CAhpModel& m_model;
    std::vector<std::string> m_header;
    std::array<std::size_t, kMeasureCount> m_columns{};
    // Shared by the copies a parallel pass's workers make.
    std::shared_ptr<const std::vector<TitleRow>> m_titles;
    GradeScheme m_scheme = GradeScheme::FourBand;
    std::array<double, kMeasureCount> m_fullMarks{};
    bool m_hasFullMarks = false;
    CGradeTexts m_gradeTexts;
};

// What a long pass over a sheet reports and how it is stopped. `progress`
// gets the bytes read so far whenever they grow (a block at a time) and once
// at the end; `stop` is looked at between rows.
struct ClassPassControl {
    std::function<void(std::uint64_t bytesRead)> progress;
    const std::atomic<bool>* stop = nullptr;
};

// A whole score sheet graded in one pass: the header read and its columns
// found as the pass is made, then every row graded and handed on.
class CClassPass {
public:
    // Opens the sheet at `path` ("-": `standardInput`) as OpenSheet does and
    // reads its header: the row `options.headerRow`, else the first of the
    // first kHeaderSearchRows rows (and kHeaderSearchBytes) that names all
    // twelve measures, the rows above it kept as title rows. No header, or
    // none with the twelve measure columns, is a CInputError naming the
    // sheet (the closest row and what it lacks). `onBlock` sees every block
    // of bytes read, the header's included (a checksum of the input).
    CClassPass(const std::string& path, int standardInput, const SheetOptions& options,
               const CAhpModel& model, std::function<void(std::string_view)> onBlock = {});
    // CSV from `fd` (not closed here), named `source`, with the options'
    // defaults: encoding and separator found from the input.
    CClassPass(int fd, std::string source, const CAhpModel& model,
               std::function<void(std::string_view)> onBlock = {});

    const std::string& Source() const { return m_sheet->Source(); }
    CSheetReader& Sheet() { return *m_sheet; }
    const CSheetReader& Sheet() const { return *m_sheet; }
    // The CSV reader of a CSV sheet, null for a workbook.
    CCsvReader* CsvReader() { return m_sheet->Csv(); }
    const CClassGrader& Grader() const { return m_grader; }
    // The line end to answer the sheet's header in kind.
    std::string_view LineEnd() const { return m_sheet->LineEnd(); }

    using Control = ClassPassControl;

    // Grades every row to the end of the sheet, calling onRow(row, grade) for
    // each, graded or bad. False when `control.stop` ended it first.
    template <class OnRow> bool Run(OnRow&& onRow, const Control& control);
    // Without progress or stop.
    template <class OnRow> bool Run(OnRow&& onRow);

private:
    CClassPass(std::unique_ptr<CSheetReader> sheet, const SheetOptions& options,
               const CAhpModel& model);

    std::unique_ptr<CSheetReader> m_sheet;
    CsvRow m_row;
    CClassGrader m_grader;
};

// The problems of a bad row joined for one CSV cell ("; " between them).
std::string JoinProblems(const RowGrade& grade);
// The same in `language`: in Chinese each problem as the windows word it
// after its column ("作业成绩：“abc”不是数字"), "；" between them.
std::string JoinProblems(const RowGrade& grade, OutputLanguage language);

// Appends one line per problem of a bad row, as grade reports them on the
// error stream: "SOURCE:LINE: problem\n".
void AppendProblemLines(std::string& out, std::string_view source, const CsvRow& row,
                        const RowGrade& grade);
// The same for a row that started on `line`.
void AppendProblemLines(std::string& out, std::string_view source, std::size_t line,
                        const RowGrade& grade);

// The same with each problem at its place in `sheet` ("class.xlsx:成绩!D7").
void AppendProblemLines(std::string& out, const CSheetReader& sheet, const CsvRow& row,
                        const RowGrade& grade);
// Both in `language`, each problem worded as JoinProblems words it.
void AppendProblemLines(std::string& out, const CSheetReader& sheet, const CsvRow& row,
                        const RowGrade& grade, OutputLanguage language);
// The first for the row of `sheet` on `line`.
void AppendProblemLines(std::string& out, const CSheetReader& sheet, std::size_t line,
                        const RowGrade& grade, OutputLanguage language);
void AppendProblemLines(std::string& out, std::string_view source, std::size_t line,
                        const RowGrade& grade, OutputLanguage language);

template <class OnRow> bool CClassPass::Run(OnRow&& onRow) {
    return Run(std::forward<OnRow>(onRow), Control{});
}

template <class OnRow> bool CClassPass::Run(OnRow&& onRow, const Control& control) {
    RowGrade grade;
    std::uint64_t reported = 0;
    while (true) {
        if (control.stop && control.stop->load(std::memory_order_relaxed))
            return false;
        if (!m_sheet->Next(m_row))
            break;
        m_grader.Grade(m_row, grade);
        onRow(static_cast<const CsvRow&>(m_row), static_cast<const RowGrade&>(grade));
        if (control.progress && m_sheet->BytesRead() != reported) {
            reported = m_sheet->BytesRead();
            control.progress(reported);
        }
    }
    if (control.progress)
        control.progress(m_sheet->BytesRead());
    return true;
}
