// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The weighting methods and random-index tables beside ComputeWeights: the
// default is ComputeWeights itself, the eigenvector is exact to double
// precision, and the textbook values come out.
#include "engine/Weighting.h"
#include "tests/engine/TestMatrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using testmatrices::FromUpper;
using testmatrices::SeededMatrix;

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kFourDecimals = 0.00005;

bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

TEST(Weighting, NamesReadBackAndNothingElseIsAName) {
    for (WeightMethod m : {WeightMethod::Column, WeightMethod::Eigen, WeightMethod::Geometric})
        EXPECT_EQ(ParseWeightMethod(MethodName(m)), m);
    for (RandomIndexTable t : {RandomIndexTable::Seed, RandomIndexTable::Saaty})
        EXPECT_EQ(ParseRandomIndexTable(TableName(t)), t);
    EXPECT_STREQ(MethodName(WeightMethod::Column), "column");
    EXPECT_STREQ(TableName(RandomIndexTable::Saaty), "saaty");
    for (const char* name : {"", "Column", "eigen ", "saaty", "power"})
        EXPECT_FALSE(ParseWeightMethod(name)) << name;
    for (const char* name : {"", "Seed", "column", "saaty\n"})
        EXPECT_FALSE(ParseRandomIndexTable(name)) << name;
}

TEST(Weighting, SaatyTableHoldsThePublishedIndices) {
    const double published[] = {0.58, 0.90, 1.12, 1.24, 1.32, 1.41, 1.45,
                                1.49, 1.51, 1.48, 1.56, 1.57, 1.59};
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(kSaatyRandomIndex[static_cast<std::size_t>(n)], 0.0);
    for (int n = 3; n <= 15; ++n)
        EXPECT_EQ(kSaatyRandomIndex[static_cast<std::size_t>(n)], published[n - 3]) << n;
    EXPECT_EQ(&RandomIndexOf(RandomIndexTable::Seed), &kRandomIndex);
}

// The default options are ComputeWeightsDetailed, bit for bit, on every
// order and on refused matrices too.
TEST(Weighting, DefaultIsComputeWeightsToTheLastBit) {
    for (int n = 2; n <= 15; ++n) {
        for (std::uint64_t seed = 1; seed <= 5; ++seed) {
            const std::vector<double> a = SeededMatrix(n, seed);
            double w1[15], w2[15];
            AhpDetail d1, d2;
            const int r1 = CAhpModel::ComputeWeightsDetailed(n, a.data(), w1, &d1);
            const int r2 = ComputeWeightsWith({}, n, a.data(), w2, &d2);
            ASSERT_EQ(r1, r2);
            EXPECT_EQ(std::memcmp(w1, w2, sizeof(double) * static_cast<std::size_t>(n)), 0);
            EXPECT_TRUE(SameBits(d1.lambdaMax, d2.lambdaMax) && SameBits(d1.ci, d2.ci) &&
                        SameBits(d1.cr, d2.cr))
                << "order " << n << " seed " << seed;
        }
    }
}

// The column method with Saaty's table keeps ComputeWeights' weights and
// lambda-max and divides by the other index: the criteria page's default
// fails under the seed table and passes under Saaty's.
TEST(Weighting, ColumnWithSaatyTableChangesOnlyTheRatio) {
    const std::vector<double> a = FromUpper(3, {2, 3, 4});
    double w1[3], w2[3];
    AhpDetail seed, saaty;
    ASSERT_EQ(CAhpModel::ComputeWeightsDetailed(3, a.data(), w1, &seed), AHP_INCONSISTENT);
    ASSERT_EQ(ComputeWeightsWith({WeightMethod::Column, RandomIndexTable::Saaty}, 3, a.data(), w2,
                                 &saaty),
              AHP_OK);
    EXPECT_EQ(std::memcmp(w1, w2, sizeof w1), 0);
    EXPECT_EQ(saaty.lambdaMax, seed.lambdaMax);
    EXPECT_EQ(saaty.ci, seed.ci);
    EXPECT_EQ(saaty.cr, seed.ci / 0.58);
    EXPECT_NEAR(saaty.cr, 0.0937, kFourDecimals);
}

