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
}

CStabilityCalculator CClassReportGatherer::MakeCalculator() const {
    return CStabilityCalculator(m_model, StabilityLevel::Criteria);
}

void CClassReportGatherer::ChunkFacts::Clear() {
    stats.Clear();
    stability = {};
    used = 0;
}

void CClassReportGatherer::Take(const CsvRow& row, const RowGrade& grade,
                                CStabilityCalculator& calculator, ChunkFacts& facts) const {
    facts.stats.Add(grade);
    if (!grade.graded)
        return;
    if (facts.used == facts.graded.size())
        facts.graded.emplace_back();
    Taken& taken = facts.graded[facts.used++];
    taken.line = row.line;
    taken.total = grade.total;
    taken.scheme = grade.scheme;
    const auto field = [&](std::optional<std::size_t> at) {
        return at && *at < row.fields.size() ? row.fields[*at] : std::string_view();
    };
    taken.id.assign(field(m_columns.id));
    taken.name.assign(field(m_columns.name));
    if (!m_withStability)
        return;
    calculator.Compute(grade, taken.stability);
    facts.stability.Add(row.line, taken.id, taken.name, grade, taken.stability);
}

void CClassReportGatherer::Add(const ChunkFacts& facts, std::size_t lineOffset) {
    // The class list, while the chunk leaves it kept.
    if (m_stats.listing && m_stats.graded + facts.used <= ClassStats::kMaxListed)
        for (std::size_t i = 0; i < facts.used; ++i) {
            const Taken& taken = facts.graded[i];
            if (taken.scheme != m_textsScheme) {
                m_texts = CGradeTexts(taken.scheme);
                m_textsScheme = taken.scheme;
            }
            m_stats.AddStudent({taken.id, taken.name, taken.total,
                                std::string(m_texts.Text(taken.total)), taken.line + lineOffset});
        }
    m_stats.Add(facts.stats);
    if (m_withStability)
        m_stability.Add(facts.stability, lineOffset);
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
