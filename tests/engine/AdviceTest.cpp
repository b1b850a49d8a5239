// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Consistency advice: the ranked single changes against a brute force over
// every cell and every value, the greedy path, the free scale, and the texts
// a caller shows them with.
#include "engine/Advice.h"
#include "engine/Hierarchy.h"
#include "engine/Weighting.h"
#include "tests/engine/TestMatrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testmatrices::FromUpper;
using testmatrices::SeededMatrix;

bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The Saaty scale written out here rather than taken from the engine.
const std::vector<double>& Scale() {
    static const std::vector<double> scale = {1.0 / 9, 1.0 / 8, 1.0 / 7, 1.0 / 6, 1.0 / 5, 1.0 / 4,
                                              1.0 / 3, 1.0 / 2, 1,       2,       3,       4,
                                              5,       6,       7,       8,       9};
    return scale;
}

// The upper triangle of a full matrix, row by row.
std::vector<double> UpperOf(int n, const std::vector<double>& a) {
    std::vector<double> upper;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            upper.push_back(a[static_cast<std::size_t>(i * n + j)]);
    return upper;
}

int UpperIndex(int n, int row, int col) {
    return row * n - row * (row + 1) / 2 + (col - row - 1);
}

// What a page computes once the user has typed the upper triangle `upper`:
// the matrix assembled from it afresh, through the page's own call for the
// default options.
int PageResult(int n, const std::vector<double>& upper, const WeightingOptions& options,
               double* cr) {
    const std::vector<double> a = FromUpper(n, upper);
    double w[15];
    if (options.method == WeightMethod::Column && options.table == RandomIndexTable::Seed)
        return CAhpModel::ComputeWeights(n, a.data(), w, cr);
    AhpDetail d;
    const int result = ComputeWeightsWith(options, n, a.data(), w, &d);
    *cr = d.cr;
    return result;
}

double ChangeSize(double from, double to) {
    return std::fabs(std::log(to) - std::log(from));
}

// Every cell, every value of the scale but the cell's own: each cell's best
// by the lowest ratio, then the smaller change, then the smaller value; the
// cells by the same, then row-major.
std::vector<CellChange> BruteForceRanking(int n, const std::vector<double>& upper,
                                          const WeightingOptions& options) {
    std::vector<CellChange> best;
    for (int row = 0; row < n; ++row)
        for (int col = row + 1; col < n; ++col) {
            const double from = upper[static_cast<std::size_t>(UpperIndex(n, row, col))];
            bool found = false;
            CellChange cell;
            for (double v : Scale()) {
                if (v == from)
                    continue;
                std::vector<double> changed = upper;
                changed[static_cast<std::size_t>(UpperIndex(n, row, col))] = v;
                double cr = 0.0;
                const int result = PageResult(n, changed, options, &cr);
                const CellChange c{row, col, from, v, cr, result};
                if (!found || cr < cell.crAfter ||
                    (cr == cell.crAfter && ChangeSize(from, v) < ChangeSize(from, cell.to))) {
                    cell = c;
                    found = true;
                }
            }
            best.push_back(cell);
        }
    std::stable_sort(best.begin(), best.end(), [](const CellChange& x, const CellChange& y) {
        if (x.crAfter != y.crAfter)
            return x.crAfter < y.crAfter;
        return ChangeSize(x.from, x.to) < ChangeSize(y.from, y.to);
    });
    return best;
}

void ExpectSameChanges(const std::vector<CellChange>& actual,
                       const std::vector<CellChange>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        SCOPED_TRACE("rank " + std::to_string(k));
        EXPECT_EQ(actual[k].row, expected[k].row);
        EXPECT_EQ(actual[k].col, expected[k].col);
        EXPECT_EQ(actual[k].from, expected[k].from);
        EXPECT_EQ(actual[k].to, expected[k].to);
        EXPECT_TRUE(SameBits(actual[k].crAfter, expected[k].crAfter))
            << actual[k].crAfter << " vs " << expected[k].crAfter;
        EXPECT_EQ(actual[k].resultAfter, expected[k].resultAfter);
    }
}

struct Example {
    const char* name;
    int n;
    std::vector<double> upper;
    WeightingOptions options;
    friend void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }
};

class SaatyRankingTest : public testing::TestWithParam<Example> {};

