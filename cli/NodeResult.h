// One weight computation as ostrel-cli reports it, in text and in JSON;
// weights and evaluate show every node the same way.
#pragma once

#include "cli/Json.h"

#include "engine/AhpModel.h"

#include <array>
#include <span>
#include <string>

struct NodeResult {
    int order = 0;
    int result = AHP_BAD_MATRIX;
    std::array<double, 15> weights{};
    AhpDetail detail; // meaningful unless result is AHP_BAD_MATRIX
};

// {"order", "result", "code", "status", "weights", "lambda_max", "ci", "cr"};
// the last four null for a bad matrix.
Json NodeJson(const NodeResult& node);

// "result: ...\nstatus: ...\norder: n\n" and, for a matrix that passed its
// tests, the weights, lambda_max, ci and cr lines. With `labels` (one per
// element) each weight is shown on its own line after its label.
std::string NodeText(const NodeResult& node, std::span<const char* const> labels);

// True when every number NodeJson and NodeText would show is finite.
bool NodeIsFinite(const NodeResult& node);
