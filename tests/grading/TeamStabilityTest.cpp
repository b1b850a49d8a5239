// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A teaching team's judgements (the cell-by-cell aggregate, the aggregated
// priorities, the consensus) and how firm a grade is (each weight's interval
// and the margin), against numbers worked out here by other means.
#include "grading/Evaluation.h"
#include "grading/Grader.h"
#include "grading/InputError.h"
#include "grading/Judgements.h"
#include "grading/Stability.h"
#include "grading/Team.h"

#include "engine/Score.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <quadmath.h>
#include <random>
#include <vector>

namespace {

std::int64_t UlpDistance(double a, double b) {
    const auto ia = std::bit_cast<std::int64_t>(a);
    const auto ib = std::bit_cast<std::int64_t>(b);
    return ia > ib ? ia - ib : ib - ia;
}

// A judgements file's triangles for a consistent matrix of every node from
// its weights: cell (i, j) is w_i / w_j.
Judgements ConsistentFrom(const std::array<std::vector<double>, 4>& weights) {
    Judgements judgements;
    for (std::size_t node = 0; node < 4; ++node) {
        const std::vector<double>& w = weights[node];
        for (std::size_t i = 0; i < w.size(); ++i)
            for (std::size_t j = i + 1; j < w.size(); ++j)
                judgements.upper[node].push_back(w[i] / w[j]);
    }
    return judgements;
}

Judgements RandomJudgements(std::mt19937_64& random) {
    std::uniform_int_distribution<int> pick(0, 16);
    // The Saaty scale, 1/9 .. 9.
    const auto value = [&] {
        const int v = pick(random) - 8;
        return v >= 0 ? v + 1.0 : 1.0 / (1 - v);
    };
    Judgements judgements;
    for (std::size_t node = 0; node < 4; ++node) {
        const int n = kNodes[node].order;
        for (int c = 0; c < n * (n - 1) / 2; ++c)
            judgements.upper[node].push_back(value());
    }
    return judgements;
}

TEST(Team, CombinedCellIsTheWeightedGeometricMean) {
    std::mt19937_64 random(22);
    std::uniform_real_distribution<double> logValue(std::log(0.001), std::log(1000));
    std::uniform_real_distribution<double> weight(0.001, 1000);
    for (int trial = 0; trial < 2000; ++trial) {
        const std::size_t members = 2 + static_cast<std::size_t>(trial % 5);
        std::vector<double> values;
        std::vector<double> given;
        for (std::size_t i = 0; i < members; ++i) {
            values.push_back(std::exp(logValue(random)));
            given.push_back(weight(random));
        }
        const std::vector<double> w = TeamWeights(given, members);
        // The reference in quadruple precision (113-bit significands).
        double sum = 0;
        __float128 exponent = 0;
        for (std::size_t i = 0; i < members; ++i) {
            sum += w[i];
            exponent += static_cast<__float128>(w[i]) * logq(static_cast<__float128>(values[i]));
        }
        EXPECT_NEAR(sum, 1, 1e-15);
        const auto expected = static_cast<double>(expq(exponent));
        const double combined = CombineValues(values, w);
        EXPECT_LE(UlpDistance(combined, expected), 2) << combined << " vs " << expected;
    }
    // A value the whole team gives is kept exactly; the bounds hold.
    const std::vector<double> half = {0.5, 0.5};
    EXPECT_EQ(CombineValues(std::vector<double>{3, 3}, half), 3);
    EXPECT_EQ(CombineValues(std::vector<double>{1000, 1000}, half), 1000);
    EXPECT_EQ(CombineValues(std::vector<double>{0.001, 1000}, half), 1);
}

TEST(Team, WeightsAreNormalisedAndChecked) {
    EXPECT_EQ(TeamWeights({}, 4), std::vector<double>(4, 0.25));
    EXPECT_EQ(TeamWeights(std::vector<double>{1, 3}, 2), (std::vector<double>{0.25, 0.75}));
    EXPECT_THROW(TeamWeights(std::vector<double>{1, 2, 3}, 2), CInputError);
    EXPECT_THROW(TeamWeights(std::vector<double>{1, 0}, 2), CInputError);
    EXPECT_THROW(TeamWeights(std::vector<double>{1, -1}, 2), CInputError);
    EXPECT_THROW(TeamWeights(std::vector<double>{1, NAN}, 2), CInputError);
}

// Two teachers with opposite but fully consistent views: one's weights the
// other's reciprocals (4 : 2 : 1 and 1/4 : 1/2 : 1 = 1 : 2 : 4). Every
// combined cell is sqrt(r * 1/r) = 1, so the group's weights are equal; the
// geometric means of the two vectors are equal too, so AIP agrees.
TEST(Team, OppositeConsistentMembersAggregateToEqualWeights) {
    const std::array<std::vector<double>, 4> a = {
        {{4, 2, 1}, {4, 2, 1}, {5, 4, 3, 2, 1}, {4, 3, 2, 1}}};
    const std::array<std::vector<double>, 4> b = {{{1, 2, 4},
                                                   {1, 2, 4},
                                                   {1 / 5.0, 1 / 4.0, 1 / 3.0, 1 / 2.0, 1},
                                                   {1 / 4.0, 1 / 3.0, 1 / 2.0, 1}}};
    const std::vector<Judgements> members = {ConsistentFrom(a), ConsistentFrom(b)};
    const TeamEvaluation team = EvaluateTeam(members, {});
    for (const double cell : team.combined.upper[0])
        EXPECT_EQ(cell, 1);
    for (std::size_t node = 0; node < 4; ++node) {
        const NodeResult& group = team.group.nodes[node];
        EXPECT_EQ(group.result, AHP_OK);
        const double n = group.order;
        for (int k = 0; k < group.order; ++k) {
            EXPECT_NEAR(group.weights[static_cast<std::size_t>(k)], 1 / n, 1e-15);
            EXPECT_NEAR(team.aip[node][static_cast<std::size_t>(k)], 1 / n, 1e-15);
        }
    }
    // Consensus at the criteria, by hand: each member's entropy is
    // H(4/7, 2/7, 1/7); their mean vector is (5/14, 4/14, 5/14).
    const auto h = [](std::vector<double> p) {
        double sum = 0;
        for (double& v : p)
            sum -= v * std::log(v);
        return sum;
    };
    const double alpha = h({4.0 / 7, 2.0 / 7, 1.0 / 7});
    const double gamma = h({5.0 / 14, 4.0 / 14, 5.0 / 14});
    EXPECT_NEAR(team.consensus[0], std::exp(alpha) / std::exp(gamma), 1e-14);
    // By hand: alpha 0.9557, gamma 1.0933, exp(-0.1376) = 0.8714, "high".
    EXPECT_NEAR(team.consensus[0], 0.8714, 5e-5);
    EXPECT_STREQ(ConsensusWord(team.consensus[0]), "high");
}

// Aggregating judgements and aggregating priorities agree exactly (up to
// rounding) under the geometric-mean method, whatever the judgements: the
// row geometric mean of cell-wise geometric means is the geometric mean of
// the rows'. Under the pages' column method they differ.
TEST(Team, AijAndAipAgreeUnderTheGeometricMethodOnly) {
    std::mt19937_64 random(7);
    double columnDifference = 0;
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<Judgements> members;
        for (int i = 0; i < 3; ++i)
            members.push_back(RandomJudgements(random));
        const std::vector<double> given = {1, 2, 3};
        WeightingOptions geometric;
        geometric.method = WeightMethod::Geometric;
        const TeamEvaluation g = EvaluateTeam(members, given, geometric);
        const TeamEvaluation c = EvaluateTeam(members, given);
        for (std::size_t node = 0; node < 4; ++node)
            for (int k = 0; k < g.group.nodes[node].order; ++k) {
                const auto kk = static_cast<std::size_t>(k);
                EXPECT_NEAR(g.group.nodes[node].weights[kk], g.aip[node][kk], 1e-13);
                columnDifference = std::max(
                    columnDifference, std::fabs(c.group.nodes[node].weights[kk] - c.aip[node][kk]));
            }
    }
    EXPECT_GT(columnDifference, 1e-4);
}