// Values computed independently at 50 digits (mpmath's eigensolver; row
// products to the power 1/n), here to 4 decimals.
struct Textbook {
    const char* name;
    int n;
    std::vector<double> upper;
    WeightMethod method;
    std::vector<double> weights;
    double lambdaMax;
    double crSeed, crSaaty;
    friend void PrintTo(const Textbook& t, std::ostream* os) { *os << t.name; }
};

class TextbookTest : public testing::TestWithParam<Textbook> {};

TEST_P(TextbookTest, WeightsLambdaMaxAndBothRatios) {
    const Textbook& t = GetParam();
    const std::vector<double> a = FromUpper(t.n, t.upper);
    for (RandomIndexTable table : {RandomIndexTable::Seed, RandomIndexTable::Saaty}) {
        double w[15];
        AhpDetail d;
        const int result = ComputeWeightsWith({t.method, table}, t.n, a.data(), w, &d);
        const double cr = table == RandomIndexTable::Seed ? t.crSeed : t.crSaaty;
        EXPECT_EQ(result, cr >= 0.1 ? AHP_INCONSISTENT : AHP_OK) << TableName(table);
        for (int k = 0; k < t.n; ++k)
            EXPECT_NEAR(w[k], t.weights[static_cast<std::size_t>(k)], kFourDecimals) << k;
        EXPECT_NEAR(d.lambdaMax, t.lambdaMax, kFourDecimals);
        EXPECT_NEAR(d.cr, cr, kFourDecimals) << TableName(table);
        EXPECT_EQ(d.ci, (d.lambdaMax - t.n) / (t.n - 1.0));
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, TextbookTest,
                         testing::Values(
                             // At order 3 the geometric means are the eigenvector.
                             Textbook{"CriteriaDefaultEigen",
                                      3,
                                      {2, 3, 4},
                                      WeightMethod::Eigen,
                                      {0.5171, 0.3586, 0.1243},
                                      3.1078,
                                      0.1047,
                                      0.0930},
                             Textbook{"CriteriaDefaultGeometric",
                                      3,
                                      {2, 3, 4},
                                      WeightMethod::Geometric,
                                      {0.5171, 0.3586, 0.1243},
                                      3.1078,
                                      0.1047,
                                      0.0930},
                             Textbook{"AppraisalDefaultEigen",
                                      4,
                                      {2, 3, 4, 5, 6, 7},
                                      WeightMethod::Eigen,
                                      {0.4082, 0.3758, 0.1632, 0.0528},
                                      4.5588,
                                      0.2086,
                                      0.2070},
                             Textbook{"AppraisalDefaultGeometric",
                                      4,
                                      {2, 3, 4, 5, 6, 7},
                                      WeightMethod::Geometric,
                                      {0.4188, 0.3723, 0.1564, 0.0526},
                                      4.5572,
                                      0.2080,
                                      0.2064},
                             Textbook{"PracticeDefaultEigen",
                                      5,
                                      {2, 3, 4, 5, 5, 6, 7, 8, 9, 10},
                                      WeightMethod::Eigen,
                                      {0.3337, 0.3513, 0.2044, 0.0830, 0.0276},
                                      6.3517,
                                      0.3021,
                                      0.3017},
                             Textbook{"PracticeDefaultGeometric",
                                      5,
                                      {2, 3, 4, 5, 5, 6, 7, 8, 9, 10},
                                      WeightMethod::Geometric,
                                      {0.3587, 0.3492, 0.1884, 0.0762, 0.0275},
                                      6.3403,
                                      0.2996,
                                      0.2992},
                             Textbook{"ConsistentEigen",
                                      3,
                                      {2, 4, 2},
                                      WeightMethod::Eigen,
                                      {0.5714, 0.2857, 0.1429},
                                      3.0,
                                      0.0,
                                      0.0},
                             Textbook{"ConsistentGeometric",
                                      3,
                                      {2, 4, 2},
                                      WeightMethod::Geometric,
                                      {0.5714, 0.2857, 0.1429},
                                      3.0,
                                      0.0,
                                      0.0},
                             // A circulant: equal weights, lambda-max 1 + 9 + 1/9.
                             Textbook{"CycleEigen",
                                      3,
                                      {9, 1.0 / 9, 9},
                                      WeightMethod::Eigen,
                                      {1.0 / 3, 1.0 / 3, 1.0 / 3},
                                      10.1111,
                                      6.9053,
                                      6.1303},
                             Textbook{"CycleGeometric",
                                      3,
                                      {9, 1.0 / 9, 9},
                                      WeightMethod::Geometric,
                                      {1.0 / 3, 1.0 / 3, 1.0 / 3},
                                      10.1111,
                                      6.9053,
                                      6.1303}),
                         [](const auto& info) { return std::string(info.param.name); });

// The principal eigenvector in long double by plain power iteration, run
// until it stands still: slow, but a method of its own and 11 bits finer.
struct Reference {
    std::vector<long double> w;
    long double lambda = 0;
};

Reference PowerIteration(int n, const std::vector<double>& a) {
    const auto at = [&](int r, int c) {
        return static_cast<long double>(a[static_cast<std::size_t>(r * n + c)]);
    };
    std::vector<long double> w(static_cast<std::size_t>(n), 1.0L / n);
    std::vector<long double> y(w.size());
    long double lambda = 0;
    for (int step = 0; step < 2000000; ++step) {
        lambda = 0;
        for (int r = 0; r < n; ++r) {
            long double sum = 0;
            for (int c = 0; c < n; ++c)
                sum += at(r, c) * w[static_cast<std::size_t>(c)];
            y[static_cast<std::size_t>(r)] = sum;
            lambda += sum;
        }
        long double change = 0;
        for (std::size_t k = 0; k < w.size(); ++k) {
            const long double next = y[k] / lambda;
            change = std::max(change, std::fabs(next - w[k]) / next);
            w[k] = next;
        }
        if (change < 4 * std::numeric_limits<long double>::epsilon())
            break;
    }
    return {w, lambda};
}

struct Precision {
    double weights = 0;  // largest |w - ref| / ref over the entries, in units of epsilon
    double lambda = 0;   // |lambda - ref| / ref, in units of epsilon
    double residual = 0; // |A w - lambda w| in long double, over lambda * max w, in epsilons
};

Precision EigenPrecision(int n, const std::vector<double>& a) {
    double w[15];
    AhpDetail d;
    EXPECT_NE(ComputeWeightsWith({WeightMethod::Eigen, RandomIndexTable::Seed}, n, a.data(), w, &d),
              AHP_BAD_MATRIX);
    const Reference ref = PowerIteration(n, a);
    Precision p;
    long double wMax = 0;
    for (int k = 0; k < n; ++k) {
        const long double r = ref.w[static_cast<std::size_t>(k)];
        p.weights = std::max(p.weights, static_cast<double>(std::fabs(w[k] - r) / r / kEps));
        wMax = std::max<long double>(wMax, w[k]);
    }
    p.lambda = static_cast<double>(std::fabs(d.lambdaMax - ref.lambda) / ref.lambda / kEps);
    for (int r = 0; r < n; ++r) {
        long double sum = 0;
        for (int c = 0; c < n; ++c)
            sum += static_cast<long double>(a[static_cast<std::size_t>(r * n + c)]) * w[c];
        const long double residual = std::fabs(sum - static_cast<long double>(d.lambdaMax) * w[r]);
        p.residual =
            std::max(p.residual, static_cast<double>(residual / (d.lambdaMax * wMax) / kEps));
    }
    return p;
}

// Full double precision: every weight and lambda-max within a few units of
// the last place of the long double reference, and the residual of A w =
// lambda w at rounding level. Seeded matrices of every order, the page
// defaults, and a cycle of 1000s, whose second eigenvalue is 0.9985 of the
// first (power iteration in double would need some 25000 steps).
TEST(EigenMethod, FullDoublePrecisionAgainstALongDoubleReference) {
    // Valgrind computes long double as double: the reference would then be
    // no better than what it checks, and its loop runs to its cap (minutes).
    volatile long double tiny = 0x1p-60L;
    volatile long double sum = 1.0L + tiny;
    if (sum == 1.0L)
        GTEST_SKIP() << "long double has no more precision than double here (valgrind)";
    struct Case {
        std::string name;
        int n;
        std::vector<double> a;
    };
    std::vector<Case> cases = {
        {"criteria default", 3, FromUpper(3, {2, 3, 4})},
        {"appraisal default", 4, FromUpper(4, {2, 3, 4, 5, 6, 7})},
        {"practice default", 5, FromUpper(5, {2, 3, 4, 5, 5, 6, 7, 8, 9, 10})},
        {"cycle of 1000", 3, FromUpper(3, {1000, 0.001, 1000})},
        {"bounds", 4, FromUpper(4, {1000, 0.001, 1000, 0.001, 1000, 0.001})},
    };
    for (int n = 3; n <= 15; ++n)
        for (std::uint64_t seed = 1; seed <= 3; ++seed)
            cases.push_back({"seeded " + std::to_string(n) + "/" + std::to_string(seed), n,
                             SeededMatrix(n, seed)});
    Precision worst;
    for (const Case& c : cases) {
        const Precision p = EigenPrecision(c.n, c.a);
        EXPECT_LE(p.weights, 8.0) << c.name;
        EXPECT_LE(p.lambda, 4.0) << c.name;
        EXPECT_LE(p.residual, 8.0) << c.name;
        worst.weights = std::max(worst.weights, p.weights);
        worst.lambda = std::max(worst.lambda, p.lambda);
        worst.residual = std::max(worst.residual, p.residual);
    }
    RecordProperty("worst_weight_error_eps", std::to_string(worst.weights));
    RecordProperty("worst_lambda_error_eps", std::to_string(worst.lambda));
    RecordProperty("worst_residual_eps", std::to_string(worst.residual));
    std::printf("eigen: worst weight error %.2f eps, lambda %.2f eps, residual %.2f eps over %zu "
                "matrices\n",
                worst.weights, worst.lambda, worst.residual, cases.size());
}

// The geometric means against the same means taken in long double.
TEST(GeometricMethod, WeightsToTheLastFewBitsAndLambdaMaxAsComputeWeightsTakesIt) {
    for (int n = 3; n <= 15; ++n) {
        const std::vector<double> a = SeededMatrix(n, 2);
        double w[15];
        AhpDetail d;
        ASSERT_NE(ComputeWeightsWith({WeightMethod::Geometric, RandomIndexTable::Seed}, n, a.data(),
                                     w, &d),
                  AHP_BAD_MATRIX);
        std::vector<long double> g(static_cast<std::size_t>(n));
        long double total = 0;
        for (int r = 0; r < n; ++r) {
            long double product = 1;
            for (int c = 0; c < n; ++c)
                product *= a[static_cast<std::size_t>(r * n + c)];
            g[static_cast<std::size_t>(r)] = std::pow(product, 1.0L / n);
            total += g[static_cast<std::size_t>(r)];
        }
        for (int k = 0; k < n; ++k) {
            const long double ref = g[static_cast<std::size_t>(k)] / total;
            EXPECT_LE(std::fabs(w[k] - ref) / ref, 8 * kEps) << "order " << n << " weight " << k;
        }
        // Step 6 of ComputeWeights on these weights, written out here.
        double quotients = 0.0;
        for (int k = 0; k < n; ++k) {
            double p = 0.0;
            for (int j = 0; j < n; ++j)
                p += a[static_cast<std::size_t>(k * n + j)] * w[j];
            quotients += p / w[k];
        }
        EXPECT_TRUE(SameBits(d.lambdaMax, quotients / n)) << "order " << n;
    }
}

// Whatever the method, a matrix ComputeWeights refuses is refused and both
// outputs stay as they were.
TEST(Weighting, EveryMethodRefusesWhatComputeWeightsRefuses) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> withNaN = FromUpper(3, {2, 4, 2});
    withNaN[1] = nan;
    std::vector<double> offReciprocal = FromUpper(3, {2, 4, 2});
    offReciprocal[3] = 0.501;
    // Passes every tolerance, but every column sum overflows: element i is
    // preferred 1e308 times to i+1 and i+2 (mod 5).
    std::vector<double> huge(25, 1.0);
    for (int i = 0; i < 5; ++i)
        for (int d = 1; d <= 2; ++d) {
            huge[static_cast<std::size_t>((i + d) % 5 * 5 + i)] = 1e308;
            huge[static_cast<std::size_t>(i * 5 + (i + d) % 5)] = 1e-308;
        }
    const std::vector<double> ones(16 * 16, 1.0);
    struct Case {
        const char* name;
        int n;
        const double* a;
    };
    for (const Case& c :
         {Case{"order 1", 1, ones.data()}, Case{"order 16", 16, ones.data()},
          Case{"null", 3, nullptr}, Case{"NaN", 3, withNaN.data()},
          Case{"off reciprocal", 3, offReciprocal.data()}, Case{"overflow", 5, huge.data()}}) {
        for (WeightMethod m : {WeightMethod::Column, WeightMethod::Eigen, WeightMethod::Geometric})
            for (RandomIndexTable t : {RandomIndexTable::Seed, RandomIndexTable::Saaty}) {
                double w[16];
                std::fill(std::begin(w), std::end(w), 7.0);
                AhpDetail d{AHP_OK, 1.0, 2.0, 3.0};
                EXPECT_EQ(ComputeWeightsWith({m, t}, c.n, c.a, w, &d), AHP_BAD_MATRIX)
                    << c.name << " " << MethodName(m) << " " << TableName(t);
                EXPECT_TRUE(
                    std::all_of(std::begin(w), std::end(w), [](double x) { return x == 7.0; }));
                EXPECT_EQ(d.lambdaMax, 1.0);
                EXPECT_EQ(d.cr, 3.0);
            }
    }
    double w[3];
    const std::vector<double> a = FromUpper(3, {2, 4, 2});
    EXPECT_EQ(
        ComputeWeightsWith({WeightMethod::Eigen, RandomIndexTable::Seed}, 3, a.data(), w, nullptr),
        AHP_BAD_MATRIX);
}

