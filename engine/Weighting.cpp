// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Weighting.h"

#include "engine/AhpSteps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

const std::array<double, AHP_MAX_ORDER + 1> kSaatyRandomIndex = {
    0.0, 0.0, 0.0, 0.58, 0.90, 1.12, 1.24, 1.32, 1.41, 1.45, 1.49, 1.51, 1.48, 1.56, 1.57, 1.59,
};

const std::array<double, AHP_MAX_ORDER + 1>& RandomIndexOf(RandomIndexTable table) {
    return table == RandomIndexTable::Saaty ? kSaatyRandomIndex : kRandomIndex;
}

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

struct MethodEntry {
    WeightMethod method;
    const char* name;
};
constexpr MethodEntry kMethods[] = {
    {WeightMethod::Column, "column"},
    {WeightMethod::Eigen, "eigen"},
    {WeightMethod::Geometric, "geometric"},
};

struct TableEntry {
    RandomIndexTable table;
    const char* name;
};
constexpr TableEntry kTables[] = {
    {RandomIndexTable::Seed, "seed"},
    {RandomIndexTable::Saaty, "saaty"},
};

// y = A x.
void MultiplyInto(int n, const double* a, const double* x, double* y) {
    for (int k = 0; k < n; ++k) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += a[k * n + j] * x[j];
        y[k] = sum;
    }
}

// The least and the largest of the quotients (A w)[k] / w[k].
void QuotientRange(int n, const double* a, const double* w, double* low, double* high) {
    double y[AHP_MAX_ORDER] = {};
    MultiplyInto(n, a, w, y);
    *low = y[0] / w[0];
    *high = *low;
    for (int k = 1; k < n; ++k) {
        *high = std::max(*high, y[k] / w[k]);
        *low = std::min(*low, y[k] / w[k]);
    }
}

// Solves (shift I - A) x = b by Gaussian elimination with partial pivoting.
// False when a pivot is 0 or the result is not finite: the shift is then an
// eigenvalue to the last bit.
bool SolveShifted(int n, const double* a, double shift, const double* b, double* x) {
    double m[AHP_MAX_ORDER * AHP_MAX_ORDER];
    double rhs[AHP_MAX_ORDER];
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            m[r * n + c] = (r == c ? shift : 0.0) - a[r * n + c];
        rhs[r] = b[r];
    }
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int r = k + 1; r < n; ++r)
            if (std::fabs(m[r * n + k]) > std::fabs(m[pivot * n + k]))
                pivot = r;
        if (m[pivot * n + k] == 0.0)
            return false;
        if (pivot != k) {
            for (int c = k; c < n; ++c)
                std::swap(m[k * n + c], m[pivot * n + c]);
            std::swap(rhs[k], rhs[pivot]);
        }
        for (int r = k + 1; r < n; ++r) {
            const double f = m[r * n + k] / m[k * n + k];
            for (int c = k + 1; c < n; ++c)
                m[r * n + c] -= f * m[k * n + c];
            rhs[r] -= f * rhs[k];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double sum = rhs[r];
        for (int c = r + 1; c < n; ++c)
            sum -= m[r * n + c] * x[c];
        x[r] = sum / m[r * n + r];
        if (!std::isfinite(x[r]))
            return false;
    }
    return true;
}

// The principal right eigenvector of the positive matrix A, normalised to
// sum 1, from the positive start `w` (also the result), and its eigenvalue.
//
// Power iteration converges with the ratio of the two largest eigenvalues,
// which for an inconsistent reciprocal matrix can be close to 1 (order 3
// with the cycle 9, 9, 1/9 has 0.84; with 1000 in place of 9, 0.9985). So
// this is shifted inverse iteration instead, with the shift the largest of
// the quotients (A w)[k] / w[k]: for a positive w that is an upper bound of
// the principal eigenvalue (Collatz-Wielandt), so the shifted inverse is a
// positive matrix, every iterate stays positive, and as the bound comes down
// to the eigenvalue the convergence becomes quadratic (Noda's iteration).
// A handful of solves reach the last bit.
void PrincipalEigenvector(int n, const double* a, double* w, double* lambda) {
    constexpr int kMaxSteps = 60;
    double y[AHP_MAX_ORDER] = {};
    double x[AHP_MAX_ORDER] = {};
    for (int step = 0; step < kMaxSteps; ++step) {
        double low = 0.0;
        double high = 0.0;
        QuotientRange(n, a, w, &low, &high);
        // Every quotient the same: w is an eigenvector as far as double
        // precision can tell.
        if (!(high - low > kEpsilon * high))
            break;
        if (!SolveShifted(n, a, high, w, x))
            break;
        double total = 0.0;
        for (int k = 0; k < n; ++k)
            total += x[k];
        // Once the shift is the eigenvalue to rounding, the solve may come
        // back with entries of both signs; the last iterate is then as good
        // as it gets.
        bool positive = true;
        for (int k = 0; k < n; ++k)
            positive = positive && x[k] / total > 0.0;
        if (!positive)
            break;
        double change = 0.0;
        for (int k = 0; k < n; ++k) {
            const double next = x[k] / total;
            change = std::max(change, std::fabs(next - w[k]) / next);
            w[k] = next;
        }
        if (!(change > 4.0 * kEpsilon))
            break;
    }
    // sum(A w) / sum(w): for an eigenvector every row gives the same
    // quotient, and this one weighs them by w, which rounding favours least.
    MultiplyInto(n, a, w, y);
    double ySum = 0.0;
    double wSum = 0.0;
    for (int k = 0; k < n; ++k) {
        ySum += y[k];
        wSum += w[k];
    }
    *lambda = ySum / wSum;
}

