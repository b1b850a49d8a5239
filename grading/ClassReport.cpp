// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/ClassReport.h"

#include <algorithm>
#include <optional>

CClassReportGatherer::CClassReportGatherer(const std::vector<std::string>& header,
                                           const CAhpModel& model, bool stability)
    : m_columns(FindStudentColumns(header)), m_calculator(model, StabilityLevel::Criteria),
      m_withStability(stability), m_model(model) {
    m_stats.ListStudents(header);
    // The taken rows' fields, where the ID and name columns are.
    std::size_t fields = 0;
    for (const std::optional<std::size_t>& at : {m_columns.id, m_columns.name})
        if (at)
            fields = std::max(fields, *at + 1);
    m_row.fields.resize(fields);
}

CStabilityCalculator CClassReportGatherer::MakeCalculator() const {
    return CStabilityCalculator(m_model, StabilityLevel::Criteria);
}

void CClassReportGatherer::Take(const CsvRow& row, const RowGrade& grade,
                                CStabilityCalculator& calculator, Taken& taken) const {
    taken.line = row.line;
    taken.copied = grade.copied;
    taken.graded = grade.graded;
    taken.excused = grade.excused;
    if (!grade.graded)
        return;
    taken.total = grade.total;
    taken.band = grade.band;
    taken.scheme = grade.scheme;
    taken.scores = grade.scores;
    const auto field = [&](std::optional<std::size_t> at) {
        return at && *at < row.fields.size() ? row.fields[*at] : std::string_view();
    };
    taken.id.assign(field(m_columns.id));
    taken.name.assign(field(m_columns.name));
    if (m_withStability)
        calculator.Compute(grade, taken.stability);
}

void CClassReportGatherer::Add(const Taken& taken, std::size_t lineOffset,
                               std::string_view problemLines) {
    m_grade.copied = taken.copied;
    m_grade.graded = taken.graded;
    m_grade.excused = taken.excused;
    if (!taken.graded) {
        m_stats.Add(m_grade, problemLines);
        return;
    }
    m_grade.total = taken.total;
    m_grade.band = taken.band;
    m_grade.scheme = taken.scheme;
    m_grade.scores = taken.scores;
    if (taken.scheme != m_textsScheme) {
        m_texts = CGradeTexts(taken.scheme);
        m_textsScheme = taken.scheme;
    }
    m_grade.grade = m_texts.Text(taken.total);
    m_row.line = taken.line + lineOffset;
    if (m_columns.id)
        m_row.fields[*m_columns.id] = taken.id;
    if (m_columns.name)
        m_row.fields[*m_columns.name] = taken.name;
    m_stats.Add(m_grade, {}, &m_row);
    if (m_withStability)
        m_stability.Add(m_row.line, taken.id, taken.name, m_grade, taken.stability);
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
