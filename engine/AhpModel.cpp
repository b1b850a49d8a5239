#include "engine/AhpModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Each entry is the double nearest to the published decimal.
const std::array<double, 16> kRandomIndex = {
    0.0,    0.0,    0.0,    0.5149, 0.8931, 1.1185, 1.2494, 1.3450,
    1.4200, 1.4616, 1.4874, 1.5156, 1.5405, 1.5583, 1.5779, 1.5894,
};

namespace {

constexpr int kMinOrder = 2;
constexpr int kMaxOrder = 15;
constexpr double kDiagonalTolerance = 0.00001;
constexpr double kReciprocalTolerance = 0.001;
constexpr double kConsistencyThreshold = 0.1;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The tests of the matrix, without writing anything. Zero, negative and
// non-finite entries are refused outright: a not-a-number entry would pass
// both tolerance tests (every comparison with it is false) and the call would
// report success with not-a-number weights. Every test is evaluated rather
// than stopping at the first failure: the result is the same (the outputs stay
// untouched whichever test fails) and the loops stay free of branches.
bool MatrixPasses(int n, const double* a) {
    bool ok = true;
    for (int i = 0; i < n * n; ++i)
        ok &= (a[i] > 0.0) & (a[i] < kInfinity);
    for (int i = 0; i < n; ++i) {
        ok &= !(std::fabs(a[i * n + i] - 1.0) > kDiagonalTolerance);
        for (int j = 0; j < n; ++j)
            ok &= !(std::fabs(a[i * n + j] * a[j * n + i] - 1.0) > kReciprocalTolerance);
    }
    return ok;
}

} // namespace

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
    if (n < kMinOrder || n > kMaxOrder || matrix == nullptr || weights == nullptr ||
        detail == nullptr)
        return AHP_BAD_MATRIX;
    const double* a = matrix;
    if (!MatrixPasses(n, a))
        return AHP_BAD_MATRIX;

    // Scratch for the largest order on the stack: a call never allocates.
    double normalised[kMaxOrder * kMaxOrder];
    double colSum[kMaxOrder];
    double rowSum[kMaxOrder];
    double w[kMaxOrder];

    // Column sums. The loops run row by row so that all columns advance
    // together; each sum still adds its terms from row 0 upwards.
    for (int k = 0; k < n; ++k)
        colSum[k] = 0.0;
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k)
            colSum[k] += a[r * n + k];
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k)
            normalised[r * n + k] = a[r * n + k] / colSum[k];

    // Row sums of the normalised matrix, column 0 first, all rows together.
    for (int k = 0; k < n; ++k)
        rowSum[k] = 0.0;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            rowSum[k] += normalised[k * n + j];

    // Divided by their own total, not by n: the total is n only within
    // rounding error.
    double total = 0.0;
    for (int k = 0; k < n; ++k)
        total += rowSum[k];
    for (int k = 0; k < n; ++k) {
        w[k] = rowSum[k] / total;
        weights[k] = w[k];
    }

    // lambda-max from the weights exactly as written out.
    double product[kMaxOrder];
    for (int k = 0; k < n; ++k)
        product[k] = 0.0;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            product[k] += a[k * n + j] * w[j];
    double quotientSum = 0.0;
    for (int k = 0; k < n; ++k)
        quotientSum += product[k] / w[k];
    const double order = static_cast<double>(n);
    const double lambdaMax = quotientSum / order;
    const double ci = (lambdaMax - order) / (order - 1.0);
    const double cr = ci / kRandomIndex[static_cast<std::size_t>(n)];

    detail->lambdaMax = lambdaMax;
    detail->ci = ci;
    detail->cr = cr;
    // An unordered ratio (order 2 with CI exactly 0) is not >= the threshold
    // and so counts as consistent.
    detail->result = cr >= kConsistencyThreshold ? AHP_INCONSISTENT : AHP_OK;
    return detail->result;
}
