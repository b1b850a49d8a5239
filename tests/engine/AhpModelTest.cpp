// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"
#include "tests/engine/TestMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

using testmatrices::FromUpper;

// "Given to 4 decimals": the value rounds to the decimal shown.
constexpr double kFourDecimals = 0.00005;

struct WorkedExample {
    const char* name;
    int n;
    std::vector<double> upper;
    std::vector<double> weights; // to 4 decimals
    double lambdaMax, ci, cr;    // to 4 decimals
    int result;
    // The same values to the last bit, so that another compiler or machine
    // can be checked against this one.
    std::vector<double> exactWeights;
    double exactLambdaMax, exactCi, exactCr;
    friend void PrintTo(const WorkedExample& e, std::ostream* os) { *os << e.name; }
};

const std::vector<WorkedExample>& WorkedExamples() {
    static const std::vector<WorkedExample> examples = {
        {"CriteriaDefault",
         3,
         {2, 3, 4},
         {0.5119, 0.3601, 0.1279},
         3.1087,
         0.0543,
         0.1055,
         AHP_INCONSISTENT,
         {0x1.061dd63a7aed8p-1, 0x1.70c880e525983p-2, 0x1.05f7a54bc919bp-3},
         0x1.8de84a6f169fbp+1,
         0x1.bd094de2d3f6p-5,
         0x1.b02874ff76f82p-4},
        {"PracticeDefault",
         5,
         {2, 3, 4, 5, 5, 6, 7, 8, 9, 10},
         {0.3397, 0.3156, 0.2023, 0.1071, 0.0354},
         6.5252,
         0.3813,
         0.3409,
         AHP_INCONSISTENT,
         {0x1.5bd0e3e2fbc7cp-2, 0x1.4334dab256c74p-2, 0x1.9e3ee601e92cep-3, 0x1.b692f5d87c4f8p-4,
          0x1.21b0879cce367p-5},
         0x1.a19d95cec665ep+2,
         0x1.8676573b19978p-2,
         0x1.5d183545340ffp-2},
        {"AppraisalDefault",
         4,
         {2, 3, 4, 5, 6, 7},
         {0.4061, 0.3543, 0.1794, 0.0602},
         4.5947,
         0.1982,
         0.2219,
         AHP_INCONSISTENT,
         {0x1.9fd91cdf5d6cp-2, 0x1.6ad01ca892443p-2, 0x1.6f726b7de90aap-3, 0x1.ecec85c8de542p-5},
         0x1.260efe65637bfp+2,
         0x1.95f544397a7f5p-3,
         0x1.c68ca5b55647ep-3},
        {"FullyConsistent",
         3,
         {2, 4, 2},
         {0.5714, 0.2857, 0.1429},
         3.0,
         0.0,
         0.0,
         AHP_OK,
         {0x1.2492492492493p-1, 0x1.2492492492493p-2, 0x1.2492492492493p-3},
         0x1.8p+1,
         0.0,
         0.0},
        {"Order3Consistent",
         3,
         {2, 3, 2},
         {0.5390, 0.2973, 0.1638},
         3.0092,
         0.0046,
         0.0089,
         AHP_OK,
         {0x1.13f2b3884fcadp-1, 0x1.30647aa4c191ep-2, 0x1.4f6c3c953db0ep-3},
         0x1.812dbfe5be385p+1,
         0x1.2dbfe5be385p-8,
         0x1.25048632c62b9p-7},
        {"Order4Consistent",
         4,
         {2, 3, 4, 2, 3, 2},
         {0.4658, 0.2771, 0.1611, 0.0960},
         4.0310,
         0.0103,
         0.0116,
         AHP_OK,
         {0x1.dcffc2a0e50c2p-2, 0x1.1bcab5fdbd5acp-2, 0x1.49df30df0508dp-3, 0x1.8917bbc76c532p-4},
         0x1.01fc8d1ba8bc6p+2,
         0x1.5308bd1b284p-7,
         0x1.7b9d6f19e854cp-7},
        {"Order5Consistent",
         5,
         {2, 3, 4, 5, 2, 3, 4, 2, 3, 2},
         {0.4162, 0.2618, 0.1611, 0.0986, 0.0624},
         5.0683,
         0.0171,
         0.0153,
         AHP_OK,
         {0x1.aa339865acc4dp-2, 0x1.0c12267dc9bdep-2, 0x1.49d4cbb82f54ap-3, 0x1.93c10b3d35943p-4,
          0x1.fefcc389236f8p-5},
         0x1.445f685d6e45fp+2,
         0x1.17da175b917cp-6,
         0x1.f467df9c1112dp-7},
    };
    return examples;
}

