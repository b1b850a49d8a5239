// Grading a class: the twelve score columns found by their labels in a CSV
// header, and one row at a time turned into its total and grade with weights
// computed once. grade writes the rows back; other outputs can reuse the same
// loop.
#pragma once

#include "cli/Csv.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A score's bounds: those of the result page's fields.
inline constexpr double kScoreMin = 0;
inline constexpr double kScoreMax = 1000;

// A score cell read as ParseNumber reads it, to the same double, with a
// shortcut for the short plain decimals most cells hold.
std::optional<double> ParseScoreCell(std::string_view cell);

struct RowGrade {
    bool graded = false; // false: the row is bad, `problems` says why
    double total = 0;
    std::string grade; // FormatGrade's text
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
    // column; a missing or repeated one is a CCliError naming it and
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

// The problems of a bad row joined for one CSV cell ("; " between them).
std::string JoinProblems(const RowGrade& grade);

// Appends one line per problem of a bad row, as grade reports them on the
// error stream: "SOURCE:LINE: problem\n".
void AppendProblemLines(std::string& out, std::string_view source, const CsvRow& row,
                        const RowGrade& grade);
