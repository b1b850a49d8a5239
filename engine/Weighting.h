// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The weighting method and the table of random indices, chosen by the caller.
// ComputeWeights is the column method with the seed table; the other methods
// are the ones most textbooks use, so that a user can see whether a verdict
// depends on the method.
#pragma once

#include "engine/AhpModel.h"

#include <array>
#include <optional>
#include <string_view>

enum class WeightMethod {
    Column,    // column-normalised row sums: ComputeWeights itself
    Eigen,     // the principal right eigenvector and its eigenvalue
    Geometric, // normalised geometric means of the rows
};

enum class RandomIndexTable {
    Seed,  // kRandomIndex, the table of ComputeWeights
    Saaty, // Saaty's published table
};

// Saaty's random indices by order 0..AHP_MAX_ORDER, each the double nearest to the
// published decimal; 0 below order 3.
extern const std::array<double, AHP_MAX_ORDER + 1> kSaatyRandomIndex;

const std::array<double, AHP_MAX_ORDER + 1>& RandomIndexOf(RandomIndexTable table);

struct WeightingOptions {
    WeightMethod method = WeightMethod::Column;
    RandomIndexTable table = RandomIndexTable::Seed;
};

// "column", "eigen", "geometric"; "seed", "saaty": the names the command
// line takes and its JSON output gives.
const char* MethodName(WeightMethod method);
const char* TableName(RandomIndexTable table);
std::optional<WeightMethod> ParseWeightMethod(std::string_view name);
std::optional<RandomIndexTable> ParseRandomIndexTable(std::string_view name);

// ComputeWeightsDetailed by the method and table chosen. The matrix tests,
// the result codes and what each leaves in the outputs are those of
// ComputeWeights; CI = (lambda-max - n) / (n - 1) and CR = CI / RI[n] with RI
// from the table chosen, and a CR of 0.1 or more is inconsistent.
//
// - Column: lambda-max as ComputeWeights gives it; with the seed table the
//   same bits as ComputeWeightsDetailed.
// - Eigen: the principal right eigenvector normalised to sum 1, and its
//   eigenvalue as lambda-max, both to full double precision.
// - Geometric: each row's geometric mean over their total; lambda-max from
//   them as ComputeWeights takes it from its own weights.
//
// A matrix that passes the tests but whose result is not finite in double
// precision (entries near the ends of the range) is AHP_BAD_MATRIX.
int ComputeWeightsWith(const WeightingOptions& options, int n, const double* matrix,
                       double* weights, AhpDetail* detail);

// Bounds of the principal eigenvalue of the positive n x n matrix, from the
// inverse iteration of the eigen method started at the positive vector
// `start` (a neighbouring matrix's eigenvector reaches the last bit in a step
// or two): the least and the largest of the quotients (A w)[k] / w[k] of the
// vector it ends at, between which the eigenvalue lies (Collatz-Wielandt).
// False when the matrix or the start is not positive and finite.
bool EigenvalueBounds(int n, const double* matrix, const double* start, double* low, double* high);
