// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The weight computation on any order and any entries. The first byte picks
// how the rest becomes a matrix:
//   0: any order from -2 to 17, every entry raw bytes (mostly refused);
//   1: order 2 to 15, the upper triangle raw bytes, 1 on the diagonal and
//      reciprocals below, as the pages and ostrel-cli assemble it;
//   2: the same with every upper entry inside the pages' range 0.001..1000.
// A refused matrix must leave both outputs alone; an accepted one must give
// finite weights that sum to 1 within rounding, written for its order only.
#include "engine/AhpModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // Zeros once the input runs out.
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    double Raw() {
        std::uint8_t b[8];
        for (std::uint8_t& x : b)
            x = Byte();
        double v;
        std::memcpy(&v, b, sizeof v);
        return v;
    }
    double InPageRange() {
        const unsigned u = static_cast<unsigned>(Byte()) << 8 | Byte();
        return 0.001 + (1000.0 - 0.001) * (static_cast<double>(u) / 65535.0);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

constexpr int kSlots = 18; // the largest order tried, and one to see overruns
constexpr double kWeightSentinel = -12345.0;
constexpr double kRatioSentinel = 98765.0;

[[noreturn]] void Fault(const char* what) {
    std::fputs("ComputeWeightsFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const int mode = in.Byte() % 3;
    int n = 0;
    double a[kSlots * kSlots] = {};
    if (mode == 0) {
        n = static_cast<int>(in.Byte() % 20) - 2;
        for (double& x : a)
            x = in.Raw();
    } else {
        n = 2 + in.Byte() % 14;
        for (int i = 0; i < n; ++i) {
            a[i * n + i] = 1.0;
            for (int j = i + 1; j < n; ++j)
                a[i * n + j] = mode == 1 ? in.Raw() : in.InPageRange();
        }
        ReciprocalFromUpper(n, a);
    }
    double copy[kSlots * kSlots];
    std::memcpy(copy, a, sizeof a);

    double weights[kSlots];
    for (double& w : weights)
        w = kWeightSentinel;
    double ratio = kRatioSentinel;
    const int result = CAhpModel::ComputeWeights(n, a, weights, &ratio);

    if (std::memcmp(copy, a, sizeof a) != 0)
        Fault("wrote to the matrix");
    if (result != AHP_OK && result != AHP_BAD_MATRIX && result != AHP_INCONSISTENT)
        Fault("returned an unknown result");
    if (mode == 2 && result == AHP_BAD_MATRIX)
        Fault("refused a reciprocal matrix of in-range entries");
    const int written = result == AHP_BAD_MATRIX ? 0 : n;
    for (int k = written; k < kSlots; ++k)
        if (!SameBits(weights[k], kWeightSentinel))
            Fault("touched a weight it must not write");
    if (result == AHP_BAD_MATRIX) {
        if (!SameBits(ratio, kRatioSentinel))
            Fault("touched the ratio of a refused matrix");
        return 0;
    }
    if (n < 2 || n > 15)
        Fault("accepted an order outside 2 to 15");

    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        if (!std::isfinite(weights[k]) || weights[k] < 0.0)
            Fault("gave a weight that is not a finite non-negative number");
        sum += weights[k];
    }
    // Each weight is s[k] / t rounded once, and the sum adds n roundings.
    if (std::fabs(sum - 1.0) > 4.0 * n * 0x1p-52)
        Fault("weights do not sum to 1");

    // The detailed form is the same computation.
    double weights2[kSlots];
    AhpDetail detail;
    if (CAhpModel::ComputeWeightsDetailed(n, a, weights2, &detail) != result)
        Fault("detailed form gave another result");
    if (std::memcmp(weights, weights2, sizeof(double) * static_cast<std::size_t>(n)) != 0 ||
        !SameBits(detail.cr, ratio))
        Fault("detailed form gave other numbers");
    return 0;
}