// The inconsistent worked examples (the three page defaults), by the
// default method and by the others.
TEST_P(SaatyRankingTest, EqualsTheBruteForceOverEveryCellAndValue) {
    const Example& e = GetParam();
    const std::vector<double> a = FromUpper(e.n, e.upper);
    std::vector<CellChange> changes;
    double cr = 0.0;
    ASSERT_EQ(RankSingleChanges(e.n, a.data(), {e.options, AdviceScale::Saaty}, &changes, &cr),
              AHP_INCONSISTENT);
    double pageCr = 0.0;
    PageResult(e.n, e.upper, e.options, &pageCr);
    EXPECT_TRUE(SameBits(cr, pageCr));

    const std::vector<CellChange> expected = BruteForceRanking(e.n, e.upper, e.options);
    ExpectSameChanges(changes, expected);
    EXPECT_EQ(changes.size(), static_cast<std::size_t>(e.n * (e.n - 1) / 2));
    EXPECT_LT(changes.front().crAfter, cr);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, SaatyRankingTest,
    testing::Values(Example{"CriteriaDefault", 3, {2, 3, 4}, {}},
                    Example{"AppraisalDefault", 4, {2, 3, 4, 5, 6, 7}, {}},
                    Example{"PracticeDefault", 5, {2, 3, 4, 5, 5, 6, 7, 8, 9, 10}, {}},
                    Example{"PracticeDefaultEigenSaaty",
                            5,
                            {2, 3, 4, 5, 5, 6, 7, 8, 9, 10},
                            {WeightMethod::Eigen, RandomIndexTable::Saaty}},
                    Example{"AppraisalDefaultGeometric",
                            4,
                            {2, 3, 4, 5, 6, 7},
                            {WeightMethod::Geometric, RandomIndexTable::Seed}}),
    [](const auto& info) { return std::string(info.param.name); });

// The best single change of the practice page's default, as the page's
// tooltip shows it.
TEST(Advice, PracticeDefaultBestChange) {
    const std::vector<double> a = FromUpper(5, {2, 3, 4, 5, 5, 6, 7, 8, 9, 10});
    std::vector<CellChange> changes;
    double cr = 0.0;
    ASSERT_EQ(RankSingleChanges(5, a.data(), {}, &changes, &cr), AHP_INCONSISTENT);
    std::printf("practice default: CR %.4f; best %s %s -> %s, CR %.4f\n", cr,
                CellName(NodeElementLabels(Node::Practice), changes[0].row, changes[0].col).c_str(),
                JudgementText(changes[0].from).c_str(), JudgementText(changes[0].to).c_str(),
                changes[0].crAfter);
    // Every value of the scale but its own was tried in each cell: no value
    // in any cell does better than the first.
    for (int row = 0; row < 5; ++row)
        for (int col = row + 1; col < 5; ++col)
            for (double v : Scale()) {
                std::vector<double> b = a;
                b[static_cast<std::size_t>(row * 5 + col)] = v;
                b[static_cast<std::size_t>(col * 5 + row)] = 1.0 / v;
                double w[5];
                double other = 0.0;
                CAhpModel::ComputeWeights(5, b.data(), w, &other);
                EXPECT_GE(other, changes[0].crAfter) << row << "," << col << " = " << v;
            }
}

// A path: distinct cells, at most n(n-1)/2 steps, each step's ratio the one
// a page gives for the matrix with every step so far, inconsistent until the
// last, which is consistent exactly when the path reaches.
void ExpectSoundPath(int n, const std::vector<double>& a, const Advice& advice,
                     const WeightingOptions& options) {
    std::vector<double> upper = UpperOf(n, a);
    std::vector<bool> used(upper.size());
    ASSERT_LE(advice.path.size(), upper.size());
    for (std::size_t s = 0; s < advice.path.size(); ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        const CellChange& step = advice.path[s];
        ASSERT_LT(step.row, step.col);
        const auto cell = static_cast<std::size_t>(UpperIndex(n, step.row, step.col));
        EXPECT_FALSE(used[cell]) << "cell changed twice";
        used[cell] = true;
        EXPECT_EQ(step.from, upper[cell]);
        upper[cell] = step.to;
        double cr = 0.0;
        EXPECT_EQ(PageResult(n, upper, options, &cr), step.resultAfter);
        EXPECT_TRUE(SameBits(cr, step.crAfter));
        if (s + 1 < advice.path.size()) {
            EXPECT_EQ(step.resultAfter, AHP_INCONSISTENT);
        }
    }
    if (advice.reaches) {
        ASSERT_FALSE(advice.path.empty());
        EXPECT_EQ(advice.path.back().resultAfter, AHP_OK);
        EXPECT_LT(advice.path.back().crAfter, 0.1);
    } else if (!advice.path.empty()) {
        EXPECT_EQ(advice.path.back().resultAfter, AHP_INCONSISTENT);
    }
}

