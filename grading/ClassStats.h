// What a class's grades add up to, gathered row by row in the one pass that
// grades the sheet: counts, bands, the totals and each measure's mean.
#pragma once

#include "grading/Csv.h"
#include "grading/Grader.h"

#include "engine/Hierarchy.h"
#include "engine/Score.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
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

// Every total is kept (8 bytes a row) for the exact median and a histogram
// whose range is known only at the end; everything else is a running figure.
// A bad row's problem lines are kept up to kMaxProblemLines and counted past
// that.
struct ClassStats {
    static constexpr std::size_t kMaxProblemLines = 1000;

    std::size_t rows = 0;
    std::size_t graded = 0;
    std::size_t bad = 0;
    std::array<std::size_t, kGradeBands.size()> bands{};
    std::vector<double> totals;
    CSum totalSum;
    std::array<CSum, kMeasureCount> measureSums{};
    std::vector<std::string> problemLines;
    std::size_t problemLinesLeftOut = 0;

    // One row of the sheet. `problemLines` is a bad row's text as
    // AppendProblemLines gives it ("SOURCE:LINE: problem\n" each).
    void Add(const RowGrade& grade, std::string_view problemLines = {});

    // The totals' figures, for graded > 0. Median reorders `totals`.
    double Mean() const;
    double Smallest() const;
    double Largest() const;
    double Median();
};
