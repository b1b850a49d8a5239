// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// How firm a student's grade is: for each weight, the interval over which it
// may move (the others rescaled in proportion) with the student's grade band
// unchanged, and the smallest move that changes the band.
//
// At the criteria level one criterion's weight moves to x and the other two
// become w_j (1 - x) / (sum of the other two): the sum stays 1 and the local
// weights stay fixed. At the measures level one measure's local weight moves
// within its criterion and its siblings are rescaled the same way, the
// criteria weights fixed. Either way the total is linear in x, so each end of
// an interval has a closed form; each end is then confirmed with the grade's
// own arithmetic (ComputeTotalScore and GradeBandOf on the moved weights):
// at the end the band is the student's, one double past it it is not. Where
// the total stays within its rounding of a band limit over a stretch of
// weights wider than 1e-9 (a total a hair from a limit, a slope near 0),
// the band may change back and forth anywhere in it: the end stops where
// that stretch starts, the farthest weight the rounding's bound confirms.
#pragma once

#include "grading/Grader.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

enum class StabilityLevel { Criteria, Measures };

// The weights that move at `level`: the three criteria or the twelve
// measures' local weights, in hierarchy order.
std::size_t StabilityWeightCount(StabilityLevel level);
const char* StabilityWeightLabel(StabilityLevel level, std::size_t k);
double StabilityWeightValue(const CAhpModel& model, StabilityLevel level, std::size_t k);

struct WeightInterval {
    double low = 0;
    double high = 1;
};

struct RowStability {
    std::size_t count = 0; // StabilityWeightCount(level)
    std::array<WeightInterval, kMeasureCount> intervals{};
    // The smallest move of one weight that changes the band: to the first
    // double past an end of its interval. None when no move within [0, 1]
    // does.
    bool hasMargin = false;
    std::size_t marginWeight = 0; // its index
    double marginDelta = 0;       // signed: the new weight minus the old
    double marginValue = 0;       // the new weight itself
    std::size_t marginBand = 0;   // the band it goes to
};

// The stability of one graded row (`grade.graded`): a pure function of the
// row's scores and band and the model's weights.
void ComputeStability(const CAhpModel& model, StabilityLevel level, const RowGrade& grade,
                      RowStability& out);

// The same for row after row of one class: the model is copied once, not
// for every row. One per thread; `model` must outlive it.
class CStabilityCalculator {
public:
    CStabilityCalculator(const CAhpModel& model, StabilityLevel level);
    void Compute(const RowGrade& grade, RowStability& out);
    // The same with every end searched and every stretch near a band limit
    // worked out, none told by the straight line alone: slower, and what
    // Compute gives to the last bit.
    void ComputeUnabridged(const RowGrade& grade, RowStability& out);

private:
    void ComputeWith(const RowGrade& grade, RowStability& out, bool shortcuts);

    // What each weight's place in the model is, found once.
    struct Weight {
        int vector = 0; // 0 the criteria, 1..3 a criterion's measures
        int index = 0;  // within the vector
        int order = 0;  // the vector's length
        double value = 0;
        double others = 0; // the sum of the vector's other elements
    };

    const CAhpModel& m_model;
    StabilityLevel m_level;
    CAhpModel m_scratch; // the weights moved one at a time, then put back
    std::array<Weight, kMeasureCount> m_weights{};
};

// What a class's stability adds up to at the criteria level, gathered row by
// row: how many students change band when some criterion weight moves by
// each of kMoves, the borderline students (margin below kBorderline, the
// kMaxBorderline closest) and the margins' histogram.
struct StabilityStats {
    static constexpr std::array<double, 3> kMoves = {0.01, 0.02, 0.05};
    static constexpr double kBorderline = 0.05;
    static constexpr std::size_t kMaxBorderline = 200;
    // Margins in bins of 0.01 from 0 to 0.2, then one for larger ones and
    // one for none.
    static constexpr std::size_t kBins = 22;

    struct Borderline {
        std::size_t line = 0;
        std::string id;   // empty when the sheet has no ID column
        std::string name; // likewise
        double total = 0;
        std::size_t band = 0;
        std::size_t weight = 0;
        double delta = 0;
        std::size_t to = 0;
    };

    std::size_t students = 0;
    GradeScheme scheme = GradeScheme::FourBand; // the class's, whose bands are named
    std::array<std::size_t, kMoves.size()> changing{};
    std::vector<Borderline> borderline; // closest first once Finish() ran
    std::size_t borderlineCount = 0;    // all of them, listed or not
    std::array<std::size_t, kBins> bins{};

    void Add(std::size_t line, std::string_view id, std::string_view name, const RowGrade& grade,
             const RowStability& stability);
    // Adds the figures of a later part of the same class (a parallel pass's
    // chunk, gathered with lines of its own), its lines moved by
    // `lineOffset`: the figures Add would have given row by row.
    void Add(const StabilityStats& part, std::size_t lineOffset);
    // Sorts the borderline students, closest first (then by line).
    void Finish();

private:
    // Keeps the closest kMaxBorderline, in no order: closeness then line is
    // a strict order, so the closest few of a class are the closest few of
    // its parts' closest few.
    void Trim();
};
