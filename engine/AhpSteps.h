// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Steps of the weight computation that every weighting method shares, so
// that the others give lambda-max, CI, CR and the verdict exactly as
// ComputeWeights does. For the engine's own sources.
#pragma once

#include "engine/AhpModel.h"

// lambda-max of `weights` for the n x n row-major `matrix` (AHP_MIN_ORDER <= n <= AHP_MAX_ORDER):
// the mean over the rows of (A w)[k] / w[k], each sum from column 0 upwards.
double RowQuotientLambdaMax(int n, const double* matrix, const double* weights);

// CI and CR from lambda-max with the random index given, and the verdict
// against the threshold of 0.1, into `detail`; returns the verdict. Order 2
// is consistent with a ratio of 0, whatever the index.
int ConsistencyOf(int n, double lambdaMax, double randomIndex, AhpDetail* detail);
