// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Comparison matrices the engine's tests share.
#pragma once

#include "engine/AhpModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testmatrices {

// Full row-major matrix from its strict upper triangle, the way the pages
// assemble it: 1 on the diagonal, reciprocals below.
inline std::vector<double> FromUpper(int n, const std::vector<double>& upper) {
    std::vector<double> a(static_cast<std::size_t>(n * n), 0.0);
    std::size_t next = 0;
    for (int i = 0; i < n; ++i) {
        a[static_cast<std::size_t>(i * n + i)] = 1.0;
        for (int j = i + 1; j < n; ++j)
            a[static_cast<std::size_t>(i * n + j)] = upper.at(next++);
    }
    ReciprocalFromUpper(n, a.data());
    return a;
}

// A reciprocal matrix of Saaty-scale preferences (1 to 9 or their
// reciprocals) drawn from a fixed pseudo-random sequence.
inline std::vector<double> SeededMatrix(int n, std::uint64_t seed) {
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    std::vector<double> a(static_cast<std::size_t>(n * n));
    for (int i = 0; i < n; ++i) {
        a[static_cast<std::size_t>(i * n + i)] = 1.0;
        for (int j = i + 1; j < n; ++j) {
            double v = static_cast<double>(next() % 9 + 1);
            if (next() % 2 != 0)
                v = 1.0 / v;
            a[static_cast<std::size_t>(i * n + j)] = v;
        }
    }
    ReciprocalFromUpper(n, a.data());
    return a;
}

} // namespace testmatrices
