// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation model: the four pairwise-comparison matrices and four weight
// vectors of the fixed hierarchy, and the weight and consistency computation.
#pragma once

#ifdef __FAST_MATH__
#error "Ostrel must not be built with fast-math: results have to be bit-exact"
#endif

#include <array>

inline constexpr int AHP_OK = 0;
inline constexpr int AHP_BAD_MATRIX = -1;
inline constexpr int AHP_INCONSISTENT = -2;

// The orders a comparison matrix may have, for every caller alike.
inline constexpr int AHP_MIN_ORDER = 2;
inline constexpr int AHP_MAX_ORDER = 15;

// Random consistency index RI by matrix order 0..AHP_MAX_ORDER.
extern const std::array<double, AHP_MAX_ORDER + 1> kRandomIndex;

// A judgement is given above the diagonal; the entry that mirrors it below
// is its reciprocal. The lower entry (col, row) of the n x n row-major
// `matrix` from the upper entry (row, col): 1.0 / upper.
inline void ReciprocalFromUpper(int n, double* matrix, int row, int col) {
    matrix[col * n + row] = 1.0 / matrix[row * n + col];
}

// Every entry below the diagonal from its mirrored upper entry; the diagonal
// and the upper triangle stay as they are.
inline void ReciprocalFromUpper(int n, double* matrix) {
    for (int row = 0; row < n; ++row)
        for (int col = row + 1; col < n; ++col)
            ReciprocalFromUpper(n, matrix, row, col);
}

// Everything one computation yields, for callers that want more than the
// weights and the ratio (the command-line front).
struct AhpDetail {
    int result = AHP_BAD_MATRIX;
    double lambdaMax = 0.0;
    double ci = 0.0;
    double cr = 0.0;
};

class CAhpModel {
public:
    CAhpModel() = default;
    virtual ~CAhpModel() = default;

    // Sets all 74 elements to 0.0.
    void Reset();

    // Priority vector of the n x n row-major `matrix` into `weights` and its
    // consistency ratio into `ratio`. Returns AHP_OK, AHP_BAD_MATRIX (outputs
    // untouched) or AHP_INCONSISTENT (outputs hold the computed values).
    static int ComputeWeights(int n, const double* matrix, double* weights, double* ratio);

    // The same computation, also reporting lambda-max and CI. `detail` is
    // written only when the matrix passes its tests.
    static int ComputeWeightsDetailed(int n, const double* matrix, double* weights,
                                      AhpDetail* detail);

    double m_criteriaMatrix[9] = {};
    double m_criteriaWeights[3] = {};
    double m_educationMatrix[9] = {};
    double m_educationWeights[3] = {};
    double m_practiceMatrix[25] = {};
    double m_practiceWeights[5] = {};
    double m_appraisalMatrix[16] = {};
    double m_appraisalWeights[4] = {};
};