// Each row's geometric mean over their total. Taken through logarithms: the
// product of a row overflows for entries near the ends of the range, its
// logarithm does not.
void GeometricMeans(int n, const double* a, double* w) {
    double total = 0.0;
    for (int k = 0; k < n; ++k) {
        double logSum = 0.0;
        for (int j = 0; j < n; ++j)
            logSum += std::log(a[k * n + j]);
        w[k] = std::exp(logSum / static_cast<double>(n));
        total += w[k];
    }
    for (int k = 0; k < n; ++k)
        w[k] = w[k] / total;
}

} // namespace

const char* MethodName(WeightMethod method) {
    for (const MethodEntry& e : kMethods)
        if (e.method == method)
            return e.name;
    return nullptr;
}

const char* TableName(RandomIndexTable table) {
    for (const TableEntry& e : kTables)
        if (e.table == table)
            return e.name;
    return nullptr;
}

std::optional<WeightMethod> ParseWeightMethod(std::string_view name) {
    for (const MethodEntry& e : kMethods)
        if (name == e.name)
            return e.method;
    return std::nullopt;
}

std::optional<RandomIndexTable> ParseRandomIndexTable(std::string_view name) {
    for (const TableEntry& e : kTables)
        if (name == e.name)
            return e.table;
    return std::nullopt;
}

bool EigenvalueBounds(int n, const double* matrix, const double* start, double* low, double* high) {
    if (n < 1 || n > AHP_MAX_ORDER)
        return false;
    double w[AHP_MAX_ORDER];
    for (int k = 0; k < n; ++k) {
        if (!(start[k] > 0.0) || !std::isfinite(start[k]))
            return false;
        w[k] = start[k];
    }
    for (int k = 0; k < n * n; ++k)
        if (!(matrix[k] > 0.0) || !std::isfinite(matrix[k]))
            return false;
    double lambda = 0.0;
    PrincipalEigenvector(n, matrix, w, &lambda);
    double lo = 0.0;
    double hi = 0.0;
    QuotientRange(n, matrix, w, &lo, &hi);
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo > 0.0))
        return false;
    *low = lo;
    *high = hi;
    return true;
}

int ComputeWeightsWith(const WeightingOptions& options, int n, const double* matrix,
                       double* weights, AhpDetail* detail) {
    if (options.method == WeightMethod::Column && options.table == RandomIndexTable::Seed)
        return CAhpModel::ComputeWeightsDetailed(n, matrix, weights, detail);
    if (weights == nullptr || detail == nullptr)
        return AHP_BAD_MATRIX;

    // The matrix tests are those of ComputeWeights, and so is the refusal
    // of a matrix whose column sums overflow; its weights start the
    // eigenvector.
    double w[AHP_MAX_ORDER];
    AhpDetail column;
    if (CAhpModel::ComputeWeightsDetailed(n, matrix, w, &column) == AHP_BAD_MATRIX)
        return AHP_BAD_MATRIX;

    double lambdaMax = column.lambdaMax;
    switch (options.method) {
    case WeightMethod::Column:
        break;
    case WeightMethod::Eigen:
        PrincipalEigenvector(n, matrix, w, &lambdaMax);
        break;
    case WeightMethod::Geometric:
        GeometricMeans(n, matrix, w);
        lambdaMax = RowQuotientLambdaMax(n, matrix, w);
        break;
    }

    // Entries near the ends of the range can overflow a product or a sum
    // that the column method never forms.
    bool finite = std::isfinite(lambdaMax);
    for (int k = 0; k < n; ++k)
        finite = finite && std::isfinite(w[k]) && w[k] > 0.0;
    if (!finite)
        return AHP_BAD_MATRIX;

    std::copy(w, w + n, weights);
    return ConsistencyOf(n, lambdaMax, RandomIndexOf(options.table)[static_cast<std::size_t>(n)],
                         detail);
}
