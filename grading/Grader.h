// Grading a class: the twelve score columns found by their labels in a CSV
// header, and one row at a time turned into its total and grade with weights
// computed once. CClassPass drives the whole sheet through it once, for
// whatever each front makes of the rows (the graded sheet, the statistics,
// the report).
#pragma once

#include "grading/Csv.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A score cell read as ParseNumber reads it, to the same double, with a
// shortcut for the short plain decimals most cells hold.
std::optional<double> ParseScoreCell(std::string_view cell);

struct RowGrade {
    bool graded = false; // false: the row is bad, `problems` says why
    double total = 0;
    std::string grade;    // FormatGrade's text
    std::size_t band = 0; // GradeBandOf(total), the index in kGradeBands
    // The twelve scores as read, in measure order; meaningful when graded.
    std::array<double, kMeasureCount> scores{};
    // Each problem as "column LABEL: message" (or a message about the row
    // as a whole), in column order.
    std::vector<std::string> problems;
};

// FormatGrade(total), remembered: formatting the total to two decimals costs
// more than all the rest of grading a row, and a class's totals fall on few
// two-decimal values. The same text as FormatGrade for every total.
class CGradeTexts {
public:
    std::string_view Text(double total);

private:
    struct Slot {
        std::uint32_t key = ~0u;
        std::string text;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(4096);
    std::string m_uncached;
};

class CClassGrader {
public:
    // The score columns of `header`. Each measure label must name exactly one
    // column; a missing or repeated one is a CInputError naming it and
    // `source`. `model` holds the weights (only its weight vectors are read)
    // and must outlive the grader.
    CClassGrader(const CAhpModel& model, const CsvRow& header, std::string_view source);

    std::size_t FieldCount() const { return m_header.size(); }
    std::string_view HeaderField(std::size_t i) const { return m_header[i]; }

    // Grades one data row into `grade` (reused from row to row).
    void Grade(const CsvRow& row, RowGrade& grade);

private:
    const CAhpModel& m_model;
    std::vector<std::string> m_header;
    std::array<std::size_t, kMeasureCount> m_columns{};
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
    // Reads the header from `fd` (not closed here); no header, or one without
    // the twelve measure columns, is a CInputError naming `source`. `onBlock`
    // sees every block of bytes read, the header's included (a checksum of
    // the input).
    CClassPass(int fd, std::string source, const CAhpModel& model,
               std::function<void(std::string_view)> onBlock = {});

    const std::string& Source() const { return m_source; }
    CCsvReader& Reader() { return m_reader; }
    const CClassGrader& Grader() const { return m_grader; }
    // The line end to answer the sheet's header in kind.
    std::string_view LineEnd() const { return m_reader.FirstRowEndedWithCrLf() ? "\r\n" : "\n"; }

    using Control = ClassPassControl;

    // Grades every row to the end of the sheet, calling onRow(row, grade) for
    // each, graded or bad. False when `control.stop` ended it first.
    template <class OnRow> bool Run(OnRow&& onRow, const Control& control = {});

private:
    std::string m_source;
    CCsvReader m_reader;
    CsvRow m_row;
    CClassGrader m_grader;
};

// The problems of a bad row joined for one CSV cell ("; " between them).
std::string JoinProblems(const RowGrade& grade);

// Appends one line per problem of a bad row, as grade reports them on the
// error stream: "SOURCE:LINE: problem\n".
void AppendProblemLines(std::string& out, std::string_view source, const CsvRow& row,
                        const RowGrade& grade);

template <class OnRow> bool CClassPass::Run(OnRow&& onRow, const Control& control) {
    RowGrade grade;
    std::uint64_t reported = 0;
    while (true) {
        if (control.stop && control.stop->load(std::memory_order_relaxed))
            return false;
        if (!m_reader.Next(m_row))
            break;
        m_grader.Grade(m_row, grade);
        onRow(static_cast<const CsvRow&>(m_row), static_cast<const RowGrade&>(grade));
        if (control.progress && m_reader.BytesRead() != reported) {
            reported = m_reader.BytesRead();
            control.progress(reported);
        }
    }
    if (control.progress)
        control.progress(m_reader.BytesRead());
    return true;
}
