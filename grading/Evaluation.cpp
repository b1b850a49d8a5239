// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Evaluation.h"

#include <cmath>

namespace {

constexpr std::size_t kNodeCount = kNodes.size();

} // namespace

bool NodeIsFinite(const NodeResult& node) {
    if (node.result == AHP_BAD_MATRIX)
        return true;
    for (int k = 0; k < node.order; ++k)
        if (!std::isfinite(node.weights[static_cast<std::size_t>(k)]))
            return false;
    return std::isfinite(node.detail.lambdaMax) && std::isfinite(node.detail.ci) &&
           std::isfinite(node.detail.cr);
}

bool Evaluation::AllConsistent() const {
    for (const NodeResult& node : nodes)
        if (node.result != AHP_OK)
            return false;
    return true;
}

Node Evaluation::FirstInconsistent() const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].result != AHP_OK)
            return kNodes[i].node;
    return Node::Criteria;
}

Evaluation Evaluate(const Judgements& judgements, const WeightingOptions& weighting) {
    Evaluation evaluation;
    for (std::size_t i = 0; i < kNodeCount; ++i) {
        const NodeArrays arrays = NodeArraysOf(evaluation.model, kNodes[i].node);
        AssembleFromUpper(arrays.order, judgements.upper[i].data(), arrays.matrix);
        NodeResult& node = evaluation.nodes[i];
        node.order = arrays.order;
        node.result = ComputeWeightsWith(weighting, arrays.order, arrays.matrix, arrays.weights,
                                         &node.detail);
        for (int k = 0; k < arrays.order; ++k)
            node.weights[static_cast<std::size_t>(k)] = arrays.weights[k];
    }
    return evaluation;
}

std::array<double, kMeasureCount> GlobalWeights(const CAhpModel& model) {
    const double* criteria = model.m_criteriaWeights;
    const double* measures[3] = {model.m_educationWeights, model.m_practiceWeights,
                                 model.m_appraisalWeights};
    std::array<double, kMeasureCount> global{};
    for (std::size_t c = 0; c < 3; ++c) {
        const NodeInfo& info = kNodes[c + 1];
        for (int k = 0; k < info.order; ++k)
            global[static_cast<std::size_t>(info.firstMeasure + k)] = criteria[c] * measures[c][k];
    }
    return global;
}