TEST(Team, RelativeHomogeneityByHand) {
    const std::vector<double> equal = {0.5, 0.5};
    struct Case {
        std::vector<std::vector<double>> vectors;
        std::vector<double> weights;
        double expected;
    };
    const double ln2 = std::log(2.0);
    const Case cases[] = {
        // Identical members agree fully.
        {{{0.6, 0.3, 0.1}, {0.6, 0.3, 0.1}, {0.6, 0.3, 0.1}}, {0.2, 0.3, 0.5}, 1},
        // Two members each sure of a different element: the least there is,
        // 1 / min(members, elements).
        {{{1, 0}, {0, 1}}, equal, 0.5},
        // (1/2, 1/2) and (1, 0): alpha ln2 / 2; the mean (3/4, 1/4).
        {{{0.5, 0.5}, {1, 0}},
         equal,
         std::exp(ln2 / 2 + 0.75 * std::log(0.75) + 0.25 * std::log(0.25))},
        // Weighted: 3/4 on the first member moves the mean to (7/8, 1/8).
        {{{1, 0}, {0.5, 0.5}},
         {0.75, 0.25},
         std::exp(0.25 * ln2 + 0.875 * std::log(0.875) + 0.125 * std::log(0.125))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RelativeHomogeneity(c.vectors, c.weights), c.expected, 1e-15);
}

TEST(Team, ConsensusWords) {
    const std::pair<double, const char*> cases[] = {
        {0.3, "very low"},    {0.4999999, "very low"}, {0.5, "low"},      {0.6249, "low"},
        {0.625, "moderate"},  {0.7499, "moderate"},    {0.75, "high"},    {0.8749, "high"},
        {0.875, "very high"}, {1, "very high"},        {NAN, "very low"},
    };
    for (const auto& [value, word] : cases)
        EXPECT_STREQ(ConsensusWord(value), word) << value;
}

// --- How firm a grade is ---

// The weights of a model set directly: the criteria and the three local
// vectors, each normalised.
CAhpModel ModelWith(std::mt19937_64& random) {
    std::uniform_real_distribution<double> share(0.02, 1);
    CAhpModel model;
    for (const NodeInfo& info : kNodes) {
        double* w = NodeArraysOf(model, info.node).weights;
        double sum = 0;
        for (int k = 0; k < info.order; ++k)
            sum += w[k] = share(random);
        for (int k = 0; k < info.order; ++k)
            w[k] /= sum;
    }
    return model;
}

RowGrade GradeOf(const CAhpModel& model, const std::array<double, kMeasureCount>& scores) {
    RowGrade grade;
    grade.graded = true;
    grade.scores = scores;
    grade.total = ComputeTotalScore(model, scores.data());
    grade.band = GradeBandOf(grade.total);
    grade.grade = FormatGrade(grade.total);
    return grade;
}

// The band with weight k moved to x, rescaled here in the test's own words:
// the moved vector's others times (1 - x) over their sum.
std::size_t BruteBand(const CAhpModel& model, StabilityLevel level, std::size_t k, double x,
                      const std::array<double, kMeasureCount>& scores) {
    CAhpModel moved = model;
    std::size_t vector = 0;
    int index = static_cast<int>(k);
    if (level == StabilityLevel::Measures) {
        vector = k < 3 ? 1 : k < 8 ? 2 : 3;
        index -= kNodes[vector].firstMeasure;
    }
    const NodeArrays arrays = NodeArraysOf(moved, kNodes[vector].node);
    const double current = arrays.weights[index];
    if (x != current) {
        double others = 0;
        for (int j = 0; j < arrays.order; ++j)
            if (j != index)
                others += arrays.weights[j];
        for (int j = 0; j < arrays.order; ++j)
            arrays.weights[j] = j == index ? x : arrays.weights[j] * ((1 - x) / others);
    }
    return GradeBandOf(ComputeTotalScore(moved, scores.data()));
}

// Where the band first changes from `weight` towards `limit`: a scan in
// steps of 1/4096, then bisection of the first step that changes.
double BruteEnd(const CAhpModel& model, StabilityLevel level, std::size_t k, double weight,
                double limit, std::size_t band, const std::array<double, kMeasureCount>& scores) {
    const double step = (limit - weight) / 4096;
    double in = weight;
    for (int i = 1; i <= 4096; ++i) {
        const double x = i == 4096 ? limit : weight + i * step;
        if (BruteBand(model, level, k, x, scores) != band) {
            double out = x;
            for (int j = 0; j < 200; ++j) {
                const double mid = (in + out) / 2;
                if (mid == in || mid == out)
                    break;
                (BruteBand(model, level, k, mid, scores) == band ? in : out) = mid;
            }
            return in;
        }
        in = x;
    }
    return limit;
}

TEST(Stability, EndsMatchABruteForceSearch) {
    std::mt19937_64 random(1822);
    std::uniform_real_distribution<double> score(0, 10);
    int checkedEnds = 0;
    int inside = 0;
    // Random classes, then classes a hair below a limit (every score on it
    // but one short by 1e-9, so that the band turns on rounding), with
    // random weights and with the example's.
    std::vector<std::pair<CAhpModel, std::array<double, kMeasureCount>>> classes;
    for (int trial = 0; trial < 300; ++trial) {
        const CAhpModel model = ModelWith(random);
        std::array<double, kMeasureCount> scores{};
        for (double& s : scores)
            s = score(random);
        classes.emplace_back(model, scores);
    }
    const CAhpModel example =
        Evaluate(ReadJudgementsFile(std::string(OSTREL_EXAMPLES) + "/judgements.json", 0)).model;
    for (const double limit : {2.0, 4.0, 6.0})
        for (std::size_t short1 = 0; short1 < kMeasureCount; ++short1)
            for (const bool randomWeights : {false, true}) {
                std::array<double, kMeasureCount> scores{};
                scores.fill(limit);
                scores[short1] = limit - 1e-9;
                classes.emplace_back(randomWeights ? ModelWith(random) : example, scores);
            }
    for (int trial = 0; trial < static_cast<int>(classes.size()); ++trial) {
        const CAhpModel& model = classes[static_cast<std::size_t>(trial)].first;
        const std::array<double, kMeasureCount>& scores =
            classes[static_cast<std::size_t>(trial)].second;
        const RowGrade grade = GradeOf(model, scores);
        for (const StabilityLevel level : {StabilityLevel::Criteria, StabilityLevel::Measures}) {
            RowStability stability;
            ComputeStability(model, level, grade, stability);
            ASSERT_EQ(stability.count, StabilityWeightCount(level));
            double smallest = INFINITY;
            for (std::size_t k = 0; k < stability.count; ++k) {
                const double w = StabilityWeightValue(model, level, k);
                const WeightInterval& interval = stability.intervals[k];
                const double low = BruteEnd(model, level, k, w, 0, grade.band, scores);
                const double high = BruteEnd(model, level, k, w, 1, grade.band, scores);
                if (trial < 300) {
                    EXPECT_NEAR(interval.low, low, 1e-12) << trial << " " << k;
                    EXPECT_NEAR(interval.high, high, 1e-12) << trial << " " << k;
                } else {
                    // A hair from a limit the band turns on rounding, back
                    // and forth: the interval holds no weight the scan
                    // found of another band, to within 1e-9 (its ends may
                    // stop short).
                    EXPECT_GE(interval.low, low - 1e-9) << trial << " " << k;
                    EXPECT_LE(interval.high, high + 1e-9) << trial << " " << k;
                }
                EXPECT_LE(interval.low, w);
                EXPECT_GE(interval.high, w);
                // Each end holds the band by the grade's arithmetic, and one
                // double past it does not (unless it is the limit).
                for (const auto& [end, limit] :
                     {std::pair{interval.low, 0.0}, std::pair{interval.high, 1.0}}) {
                    EXPECT_EQ(BruteBand(model, level, k, end, scores), grade.band);
                    // Near a limit an end may stop short of the change.
                    if (end != limit && trial < 300) {
                        const double past = std::nextafter(end, limit);
                        EXPECT_NE(BruteBand(model, level, k, past, scores), grade.band);
                        smallest = std::min(smallest, std::fabs(past - w));
                        ++inside;
                    }
                    ++checkedEnds;
                }
            }
            if (trial >= 300) {
                if (stability.hasMargin) {
                    EXPECT_NE(BruteBand(model, level, stability.marginWeight, stability.marginValue,
                                        scores),
                              grade.band);
                }
                continue;
            }
            ASSERT_EQ(stability.hasMargin, smallest != INFINITY);
            if (stability.hasMargin) {
                const std::size_t k = stability.marginWeight;
                const double w = StabilityWeightValue(model, level, k);
                EXPECT_EQ(std::fabs(stability.marginDelta), smallest);
                EXPECT_EQ(stability.marginDelta, stability.marginValue - w);
                EXPECT_EQ(stability.marginBand,
                          BruteBand(model, level, k, stability.marginValue, scores));
                EXPECT_NE(stability.marginBand, grade.band);
            }
        }
    }
    // Both kinds of end were met: inside [0, 1] and at its limits.
    EXPECT_GT(inside, 200);
    EXPECT_GT(checkedEnds - inside, 200);
}

// Totals on a band limit and scores that make every move change nothing.
TEST(Stability, EdgesOfTheBands) {
    CAhpModel model;
    for (const NodeInfo& info : kNodes) {
        double* w = NodeArraysOf(model, info.node).weights;
        for (int k = 0; k < info.order; ++k)
            w[k] = 1.0 / info.order;
    }
    // Every score the same: the total is that score whatever the weights
    // (up to rounding, which matters only on a limit).
    for (const double s : {0.0, 1.0, 3.0, 5.5, 7.0}) {
        std::array<double, kMeasureCount> scores{};
        scores.fill(s);
        const RowGrade grade = GradeOf(model, scores);
        for (const StabilityLevel level : {StabilityLevel::Criteria, StabilityLevel::Measures}) {
            RowStability stability;
            ComputeStability(model, level, grade, stability);
            EXPECT_FALSE(stability.hasMargin) << s;
            for (std::size_t k = 0; k < stability.count; ++k) {
                EXPECT_EQ(stability.intervals[k].low, 0) << s;
                EXPECT_EQ(stability.intervals[k].high, 1) << s;
            }
        }
    }
    // On a limit the grade's rounding decides: every score 6 gives exactly 6
    // at equal weights, and a move may round the total below it.
    {
        std::array<double, kMeasureCount> scores{};
        scores.fill(6);
        const RowGrade grade = GradeOf(model, scores);
        ASSERT_EQ(grade.band, 3u);
        RowStability stability;
        ComputeStability(model, StabilityLevel::Measures, grade, stability);
        for (std::size_t k = 0; k < stability.count; ++k) {
            const double w = StabilityWeightValue(model, StabilityLevel::Measures, k);
            EXPECT_LE(stability.intervals[k].low, w);
            EXPECT_GE(stability.intervals[k].high, w);
        }
        if (stability.hasMargin) {
            EXPECT_EQ(stability.marginBand, 2u);
        }
    }
    // Education at 6 and the rest at 0 gives exactly 2 (band 及格) at equal
    // weights: a loss of education's weight past the rounding tolerance of
    // the band limits (kGradeBandTolerance, 2e-12 of the total here) drops
    // the band, and the band holds up to 2/3, where the total comes within
    // the tolerance of 4.
    std::array<double, kMeasureCount> scores{};
    for (int m = 0; m < 3; ++m)
        scores[static_cast<std::size_t>(m)] = 6;
    const RowGrade grade = GradeOf(model, scores);
    ASSERT_EQ(grade.band, 1u);
    RowStability stability;
    ComputeStability(model, StabilityLevel::Criteria, grade, stability);
    ASSERT_TRUE(stability.hasMargin);
    EXPECT_EQ(stability.marginBand, 0u);
    EXPECT_LT(std::fabs(stability.marginDelta), 1e-12);
    EXPECT_LT(stability.intervals[0].high, 2.0 / 3);
    EXPECT_NEAR(stability.intervals[0].high, 2.0 / 3, 1e-12);
    EXPECT_LT(stability.intervals[0].low, 1.0 / 3);
    EXPECT_NEAR(stability.intervals[0].low, 1.0 / 3, 1e-12);
    // Each end is where grade's own band changes: at it the band holds, one
    // double past it it does not.
    for (const double end : {stability.intervals[0].low, stability.intervals[0].high}) {
        const double past = std::nextafter(end, end < 0.5 ? 0.0 : 1.0);
        EXPECT_EQ(BruteBand(model, StabilityLevel::Criteria, 0, end, scores), 1u) << end;
        EXPECT_NE(BruteBand(model, StabilityLevel::Criteria, 0, past, scores), 1u) << past;
    }
}

// Compute tells some ends and stretches from the straight line alone; each
// must be the double ComputeUnabridged finds by trying weights, the
// margin's band and move too.
testing::AssertionResult SameBits(const RowStability& fast, const RowStability& full) {
    const auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    if (fast.count != full.count || fast.hasMargin != full.hasMargin)
        return testing::AssertionFailure() << "count or margin differs";
    for (std::size_t k = 0; k < fast.count; ++k)
        if (!same(fast.intervals[k].low, full.intervals[k].low) ||
            !same(fast.intervals[k].high, full.intervals[k].high))
            return testing::AssertionFailure()
                   << "weight " << k << ": " << fast.intervals[k].low << ".."
                   << fast.intervals[k].high << " against " << full.intervals[k].low << ".."
                   << full.intervals[k].high;
    if (fast.hasMargin &&
        (fast.marginWeight != full.marginWeight || !same(fast.marginDelta, full.marginDelta) ||
         !same(fast.marginValue, full.marginValue) || fast.marginBand != full.marginBand))
        return testing::AssertionFailure() << "the margin differs";
    return testing::AssertionSuccess();
}

TEST(Stability, ShortcutsGiveTheUnabridgedEnds) {
    std::mt19937_64 random(3404);
    const CAhpModel example =
        Evaluate(ReadJudgementsFile(std::string(OSTREL_EXAMPLES) + "/judgements.json", 0)).model;
    // Equal weights, and weights at 0 and 1: a criterion that is all of the
    // goal, a measure that is all of its criterion, one that is none of it.
    CAhpModel equal;
    for (const NodeInfo& info : kNodes)
        for (int k = 0; k < info.order; ++k)
            NodeArraysOf(equal, info.node).weights[k] = 1.0 / info.order;
    CAhpModel extreme = equal;
    extreme.m_criteriaWeights[0] = 1;
    extreme.m_criteriaWeights[1] = extreme.m_criteriaWeights[2] = 0;
    extreme.m_practiceWeights[0] = 1;
    for (int k = 1; k < 5; ++k)
        extreme.m_practiceWeights[k] = 0;
    extreme.m_appraisalWeights[0] = 0;
    for (int k = 1; k < 4; ++k)
        extreme.m_appraisalWeights[k] = 1.0 / 3;
    const std::vector<CAhpModel> fixed = {example, equal, extreme};

    struct Row {
        CAhpModel model;
        std::array<double, kMeasureCount> scores;
        GradeScheme scheme;
    };
    std::vector<Row> rows;
    std::uniform_real_distribution<double> real(0, 10);
    std::uniform_int_distribution<int> tenths(0, 100);
    std::uniform_int_distribution<int> pick(0, 2);
    for (int trial = 0; trial < 4000; ++trial) {
        Row row{trial % 4 == 0 ? fixed[static_cast<std::size_t>(pick(random))] : ModelWith(random),
                {},
                trial % 5 == 0 ? GradeScheme::Percent : GradeScheme::FourBand};
        const double scale = row.scheme == GradeScheme::Percent ? 10 : 1;
        for (double& s : row.scores)
            s = (trial % 2 == 0 ? real(random) : tenths(random) / 10.0) * scale;
        rows.push_back(row);
    }
    // Totals on a band limit or on the lowest total that reaches it (where
    // the rounding of a move decides), a hair either side, and every score
    // the same (no move changes the band: no margin).
    std::pair<GradeScheme, std::vector<double>> limits[] = {{GradeScheme::FourBand, {0, 5, 10}},
                                                            {GradeScheme::Percent, {75}}};
    for (auto& [scheme, values] : limits)
        for (std::size_t band = 1; band < GradeBandsOf(scheme).size(); ++band)
            values.insert(values.end(),
                          {GradeBandsOf(scheme)[band].from, GradeBandReach(band, scheme)});
    for (const auto& [scheme, values] : limits)
        for (const double limit : values)
            for (const double hair : {0.0, 1e-9, -1e-9, 1e-13, -1e-13})
                for (std::size_t k = 0; k < kMeasureCount; ++k)
                    for (const CAhpModel& model :
                         {fixed[0], fixed[1], fixed[2], ModelWith(random)}) {
                        Row row{model, {}, scheme};
                        row.scores.fill(limit);
                        row.scores[k] = limit + hair;
                        rows.push_back(row);
                    }

    std::size_t margins = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        RowGrade grade = GradeOf(row.model, row.scores);
        grade.scheme = row.scheme;
        grade.band = GradeBandOf(grade.total, row.scheme);
        for (const StabilityLevel level : {StabilityLevel::Criteria, StabilityLevel::Measures}) {
            CStabilityCalculator calculator(row.model, level);
            RowStability fast;
            RowStability full;
            calculator.Compute(grade, fast);
            calculator.ComputeUnabridged(grade, full);
            ASSERT_TRUE(SameBits(fast, full)) << "row " << i << ", total " << grade.total;
            margins += fast.hasMargin;
        }
    }
    // Most rows have a margin somewhere, and the equal scores none.
    EXPECT_GT(margins, rows.size());
    EXPECT_LT(margins, 2 * rows.size());
}

