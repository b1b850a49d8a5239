// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AhpModel.h"

#include "engine/AhpSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

// Each entry is the double nearest to the published decimal.
const std::array<double, AHP_MAX_ORDER + 1> kRandomIndex = {
    0.0,    0.0,    0.0,    0.5149, 0.8931, 1.1185, 1.2494, 1.3450,
    1.4200, 1.4616, 1.4874, 1.5156, 1.5405, 1.5583, 1.5779, 1.5894,
};

namespace {

constexpr double kDiagonalTolerance = 0.00001;
constexpr double kReciprocalTolerance = 0.001;
constexpr double kConsistencyThreshold = 0.1;

// lambda-max from the weights exactly as they are written out: for each row
// k the sum of A[k][j] * w[j] from column 0 upwards, over w[k], and the mean
// of those quotients. Row k of the matrix is column k of the transposed
// copy, so all rows advance together; each row's sum still runs from column
// 0 upwards.
template <int n>
[[gnu::always_inline]] inline double LambdaMaxFrom(const double* a, const double* w) {
    double product[n];
    for (int k = 0; k < n; ++k)
        product[k] = 0.0;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            product[k] += a[k * n + j] * w[j];
    for (int k = 0; k < n; ++k)
        product[k] = product[k] / w[k];
    double quotientSum = 0.0;
    for (int k = 0; k < n; ++k)
        quotientSum += product[k];
    return quotientSum / static_cast<double>(n);
}

} // namespace

// Defined before its callers below, so that every order's instance can
// inline it.
int ConsistencyOf(int n, double lambdaMax, double randomIndex, AhpDetail* detail) {
    const double order = static_cast<double>(n);
    const double ci = (lambdaMax - order) / (order - 1.0);
    // Every reciprocal 2 x 2 matrix is perfectly consistent, but its CI comes
    // out as a rounding error of either sign (or exactly 0) and the random
    // index of order 2 is 0: the quotient would be +infinity, -infinity or
    // not a number, and the verdict the sign of that rounding error. Order 2
    // is consistent by definition, with a ratio of 0.
    const double cr = n == 2 ? 0.0 : ci / randomIndex;

    detail->lambdaMax = lambdaMax;
    detail->ci = ci;
    detail->cr = cr;
    // An unordered ratio is not >= the threshold and so counts as consistent.
    detail->result = cr >= kConsistencyThreshold ? AHP_INCONSISTENT : AHP_OK;
    return detail->result;
}

namespace {

// The computation for one order. Each order is its own instance so that
// every loop has a fixed trip count: the sums stay in registers and the
// loops unroll, while the arithmetic is the same for all of them.
template <int n> int ComputeOrder(const double* matrix, double* weights, AhpDetail* detail) {
    const double* a = matrix;

    // Scratch on the stack, sized for this order: a call never allocates.
    double colSum[n];
    double rowSum[n];
    double w[n];

    // Every step below keeps each sum in its own lane (a column, a row) and
    // lets all lanes advance together, which is what makes the call fast;
    // within a lane the terms are still added from index 0 upwards, so the
    // numbers are those of the plain one-sum-at-a-time description.
    for (int k = 0; k < n; ++k)
        colSum[k] = 0.0;
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k)
            colSum[k] += a[r * n + k];

    // Row sums of the column-normalised matrix, N[r][k] = A[r][k] / c[k],
    // without storing N: step k adds column k's quotient to every row.
    //
    // The tests of the matrix run in the same loop, beside the divisions,
    // which leave most of the machine idle. Only scratch is written until
    // every test has passed, so a rejected matrix leaves the caller's outputs
    // untouched; and all tests are evaluated, none stops early, which gives
    // the same result without branches.
    //
    // Each test is written as "within the tolerance" rather than "not beyond
    // it": the two agree on every number, but a not-a-number deviation fails
    // only this form, and an entry that is not a number or is infinite
    // always gives a product that is not a number or far from 1. Written the
    // other way a not-a-number entry would pass and the call would report
    // success with not-a-number weights. Entries must also be positive: -2
    // and -0.5 have the product 1.
    //
    // A[i][j] * A[j][i] and A[j][i] * A[i][j] are the same number, so each
    // pair is multiplied once; and a diagonal entry within 0.00001 of 1 has
    // a square within 0.001 of 1, so the diagonal needs only its own test.
    for (int r = 0; r < n; ++r)
        rowSum[r] = 0.0;
    std::int64_t failures = 0;
    for (int k = 0; k < n; ++k) {
        const double c = colSum[k];
        for (int r = 0; r < n; ++r)
            rowSum[r] += a[r * n + k] / c;

        const double* row = a + k * n;
        failures += !(std::fabs(row[k] - 1.0) <= kDiagonalTolerance);
        for (int j = 0; j < n; ++j)
            failures += !(row[j] > 0.0);
        for (int j = k + 1; j < n; ++j)
            failures += !(std::fabs(row[j] * a[j * n + k] - 1.0) <= kReciprocalTolerance);
    }
    if (failures != 0)
        return AHP_BAD_MATRIX;