class WorkedExampleTest : public testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExampleTest, ReproducesWeightsAndConsistency) {
    const WorkedExample& ex = GetParam();
    const std::vector<double> a = FromUpper(ex.n, ex.upper);
    std::vector<double> w(static_cast<std::size_t>(ex.n), -1.0);
    double ratio = -1.0;
    ASSERT_EQ(CAhpModel::ComputeWeights(ex.n, a.data(), w.data(), &ratio), ex.result);
    for (int k = 0; k < ex.n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_NEAR(w[i], ex.weights[i], kFourDecimals) << "weight " << k;
        EXPECT_EQ(w[i], ex.exactWeights[i]) << "weight " << k;
    }
    EXPECT_NEAR(ratio, ex.cr, kFourDecimals);
    EXPECT_EQ(ratio, ex.exactCr);

    // The detailed form is the same computation: identical bits.
    std::vector<double> w2(static_cast<std::size_t>(ex.n), -1.0);
    AhpDetail detail;
    ASSERT_EQ(CAhpModel::ComputeWeightsDetailed(ex.n, a.data(), w2.data(), &detail), ex.result);
    EXPECT_EQ(detail.result, ex.result);
    EXPECT_EQ(w2, w);
    EXPECT_NEAR(detail.lambdaMax, ex.lambdaMax, kFourDecimals);
    EXPECT_NEAR(detail.ci, ex.ci, kFourDecimals);
    EXPECT_EQ(detail.lambdaMax, ex.exactLambdaMax);
    EXPECT_EQ(detail.ci, ex.exactCi);
    EXPECT_EQ(detail.cr, ratio);
}

INSTANTIATE_TEST_SUITE_P(Examples, WorkedExampleTest, testing::ValuesIn(WorkedExamples()),
                         [](const auto& info) { return std::string(info.param.name); });

// Sentinels in both outputs, to see that a rejected call leaves them alone.
struct Outputs {
    double weights[16];
    double ratio = 42.0;
    Outputs() {
        for (double& w : weights)
            w = 7.0;
    }
    bool Untouched() const {
        for (double w : weights)
            if (w != 7.0)
                return false;
        return ratio == 42.0;
    }
};