TEST(Stability, ClassFiguresAndBorderline) {
    StabilityStats stats;
    RowGrade grade;
    grade.graded = true;
    RowStability none;
    stats.Add(2, "a", "A", grade, none);
    const double deltas[] = {0.004, -0.015, 0.03, -0.049, 0.05, 0.3};
    std::size_t line = 3;
    for (const double delta : deltas) {
        RowStability s;
        s.hasMargin = true;
        s.marginDelta = delta;
        stats.Add(line++, "", "", grade, s);
    }
    stats.Finish();
    EXPECT_EQ(stats.students, 7u);
    EXPECT_EQ(stats.changing, (std::array<std::size_t, 3>{1, 2, 5}));
    ASSERT_EQ(stats.borderline.size(), 4u);
    EXPECT_EQ(stats.borderline[0].line, 3u);
    EXPECT_EQ(stats.borderline[3].line, 6u);
    EXPECT_EQ(stats.bins[0], 1u);
    EXPECT_EQ(stats.bins[StabilityStats::kBins - 2], 1u);
    EXPECT_EQ(stats.bins[StabilityStats::kBins - 1], 1u);
}

// The closest 200 are kept of many more, in order.
TEST(Stability, BorderlineKeepsTheClosest) {
    StabilityStats stats;
    RowGrade grade;
    grade.graded = true;
    for (std::size_t i = 0; i < 1000; ++i) {
        RowStability s;
        s.hasMargin = true;
        s.marginDelta = 0.049 - static_cast<double>(i % 997) * 0.00004;
        stats.Add(i + 2, "", "", grade, s);
    }
    stats.Finish();
    EXPECT_EQ(stats.borderlineCount, 1000u);
    ASSERT_EQ(stats.borderline.size(), StabilityStats::kMaxBorderline);
    for (std::size_t i = 1; i < stats.borderline.size(); ++i)
        EXPECT_LE(std::fabs(stats.borderline[i - 1].delta), std::fabs(stats.borderline[i].delta));
    EXPECT_NEAR(std::fabs(stats.borderline[0].delta), 0.049 - 996 * 0.00004, 1e-15);
}

} // namespace
