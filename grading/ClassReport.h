// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the report says of a class, gathered row by row in the one pass that
// grades the sheet: its statistics and class list, and how firm each
// student's grade is. The command line's report and the class window's
// gather it the same way, so that their pages agree.
#pragma once

#include "grading/ClassStats.h"
#include "grading/Csv.h"
#include "grading/Grader.h"
#include "grading/Stability.h"
#include "grading/StudentColumns.h"

#include "engine/AhpModel.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CClassReportGatherer {
public:
    // For a sheet with `header`, graded with `model`'s weights; without
    // `stability` the students' stability is not computed.
    CClassReportGatherer(const std::vector<std::string>& header, const CAhpModel& model,
                         bool stability = true);

    // One row; `problemLines` is a bad row's text as AppendProblemLines
    // gives it.
    void Add(const CsvRow& row, const RowGrade& grade, std::string_view problemLines = {});
    // Once every row has been added.
    void Finish() { m_stability.Finish(); }

    // For a pass on several threads: what the figures need of one chunk's
    // rows, taken on a worker with that worker's calculator
    // (MakeCalculator), then added on the calling thread in the sheet's
    // order, `lineOffset` placing the chunk's lines in the sheet. The bad
    // rows' problem lines are added apart (Stats().AddProblemLines). The
    // same figures as Add.
    struct Taken { // a graded row, for the class list and the front
        std::size_t line = 0;
        double total = 0;
        GradeScheme scheme = GradeScheme::FourBand;
        std::string id, name;
        RowStability stability;
    };
    struct ChunkFacts {
        ClassStatsPart stats;
        StabilityStats stability;  // with the chunk's own lines
        std::vector<Taken> graded; // the first `used`, in order
        std::size_t used = 0;
        // Empty again; the rows' memory is kept for the next chunk.
        void Clear();
    };
    CStabilityCalculator MakeCalculator() const;
    void Take(const CsvRow& row, const RowGrade& grade, CStabilityCalculator& calculator,
              ChunkFacts& facts) const;
    void Add(const ChunkFacts& facts, std::size_t lineOffset);

    ClassStats& Stats() { return m_stats; }
    StabilityStats& Stability() { return m_stability; }
    // The stability of the last graded row added, until the next one.
    const RowStability& LastRowStability() const { return m_rowStability; }

private:
    ClassStats m_stats;
    StabilityStats m_stability;
    StudentColumns m_columns;
    CStabilityCalculator m_calculator;
    RowStability m_rowStability;
    bool m_withStability;
    const CAhpModel& m_model;
    // The words of the taken rows' grades.
    CGradeTexts m_texts;
    GradeScheme m_textsScheme = GradeScheme::FourBand; // the scheme m_texts words
};
