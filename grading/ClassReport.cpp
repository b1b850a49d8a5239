// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/ClassReport.h"

#include <optional>

CClassReportGatherer::CClassReportGatherer(const std::vector<std::string>& header,
                                           const CAhpModel& model, bool stability)
    : m_columns(FindStudentColumns(header)), m_calculator(model, StabilityLevel::Criteria),
      m_withStability(stability) {
    m_stats.ListStudents(header);
}

void CClassReportGatherer::Add(const CsvRow& row, const RowGrade& grade,
                               std::string_view problemLines) {
    if (grade.Bad()) {
        m_stats.Add(grade, problemLines);
        return;
    }
    m_stats.Add(grade, {}, &row);
    if (!grade.graded || !m_withStability)
        return;
    m_calculator.Compute(grade, m_rowStability);
    const auto field = [&](std::optional<std::size_t> at) {
        return at && *at < row.fields.size() ? row.fields[*at] : std::string_view();
    };
    m_stability.Add(row.line, field(m_columns.id), field(m_columns.name), grade, m_rowStability);
}