    // Divided by their own total, not by n: the total is n only within
    // rounding error.
    double total = 0.0;
    for (int k = 0; k < n; ++k)
        total += rowSum[k];
    for (int k = 0; k < n; ++k)
        w[k] = rowSum[k] / total;

    const double lambdaMax = LambdaMaxFrom<n>(a, w);

    // Entries near the ends of the double range pass every test yet overflow
    // a column sum, and the weights come out as 0 / 0. Their ratio is not a
    // number, which the threshold would take for consistent: a failure
    // reported as success. Weights that are not numbers make lambda-max not
    // a number too, so one test here refuses such a matrix before any output
    // is written.
    if (std::isnan(lambdaMax))
        return AHP_BAD_MATRIX;
    for (int k = 0; k < n; ++k)
        weights[k] = w[k];
    return ConsistencyOf(n, lambdaMax, kRandomIndex[static_cast<std::size_t>(n)], detail);
}

template <int... orders> constexpr auto MakeOrderTable(std::integer_sequence<int, orders...>) {
    using Compute = int (*)(const double*, double*, AhpDetail*);
    return std::array<Compute, sizeof...(orders)>{&ComputeOrder<orders + AHP_MIN_ORDER>...};
}

constexpr auto kComputeByOrder =
    MakeOrderTable(std::make_integer_sequence<int, AHP_MAX_ORDER - AHP_MIN_ORDER + 1>{});

template <int... orders> constexpr auto MakeLambdaMaxTable(std::integer_sequence<int, orders...>) {
    using LambdaMax = double (*)(const double*, const double*);
    return std::array<LambdaMax, sizeof...(orders)>{&LambdaMaxFrom<orders + AHP_MIN_ORDER>...};
}

constexpr auto kLambdaMaxByOrder =
    MakeLambdaMaxTable(std::make_integer_sequence<int, AHP_MAX_ORDER - AHP_MIN_ORDER + 1>{});

} // namespace

double RowQuotientLambdaMax(int n, const double* matrix, const double* weights) {
    return kLambdaMaxByOrder[static_cast<std::size_t>(n - AHP_MIN_ORDER)](matrix, weights);
}

void CAhpModel::Reset() {
    std::fill(std::begin(m_criteriaMatrix), std::end(m_criteriaMatrix), 0.0);
    std::fill(std::begin(m_criteriaWeights), std::end(m_criteriaWeights), 0.0);
    std::fill(std::begin(m_educationMatrix), std::end(m_educationMatrix), 0.0);
    std::fill(std::begin(m_educationWeights), std::end(m_educationWeights), 0.0);
    std::fill(std::begin(m_practiceMatrix), std::end(m_practiceMatrix), 0.0);
    std::fill(std::begin(m_practiceWeights), std::end(m_practiceWeights), 0.0);
    std::fill(std::begin(m_appraisalMatrix), std::end(m_appraisalMatrix), 0.0);
    std::fill(std::begin(m_appraisalWeights), std::end(m_appraisalWeights), 0.0);
}

int CAhpModel::ComputeWeights(int n, const double* matrix, double* weights, double* ratio) {
    if (ratio == nullptr)
        return AHP_BAD_MATRIX;
    AhpDetail detail;
    const int result = ComputeWeightsDetailed(n, matrix, weights, &detail);
    if (result != AHP_BAD_MATRIX)
        *ratio = detail.cr;
    return result;
}

int CAhpModel::ComputeWeightsDetailed(int n, const double* matrix, double* weights,
                                      AhpDetail* detail) {
    if (n < AHP_MIN_ORDER || n > AHP_MAX_ORDER || matrix == nullptr || weights == nullptr ||
        detail == nullptr)
        return AHP_BAD_MATRIX;
    return kComputeByOrder[static_cast<std::size_t>(n - AHP_MIN_ORDER)](matrix, weights, detail);
}