TEST(AdvicePath, ReachesAConsistentMatrixOnATableOfMatrices) {
    struct Case {
        std::string name;
        int n;
        std::vector<double> a;
        std::size_t steps; // the length of the greedy path
    };
    std::vector<Case> cases = {
        {"criteria default", 3, FromUpper(3, {2, 3, 4}), 1},
        {"appraisal default", 4, FromUpper(4, {2, 3, 4, 5, 6, 7}), 1},
        {"practice default", 5, FromUpper(5, {2, 3, 4, 5, 5, 6, 7, 8, 9, 10}), 2},
        {"cycle of 9", 3, FromUpper(3, {9, 1.0 / 9, 9}), 2},
        {"all 9 above", 6, FromUpper(6, std::vector<double>(15, 9.0)), 6},
    };
    // Far from consistent (CR about 1): up to 20 steps.
    for (int n = 3; n <= 15; ++n)
        cases.push_back({"seeded " + std::to_string(n), n, SeededMatrix(n, 1), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (AdviceScale scale : {AdviceScale::Saaty, AdviceScale::Free}) {
            Advice advice;
            ASSERT_EQ(AdviseMatrix(c.n, c.a.data(), {{}, scale}, &advice), AHP_INCONSISTENT);
            ExpectSoundPath(c.n, c.a, advice, {});
            EXPECT_TRUE(advice.reaches) << (scale == AdviceScale::Saaty ? "saaty" : "free");
            if (c.steps != 0 && scale == AdviceScale::Saaty) {
                EXPECT_EQ(advice.path.size(), c.steps);
            }
            // The first step is the best single change.
            ASSERT_FALSE(advice.changes.empty());
            EXPECT_EQ(advice.path.front().row, advice.changes.front().row);
            EXPECT_EQ(advice.path.front().col, advice.changes.front().col);
            EXPECT_EQ(advice.path.front().to, advice.changes.front().to);
        }
    }
}

// The free-scale path of the eigen and geometric methods, which skips the
// cells that cannot win, against the path made here by hand: after each step
// the ranked single changes of the matrix so far (every cell searched), the
// best of the cells not changed yet. The same cells, values and ratios, to
// the bit.
TEST(AdvicePath, FreeScaleSkipsOnlyCellsThatCannotWin) {
    struct Case {
        std::string name;
        int n;
        std::vector<double> a;
    };
    std::vector<Case> cases = {
        {"practice default", 5, FromUpper(5, {2, 3, 4, 5, 5, 6, 7, 8, 9, 10})},
        {"cycle of 9", 3, FromUpper(3, {9, 1.0 / 9, 9})},
        {"cycle of 1000", 3, FromUpper(3, {1000, 0.001, 1000})},
        {"all 9 above", 6, FromUpper(6, std::vector<double>(15, 9.0))},
    };
    // Far from consistent: long paths, and many cells to skip on each step.
    for (const int n : {4, 7, 9})
        cases.push_back({"seeded " + std::to_string(n), n, SeededMatrix(n, 5)});
    for (const WeightMethod method : {WeightMethod::Eigen, WeightMethod::Geometric}) {
        for (const RandomIndexTable table : {RandomIndexTable::Seed, RandomIndexTable::Saaty}) {
            const AdviceOptions options{{method, table}, AdviceScale::Free};
            for (const Case& c : cases) {
                // The other table on the small matrices only: it moves the
                // bar, not the bounds.
                if (table == RandomIndexTable::Saaty && c.n > 6)
                    continue;
                SCOPED_TRACE(c.name + (method == WeightMethod::Eigen ? " eigen" : " geometric"));
                Advice advice;
                ASSERT_EQ(AdviseMatrix(c.n, c.a.data(), options, &advice), AHP_INCONSISTENT);
                std::vector<double> a = c.a;
                std::vector<bool> changed(static_cast<std::size_t>(c.n * c.n));
                std::size_t step = 0;
                for (; step < advice.path.size(); ++step) {
                    std::vector<CellChange> ranked;
                    double cr = 0.0;
                    ASSERT_EQ(RankSingleChanges(c.n, a.data(), options, &ranked, &cr),
                              AHP_INCONSISTENT);
                    const auto best = std::find_if(ranked.begin(), ranked.end(), [&](auto& x) {
                        return !changed[static_cast<std::size_t>(x.row * c.n + x.col)];
                    });
                    ASSERT_NE(best, ranked.end()) << "step " << step;
                    const CellChange& got = advice.path[step];
                    EXPECT_EQ(got.row, best->row) << "step " << step;
                    EXPECT_EQ(got.col, best->col) << "step " << step;
                    EXPECT_TRUE(SameBits(got.from, best->from)) << "step " << step;
                    EXPECT_TRUE(SameBits(got.to, best->to)) << "step " << step;
                    EXPECT_TRUE(SameBits(got.crAfter, best->crAfter)) << "step " << step;
                    EXPECT_EQ(got.resultAfter, best->resultAfter) << "step " << step;
                    a[static_cast<std::size_t>(got.row * c.n + got.col)] = got.to;
                    a[static_cast<std::size_t>(got.col * c.n + got.row)] = 1.0 / got.to;
                    changed[static_cast<std::size_t>(got.row * c.n + got.col)] = true;
                }
                EXPECT_GT(step, 0u);
            }
        }
    }
}

// What the path skips cells by: below the ratio of every value of the cell,
// at any threshold, and close enough to be of use.
TEST(AdvicePath, FreeScaleBoundIsBelowEveryValue) {
    const std::vector<std::pair<int, std::vector<double>>> matrices = {
        {3, FromUpper(3, {9, 1.0 / 9, 9})},
        {5, FromUpper(5, {2, 3, 4, 5, 5, 6, 7, 8, 9, 10})},
        {8, SeededMatrix(8, 5)},
        {15, SeededMatrix(15, 5)},
    };
    for (const WeightMethod method : {WeightMethod::Eigen, WeightMethod::Geometric}) {
        const WeightingOptions weighting{method, RandomIndexTable::Seed};
        for (const auto& [n, a] : matrices) {
            std::vector<CellChange> ranked;
            double cr = 0.0;
            ASSERT_EQ(RankSingleChanges(n, a.data(), {weighting, AdviceScale::Free}, &ranked, &cr),
                      AHP_INCONSISTENT);
            for (int row = 0; row < n; row += 3)
                for (int col = row + 1; col < n; col += 4) {
                    SCOPED_TRACE(std::to_string(n) + " (" + std::to_string(row) + "," +
                                 std::to_string(col) + ")");
                    // The ratio at every 1/200 decade of the cell's range.
                    double least = cr;
                    std::vector<double> b = a;
                    for (int k = 0; k <= 1200; ++k) {
                        const double v =
                            std::clamp(std::pow(10.0, -3.0 + k / 200.0), 0.001, 1000.0);
                        b[static_cast<std::size_t>(row * n + col)] = v;
                        b[static_cast<std::size_t>(col * n + row)] = 1.0 / v;
                        double w[15];
                        AhpDetail detail;
                        ASSERT_NE(ComputeWeightsWith(weighting, n, b.data(), w, &detail),
                                  AHP_BAD_MATRIX);
                        least = std::min(least, detail.cr);
                    }
                    for (const double threshold : {-1.0, 0.0, least - 0.01, least, 10.0}) {
                        const double bound =
                            FreeRatioLowerBound(n, a.data(), weighting, row, col, threshold);
                        EXPECT_LE(bound, least) << threshold;
                        EXPECT_GT(bound, least - 0.5) << threshold;
                    }
                }
        }
    }
    EXPECT_TRUE(std::isinf(FreeRatioLowerBound(3, matrices[0].second.data(), {}, 0, 1, 0.0)));
}

// A cycle of the largest judgements a page takes is not mended greedily
// with the Saaty scale: after all three cells the ratio is still 0.61. The
// free scale gets there in two steps (0.001, then 1).
TEST(AdvicePath, SaysSoWhenNoPathIsFound) {
    const std::vector<double> a = FromUpper(3, {1000, 0.001, 1000});
    Advice advice;
    ASSERT_EQ(AdviseMatrix(3, a.data(), {}, &advice), AHP_INCONSISTENT);
    ExpectSoundPath(3, a, advice, {});
    EXPECT_FALSE(advice.reaches);
    EXPECT_EQ(advice.path.size(), 3u);

    ASSERT_EQ(AdviseMatrix(3, a.data(), {{}, AdviceScale::Free}, &advice), AHP_INCONSISTENT);
    ExpectSoundPath(3, a, advice, {});
    EXPECT_TRUE(advice.reaches);
    EXPECT_EQ(advice.path.size(), 2u);
}

TEST(Advice, ConsistentBadAndOrderTwoMatricesNeedNoAdvice) {
    const std::vector<double> consistent = FromUpper(3, {2, 4, 2});
    Advice advice;
    EXPECT_EQ(AdviseMatrix(3, consistent.data(), {}, &advice), AHP_OK);
    EXPECT_TRUE(advice.changes.empty());
    EXPECT_TRUE(advice.path.empty());
    EXPECT_TRUE(advice.reaches);
    EXPECT_EQ(advice.cr, 0.0);

    // Consistent under Saaty's table, inconsistent under the seed table.
    const std::vector<double> criteria = FromUpper(3, {2, 3, 4});
    EXPECT_EQ(AdviseMatrix(3, criteria.data(), {{WeightMethod::Column, RandomIndexTable::Saaty}},
                           &advice),
              AHP_OK);

    std::vector<double> bad = consistent;
    bad[3] = 0.501;
    EXPECT_EQ(AdviseMatrix(3, bad.data(), {}, &advice), AHP_BAD_MATRIX);
    EXPECT_TRUE(advice.changes.empty() && advice.path.empty() && !advice.reaches);
    EXPECT_EQ(AdviseMatrix(16, bad.data(), {}, &advice), AHP_BAD_MATRIX);
    EXPECT_EQ(AdviseMatrix(3, nullptr, {}, &advice), AHP_BAD_MATRIX);
    EXPECT_EQ(AdviseMatrix(3, consistent.data(), {}, nullptr), AHP_BAD_MATRIX);
    std::vector<CellChange> changes;
    double cr = 0.0;
    EXPECT_EQ(RankSingleChanges(3, bad.data(), {}, nullptr, &cr), AHP_BAD_MATRIX);
    EXPECT_EQ(RankSingleChanges(3, bad.data(), {}, &changes, nullptr), AHP_BAD_MATRIX);

    const double order2[4] = {1, 2, 0.5004, 1};
    EXPECT_EQ(AdviseMatrix(2, order2, {}, &advice), AHP_OK);
    EXPECT_TRUE(advice.reaches);
}

// Ties: equal ratios go to the smaller change, then to the cell first in
// row-major order. The all-ones matrix of order 4 with one cell at 9 is
// symmetric enough that several cells give the same ratio.
TEST(Advice, RankingIsOrderedAndDeterministic) {
    std::vector<std::vector<double>> matrices = {
        FromUpper(4, {9, 1, 1, 1, 1, 1}), FromUpper(4, {9, 9, 9, 1, 1, 1}),
        FromUpper(5, {2, 3, 4, 5, 5, 6, 7, 8, 9, 10}), SeededMatrix(9, 3)};
    for (const std::vector<double>& a : matrices) {
        const int n = static_cast<int>(std::lround(std::sqrt(a.size())));
        for (AdviceScale scale : {AdviceScale::Saaty, AdviceScale::Free}) {
            Advice first, second;
            if (AdviseMatrix(n, a.data(), {{}, scale}, &first) != AHP_INCONSISTENT)
                continue;
            AdviseMatrix(n, a.data(), {{}, scale}, &second);
            ExpectSameChanges(second.changes, first.changes);
            ExpectSameChanges(second.path, first.path);
            for (std::size_t k = 1; k < first.changes.size(); ++k) {
                const CellChange& x = first.changes[k - 1];
                const CellChange& y = first.changes[k];
                ASSERT_LE(x.crAfter, y.crAfter);
                if (x.crAfter != y.crAfter)
                    continue;
                ASSERT_LE(ChangeSize(x.from, x.to), ChangeSize(y.from, y.to));
                if (ChangeSize(x.from, x.to) == ChangeSize(y.from, y.to)) {
                    EXPECT_LT(x.row * n + x.col, y.row * n + y.col);
                }
            }
        }
    }
    // The first matrix: only cell (0, 1) is off, and setting it to 1 makes
    // the matrix consistent; changing any other cell cannot.
    Advice advice;
    ASSERT_EQ(AdviseMatrix(4, matrices[0].data(), {}, &advice), AHP_INCONSISTENT);
    EXPECT_EQ(advice.changes.front().row, 0);
    EXPECT_EQ(advice.changes.front().col, 1);
    EXPECT_EQ(advice.changes.front().to, 1.0);
}

// Every three-digit value from 0.001 to 1000, as a user can type it.
std::vector<double> ThreeDigitValues() {
    std::vector<double> values;
    char text[32];
    for (int e = -3; e <= 2; ++e)
        for (int m = 100; m <= 999; ++m) {
            std::snprintf(text, sizeof text, "%de%d", m, e - 2);
            values.push_back(std::strtod(text, nullptr));
        }
    values.push_back(1000);
    return values;
}

// The free scale: each suggestion a value a user can type (3 significant
// digits, within the fields' bounds), its ratio the page's own for that
// value, and within a hair of the best over all such values in that cell.
TEST(Advice, FreeScaleFindsTheBestTypableValueOfEachCell) {
    const std::vector<double> values = ThreeDigitValues();
    for (const Example& e : {Example{"practice", 5, {2, 3, 4, 5, 5, 6, 7, 8, 9, 10}, {}},
                             Example{"appraisal eigen",
                                     4,
                                     {2, 3, 4, 5, 6, 7},
                                     {WeightMethod::Eigen, RandomIndexTable::Seed}}}) {
        SCOPED_TRACE(e.name);
        const std::vector<double> a = FromUpper(e.n, e.upper);
        std::vector<CellChange> changes;
        double cr = 0.0;
        ASSERT_EQ(RankSingleChanges(e.n, a.data(), {e.options, AdviceScale::Free}, &changes, &cr),
                  AHP_INCONSISTENT);
        EXPECT_EQ(changes.size(), e.upper.size());
        double worstGap = 0.0;
        for (const CellChange& c : changes) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2e", c.to);
            EXPECT_EQ(std::strtod(text, nullptr), c.to) << c.to;
            EXPECT_GE(c.to, 0.001);
            EXPECT_LE(c.to, 1000.0);
            std::vector<double> upper = e.upper;
            const auto cell = static_cast<std::size_t>(UpperIndex(e.n, c.row, c.col));
            upper[cell] = c.to;
            double pageCr = 0.0;
            EXPECT_EQ(PageResult(e.n, upper, e.options, &pageCr), c.resultAfter);
            EXPECT_TRUE(SameBits(pageCr, c.crAfter));

            double best = c.crAfter;
            for (double v : values) {
                upper[cell] = v;
                double other = 0.0;
                PageResult(e.n, upper, e.options, &other);
                best = std::min(best, other);
            }
            worstGap = std::max(worstGap, c.crAfter - best);
            EXPECT_LE(c.crAfter - best, 1e-4) << c.row << "," << c.col << " = " << c.to;
        }
        std::printf("free scale, %s: worst gap to the best three-digit value %.3g\n", e.name,
                    worstGap);
        // The free scale can only do as well as the Saaty scale or better.
        std::vector<CellChange> saaty;
        RankSingleChanges(e.n, a.data(), {e.options, AdviceScale::Saaty}, &saaty, &cr);
        EXPECT_LE(changes.front().crAfter, saaty.front().crAfter + 1e-4);
    }
}

TEST(AdviceText, CellNamesAndJudgements) {
    const auto labels = NodeElementLabels(Node::Education);
    EXPECT_EQ(CellName(labels, 0, 1), "作业成绩 : 考试成绩");
    EXPECT_EQ(CellName(labels, 1, 2), "考试成绩 : 教育学历");
    EXPECT_EQ(CellName({}, 0, 1), "(1,2)");
    EXPECT_EQ(CellName({}, 13, 14), "(14,15)");
    EXPECT_EQ(CellName(labels, 2, 3), "(3,4)"); // past the labels

    const struct {
        double value;
        const char* text;
    } cases[] = {{1.0 / 3, "1/3"}, {1.0 / 9, "1/9"}, {0.5, "1/2"},   {1, "1"},
                 {9, "9"},         {0.3, "0.3"},     {2.47, "2.47"}, {1.0 / 10, "0.1"}};
    for (const auto& c : cases)
        EXPECT_EQ(JudgementText(c.value), c.text) << c.value;
}

} // namespace