TEST(ComputeWeights, OrdersOutsideTwoToFifteenAreRejectedWithoutTouchingOutputs) {
    const std::vector<double> ones(16 * 16, 1.0);
    for (int n :
         {0, 1, 16, -1, -3, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        Outputs out;
        EXPECT_EQ(CAhpModel::ComputeWeights(n, ones.data(), out.weights, &out.ratio),
                  AHP_BAD_MATRIX)
            << n;
        EXPECT_TRUE(out.Untouched()) << n;
        AhpDetail detail{AHP_OK, 1.0, 2.0, 3.0};
        EXPECT_EQ(CAhpModel::ComputeWeightsDetailed(n, ones.data(), out.weights, &detail),
                  AHP_BAD_MATRIX);
        EXPECT_TRUE(out.Untouched()) << n;
        EXPECT_EQ(detail.lambdaMax, 1.0);
    }
}

TEST(ComputeWeights, OrderFifteenOfOnesIsConsistentWithTheRatioReportedUnchanged) {
    const std::vector<double> ones(15 * 15, 1.0);
    Outputs out;
    ASSERT_EQ(CAhpModel::ComputeWeights(15, ones.data(), out.weights, &out.ratio), AHP_OK);
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(out.weights[k], 0x1.1111111111111p-4) << k; // 1/15 rounded
    EXPECT_EQ(out.weights[15], 7.0) << "wrote past the order";
    // Rounding leaves a tiny negative ratio; it is not clamped to 0.
    EXPECT_EQ(out.ratio, -0x1.70273ec19efb8p-54);
}

TEST(ComputeWeights, NullArgumentsAreRejected) {
    const std::vector<double> a = FromUpper(3, {2, 4, 2});
    Outputs out;
    EXPECT_EQ(CAhpModel::ComputeWeights(3, nullptr, out.weights, &out.ratio), AHP_BAD_MATRIX);
    EXPECT_EQ(CAhpModel::ComputeWeights(3, a.data(), nullptr, &out.ratio), AHP_BAD_MATRIX);
    EXPECT_EQ(CAhpModel::ComputeWeights(3, a.data(), out.weights, nullptr), AHP_BAD_MATRIX);
    EXPECT_EQ(CAhpModel::ComputeWeightsDetailed(3, a.data(), out.weights, nullptr), AHP_BAD_MATRIX);
    EXPECT_TRUE(out.Untouched());
}

// One or two cells of the fully consistent order-3 matrix (upper 2, 4, 2)
// changed, and the result that gives.
struct Edit {
    const char* name;
    std::vector<std::pair<int, double>> cells; // index i*3+j, value
    int result;
    friend void PrintTo(const Edit& e, std::ostream* os) { *os << e.name; }
};

class MatrixEditTest : public testing::TestWithParam<Edit> {};

TEST_P(MatrixEditTest, Result) {
    std::vector<double> a = FromUpper(3, {2, 4, 2});
    for (const auto& [index, value] : GetParam().cells)
        a[static_cast<std::size_t>(index)] = value;
    Outputs out;
    const int result = CAhpModel::ComputeWeights(3, a.data(), out.weights, &out.ratio);
    EXPECT_EQ(result, GetParam().result);
    if (result == AHP_BAD_MATRIX) {
        EXPECT_TRUE(out.Untouched());
    } else {
        EXPECT_NE(out.ratio, 42.0);
        EXPECT_NE(out.weights[0], 7.0);
        EXPECT_EQ(out.weights[3], 7.0);
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Tolerances, MatrixEditTest,
    testing::Values(Edit{"DiagonalWithinTolerance", {{0, 1.000009}}, AHP_OK},
                    Edit{"DiagonalBelowWithinTolerance", {{4, 0.999991}}, AHP_OK},
                    Edit{"DiagonalBeyondTolerance", {{0, 1.00002}}, AHP_BAD_MATRIX},
                    Edit{"DiagonalBelowBeyondTolerance", {{8, 0.99998}}, AHP_BAD_MATRIX},
                    Edit{"PairWithinTolerance", {{3, 0.5004}}, AHP_OK},
                    Edit{"PairBelowWithinTolerance", {{3, 0.4996}}, AHP_OK},
                    Edit{"PairBeyondToleranceLower", {{3, 0.501}}, AHP_BAD_MATRIX},
                    Edit{"PairBelowBeyondTolerance", {{3, 0.499}}, AHP_BAD_MATRIX},
                    Edit{"PairBeyondToleranceUpper", {{1, 0.501}, {3, 2.0}}, AHP_BAD_MATRIX},
                    Edit{"LastPairBeyondTolerance", {{7, 0.6}}, AHP_BAD_MATRIX}),
    [](const auto& info) { return std::string(info.param.name); });

// Not one of these has a meaning as a preference, and a not-a-number entry
// slips through every tolerance test; all are refused.
INSTANTIATE_TEST_SUITE_P(
    NonPositiveOrNonFinite, MatrixEditTest,
    testing::Values(Edit{"NaNAboveDiagonal", {{1, kNaN}}, AHP_BAD_MATRIX},
                    Edit{"NaNBelowDiagonal", {{5, kNaN}}, AHP_BAD_MATRIX},
                    Edit{"NaNOnDiagonal", {{4, kNaN}}, AHP_BAD_MATRIX},
                    Edit{"NaNPair", {{2, kNaN}, {6, kNaN}}, AHP_BAD_MATRIX},
                    Edit{"InfinityAndZeroPair", {{1, kInf}, {3, 0.0}}, AHP_BAD_MATRIX},
                    Edit{"MinusInfinity", {{1, -kInf}}, AHP_BAD_MATRIX},
                    Edit{"Zero", {{2, 0.0}}, AHP_BAD_MATRIX},
                    Edit{"NegativeZero", {{2, -0.0}}, AHP_BAD_MATRIX},
                    Edit{"NegativeReciprocalPair", {{1, -2.0}, {3, -0.5}}, AHP_BAD_MATRIX}),
    [](const auto& info) { return std::string(info.param.name); });

// Every reciprocal 2 x 2 matrix is consistent. Its CI is a rounding error of
// either sign, or exactly 0, and the random index of order 2 is 0; the
// verdict must not follow the sign of that error (1 2 0.5004 1 would give
// +infinity and AHP_INCONSISTENT). The ratio is 0, CI stays as computed.
TEST(ComputeWeights, OrderTwoIsConsistentWithRatioZeroWhateverTheRoundingOfCi) {
    struct Case {
        double below; // A[1][0]; A[0][1] is 2
        double ci;    // the sign CI comes out with
    };
    for (const Case& c : {Case{0.5, 0.0}, Case{0.5004, 1.0}, Case{0.4996, -1.0}}) {
        const double a[4] = {1.0, 2.0, c.below, 1.0};
        double w[2] = {};
        double ratio = 42.0;
        EXPECT_EQ(CAhpModel::ComputeWeights(2, a, w, &ratio), AHP_OK) << c.below;
        EXPECT_EQ(ratio, 0.0) << c.below;
        EXPECT_FALSE(std::signbit(ratio)) << c.below;
        EXPECT_NEAR(w[0], 2.0 / 3.0, 0.001);
        EXPECT_EQ(w[0] + w[1], 1.0);

        AhpDetail detail;
        EXPECT_EQ(CAhpModel::ComputeWeightsDetailed(2, a, w, &detail), AHP_OK);
        EXPECT_EQ(detail.cr, 0.0);
        EXPECT_EQ(detail.ci, (detail.lambdaMax - 2.0) / 1.0);
        if (c.ci == 0.0)
            EXPECT_EQ(detail.ci, 0.0);
        else
            EXPECT_EQ(std::signbit(detail.ci), c.ci < 0.0) << detail.ci;
    }
}

TEST(CAhpModel, ConstructionAndResetLeaveAll74ElementsZero) {
    // Build over garbage so that the zeros come from the constructor and not
    // from zeroed storage.
    alignas(CAhpModel) unsigned char storage[sizeof(CAhpModel)];
    std::memset(storage, 0xA5, sizeof storage);
    auto* model = new (storage) CAhpModel;

    auto expectAll = [&](double value) {
        for (Node node : {Node::Criteria, Node::Education, Node::Practice, Node::Appraisal}) {
            const NodeArrays arrays = NodeArraysOf(*model, node);
            for (int i = 0; i < arrays.order * arrays.order; ++i)
                EXPECT_EQ(arrays.matrix[i], value);
            for (int i = 0; i < arrays.order; ++i)
                EXPECT_EQ(arrays.weights[i], value);
        }
    };
    expectAll(0.0);
    static_assert(3 * 3 + 3 + 3 * 3 + 3 + 5 * 5 + 5 + 4 * 4 + 4 == 74);

    for (Node node : {Node::Criteria, Node::Education, Node::Practice, Node::Appraisal}) {
        const NodeArrays arrays = NodeArraysOf(*model, node);
        const std::vector<double> ones(static_cast<std::size_t>(arrays.order * arrays.order), 1.0);
        std::copy(ones.begin(), ones.end(), arrays.matrix);
        double ratio = 0.0;
        ASSERT_EQ(CAhpModel::ComputeWeights(arrays.order, arrays.matrix, arrays.weights, &ratio),
                  AHP_OK);
    }
    model->Reset();
    expectAll(0.0);
    model->~CAhpModel();
}

} // namespace
