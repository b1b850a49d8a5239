#include "cli/Grading.h"

#include "cli/CliCore.h"
#include "cli/Echo.h"

#include "engine/NumberText.h"
#include "engine/Score.h"

#include <cmath>
#include <optional>

CClassGrader::CClassGrader(const CAhpModel& model, const CsvRow& header, std::string_view source)
    : m_model(model), m_header(header.fields.begin(), header.fields.end()) {
    const std::string where = std::string(source) + ":" + std::to_string(header.line) + ": ";
    for (std::size_t m = 0; m < kMeasureCount; ++m) {
        std::size_t found = m_header.size();
        for (std::size_t i = 0; i < m_header.size(); ++i) {
            if (m_header[i] != kMeasureLabels[m])
                continue;
            if (found != m_header.size())
                throw CCliError(where + "column " + kMeasureLabels[m] +
                                " appears more than once in the header");
            found = i;
        }
        if (found == m_header.size())
            throw CCliError(where + "the header has no column " + kMeasureLabels[m] +
                            " (it needs all twelve measure labels)");
        m_columns[m] = found;
    }
}

void CClassGrader::Grade(const CsvRow& row, RowGrade& grade) const {
    grade.graded = false;
    grade.total = 0;
    grade.grade.clear();
    grade.problems.clear();

    if (!row.problem.empty()) {
        const std::size_t at = row.problemField;
        const std::string column =
            at < m_header.size() ? EchoText(m_header[at]) : std::to_string(at + 1);
        grade.problems.push_back("column " + column + ": " + row.problem);
    }
    if (row.fields.size() != m_header.size()) {
        grade.problems.push_back(std::to_string(row.fields.size()) + " fields, the header has " +
                                 std::to_string(m_header.size()));
        return;
    }

    double scores[kMeasureCount] = {};
    for (std::size_t m = 0; m < kMeasureCount; ++m) {
        const std::string_view cell = row.fields[m_columns[m]];
        const std::optional<double> value = ParseNumber(cell);
        std::string problem;
        if (!value) {
            if (cell.find_first_not_of(" \t") == std::string_view::npos)
                problem = "empty";
            else
                problem = Quoted(cell) + " is not a plain decimal number";
        } else if (!(*value >= kScoreMin && *value <= kScoreMax)) {
            problem = FormatNumber(*value) + " is outside 0..1000";
        } else {
            scores[m] = *value;
            continue;
        }
        grade.problems.push_back(std::string("column ") + kMeasureLabels[m] + ": " + problem);
    }
    if (!grade.problems.empty())
        return;

    const double total = ComputeTotalScore(m_model, scores);
    // Scores and weights within their bounds keep the total finite; one that
    // is not is not a grade.
    if (!std::isfinite(total)) {
        grade.problems.push_back("the total overflows (" + FormatNumber(total) + ")");
        return;
    }
    grade.graded = true;
    grade.total = total;
    grade.grade = FormatGrade(total);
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
