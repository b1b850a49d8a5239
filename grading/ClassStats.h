// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a class's grades add up to, gathered row by row in the one pass that
// grades the sheet: counts, bands, the totals and each measure's mean.
#pragma once

#include "grading/Csv.h"
#include "grading/Grader.h"
#include "grading/StudentColumns.h"

#include "engine/Hierarchy.h"
#include "engine/Score.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A sum of many doubles whose rounding errors are carried along (Neumaier),
// so that the mean of a million totals is the mean to the last few bits.
class CSum {
public:
    void Add(double value) {
        const double sum = m_sum + value;
        if (std::fabs(m_sum) >= std::fabs(value))
            m_carry += (m_sum - sum) + value;
        else
            m_carry += (value - sum) + m_sum;
        m_sum = sum;
    }
    double Value() const { return m_sum + m_carry; }

private:
    double m_sum = 0;
    double m_carry = 0;
};

// Whether a class graded on the four bands was kept on another scale: when
// more than half of its totals exceed 10 (the bands end at 6; a 百分制 sheet's
// totals are tens), a line says so after the run, and what grades them.
class CScaleCheck {
public:
    static constexpr double kLargestFourBandTotal = 10;
    void Add(double total) {
        ++m_graded;
        if (total > kLargestFourBandTotal)
            ++m_over;
        m_sum.Add(total);
    }
    // Adds another part of the same class (a parallel pass's chunk).
    void Add(const CScaleCheck& other) {
        m_graded += other.m_graded;
        m_over += other.m_over;
        m_sum.Add(other.m_sum.Value());
    }
    // "warning: 36 of 40 totals exceed 10 (mean 72.3); if the sheet holds
    // 百分制 scores, --scheme percent grades them on 60/70/80/90", without a
    // line end; empty for a class on its scale or graded on another scheme.
    std::string Warning(GradeScheme scheme, OutputLanguage language = OutputLanguage::En) const;
    bool Wrong(GradeScheme scheme) const {
        return scheme == GradeScheme::FourBand && m_over * 2 > m_graded;
    }
    std::size_t Graded() const { return m_graded; }
    std::size_t Over() const { return m_over; }
    double Mean() const { return m_graded > 0 ? m_sum.Value() / static_cast<double>(m_graded) : 0; }

private:
    std::size_t m_graded = 0;
    std::size_t m_over = 0;
    CSum m_sum;
};

// The figures of one part of a class (a parallel pass's chunk, gathered on
// a worker) that ClassStats adds in the sheet's order: the counts, the bands
// and each graded row's total and scores, in the part's order. The class
// list and the problem lines are kept apart.
struct ClassStatsPart {
    std::size_t rows = 0;
    std::size_t graded = 0;
    std::size_t bad = 0;
    std::size_t excused = 0;
    GradeScheme scheme = GradeScheme::FourBand;
    std::array<std::size_t, kMaxGradeBands> bands{};
    std::vector<double> totals;
    std::vector<double> scores; // kMeasureCount for each graded row

    // One row, counted as ClassStats::Add counts it.
    void Add(const RowGrade& grade);
    // Empty again, keeping its memory.
    void Clear();
};

// Every total is kept (8 bytes a row) for the exact median and a histogram
// whose range is known only at the end; everything else is a running figure.
// A bad row's problem lines are kept up to kMaxProblemLines and counted past
// that.
struct ClassStats {
    static constexpr std::size_t kMaxProblemLines = 1000;
    // A class list is kept for up to this many graded students; a larger
    // class keeps none (the graded sheet lists it).
    static constexpr std::size_t kMaxListed = 2000;

    // One graded student as the class list shows them.
    struct Student {
        std::string id;   // the sheet's ID column, empty without one
        std::string name; // its name column, likewise
        double total = 0;
        std::string grade;
        std::size_t line = 0; // where the row is in the sheet
    };

    std::size_t rows = 0;
    std::size_t graded = 0;
    std::size_t bad = 0;
    std::size_t excused = 0; // left ungraded on purpose ("EX", "-", "N/A")
    // By band of the scheme the class was graded on.
    GradeScheme scheme = GradeScheme::FourBand;
    std::array<std::size_t, kMaxGradeBands> bands{};
    CScaleCheck scale;
    std::vector<double> totals;
    CSum totalSum;
    std::array<CSum, kMeasureCount> measureSums{};
    std::vector<std::string> problemLines;
    std::size_t problemLinesLeftOut = 0;

    // The class list, once ListStudents has been called: every graded
    // student in sheet order, while there are at most kMaxListed.
    bool listing = false;
    std::string idHeader, nameHeader; // the sheet's own headers, empty without
    StudentColumns studentColumns;
    std::vector<Student> students;

    // Keeps the class list of a sheet with this header (its ID and name
    // columns are the core's one list's).
    void ListStudents(std::span<const std::string> header);

    // One row of the sheet (a copied one, not a student's, is not counted).
    // `problemLines` is a bad row's text as AppendProblemLines gives it
    // ("SOURCE:LINE: problem\n" each); `row` is the row itself, for the
    // class list.
    void Add(const RowGrade& grade, std::string_view problemLines = {},
             const CsvRow* row = nullptr);
    // A later part of the class: the figures Add gives its rows one by one,
    // but for the class list, which the caller adds to first (AddStudent)
    // while the part leaves the class within kMaxListed, and the bad rows'
    // problem lines (AddProblemLines).
    void Add(const ClassStatsPart& part);
    void AddStudent(Student student) { students.push_back(std::move(student)); }
    void AddProblemLines(std::string_view lines);
    // The class list in rank order: highest total first, equal totals
    // sharing a rank and kept in sheet order; each with its rank.
    std::vector<std::pair<std::size_t, const Student*>> Ranked() const;

    // The totals' figures, for graded > 0. Median reorders `totals`.
    double Mean() const;
    double Smallest() const;
    double Largest() const;
    double Median();
};

// The totals counted in bins of one width from 0, the width a round one
// that gives at most 40 bins up to the largest total (at least 8); the last
// bin also takes the largest total when it falls on its upper edge. The
// report's histogram and the class window's draw the same bins.
struct TotalsHistogram {
    double width = 1;
    std::vector<std::size_t> counts;
};
TotalsHistogram HistogramOfTotals(const std::vector<double>& totals, double largest);
