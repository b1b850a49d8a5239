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

// Random consistency index RI by matrix order 0..15.
extern const std::array<double, 16> kRandomIndex;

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