// Entries far beyond what a page takes, which ComputeWeights still accepts:
// every method gives finite positive weights of sum 1, or refuses.
TEST(Weighting, ExtremeEntriesGiveFiniteWeightsOrARefusal) {
    const std::vector<std::vector<double>> matrices = {
        FromUpper(3, {1e300, 1e300, 1}), FromUpper(3, {1e-300, 1e300, 1e150}),
        FromUpper(4, {1e200, 1e-200, 1e100, 1e250, 1, 1e-250})};
    for (const std::vector<double>& a : matrices) {
        const int n = a.size() == 9 ? 3 : 4;
        for (WeightMethod m :
             {WeightMethod::Column, WeightMethod::Eigen, WeightMethod::Geometric}) {
            double w[4];
            AhpDetail d;
            if (ComputeWeightsWith({m, RandomIndexTable::Seed}, n, a.data(), w, &d) ==
                AHP_BAD_MATRIX)
                continue;
            double sum = 0.0;
            for (int k = 0; k < n; ++k) {
                EXPECT_TRUE(std::isfinite(w[k]) && w[k] >= 0.0) << MethodName(m) << " " << w[k];
                sum += w[k];
            }
            EXPECT_NEAR(sum, 1.0, 1e-12) << MethodName(m);
            EXPECT_TRUE(std::isfinite(d.lambdaMax)) << MethodName(m);
        }
    }
}

// Order 2 is consistent with a ratio of 0 under every method and table.
TEST(Weighting, OrderTwoIsConsistentUnderEveryMethod) {
    const double a[4] = {1.0, 2.0, 0.5004, 1.0};
    for (WeightMethod m : {WeightMethod::Column, WeightMethod::Eigen, WeightMethod::Geometric})
        for (RandomIndexTable t : {RandomIndexTable::Seed, RandomIndexTable::Saaty}) {
            double w[2];
            AhpDetail d;
            EXPECT_EQ(ComputeWeightsWith({m, t}, 2, a, w, &d), AHP_OK) << MethodName(m);
            EXPECT_EQ(d.cr, 0.0);
            EXPECT_NEAR(w[0], 2.0 / 3.0, 0.001);
        }
}

} // namespace
