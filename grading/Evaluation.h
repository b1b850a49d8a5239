// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The weights of a whole evaluation, computed once from its judgements: what
// both fronts grade a class with and show of each node.
#pragma once

#include "grading/Judgements.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"
#include "engine/Weighting.h"

#include <array>

// One node's weight computation.
struct NodeResult {
    int order = 0;
    int result = AHP_BAD_MATRIX;
    std::array<double, 15> weights{};
    AhpDetail detail; // meaningful unless result is AHP_BAD_MATRIX
};

// True when every number of the node's result (weights, lambda_max, ci, cr)
// is finite; a bad matrix has none and is finite.
bool NodeIsFinite(const NodeResult& node);

// The weights of every node, computed once, by the method and table chosen
// (by default those of the pages).
struct Evaluation {
    CAhpModel model; // matrices and weight vectors, as the pages leave them
    std::array<NodeResult, 4> nodes;

    bool AllConsistent() const;
    // The first node that is not AHP_OK; only when !AllConsistent().
    Node FirstInconsistent() const;
};

Evaluation Evaluate(const Judgements& judgements, const WeightingOptions& weighting = {});

// The twelve global weights, criterion weight x measure weight, in measure
// order.
std::array<double, kMeasureCount> GlobalWeights(const CAhpModel& model);
