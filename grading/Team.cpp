// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Team.h"

#include "grading/InputError.h"

#include "engine/Hierarchy.h"
#include "engine/NumberText.h"

#include <algorithm>
#include <cmath>

std::vector<double> TeamWeights(std::span<const double> given, std::size_t members) {
    if (given.empty())
        return std::vector<double>(members, 1.0 / static_cast<double>(members));
    if (given.size() != members)
        throw CInputError("--weights: " + std::to_string(given.size()) + " weights for " +
                              std::to_string(members) + " judgements files",
                          InputErrorKind::WeightCount, {.index = given.size(), .limit = members});
    double sum = 0;
    for (const double w : given) {
        if (!(w > 0) || !std::isfinite(w))
            throw CInputError("--weights: " + FormatNumber(w) + " is not a positive weight",
                              InputErrorKind::BadWeight, {.value = FormatNumber(w)});
        sum += w;
    }
    std::vector<double> weights;
    weights.reserve(given.size());
    for (const double w : given)
        weights.push_back(w / sum);
    return weights;
}

double CombineValues(std::span<const double> values, std::span<const double> weights) {
    // A cell the whole team agrees on keeps its value: exp(log v) may be an
    // ulp off v, and a team of one gives back its member's file.
    if (!values.empty() &&
        std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; }))
        return values[0];
    // In double the exponent's rounding (up to 7 in magnitude) would be
    // multiplied into the result by exp, several ulps; the x87's 64-bit
    // significand keeps the result within an ulp of the exact mean.
    long double exponent = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        exponent +=
            static_cast<long double>(weights[i]) * std::log(static_cast<long double>(values[i]));
    return std::clamp(static_cast<double>(std::exp(exponent)), kJudgementMin, kJudgementMax);
}

Judgements CombineJudgements(std::span<const Judgements> members, std::span<const double> weights,
                             const std::string& name) {
    Judgements combined;
    combined.name = name;
    std::vector<double> values(members.size());
    for (std::size_t node = 0; node < combined.upper.size(); ++node) {
        const std::size_t count = members.empty() ? 0 : members[0].upper[node].size();
        for (std::size_t cell = 0; cell < count; ++cell) {
            for (std::size_t i = 0; i < members.size(); ++i)
                values[i] = members[i].upper[node][cell];
            combined.upper[node].push_back(CombineValues(values, weights));
        }
    }
    return combined;
}

std::vector<double> CombinePriorities(std::span<const std::vector<double>> vectors,
                                      std::span<const double> weights) {
    const std::size_t n = vectors.empty() ? 0 : vectors[0].size();
    std::vector<double> combined(n, 0.0);
    double sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        double exponent = 0;
        for (std::size_t i = 0; i < vectors.size(); ++i)
            exponent += weights[i] * std::log(vectors[i][k]);
        combined[k] = std::exp(exponent);
        sum += combined[k];
    }
    for (double& value : combined)
        value /= sum;
    return combined;
}

namespace {

// Shannon entropy in nats; a zero share adds nothing (p log p -> 0).
double Entropy(std::span<const double> shares) {
    double h = 0;
    for (const double p : shares)
        if (p > 0)
            h -= p * std::log(p);
    return h;
}

} // namespace

double RelativeHomogeneity(std::span<const std::vector<double>> vectors,
                           std::span<const double> weights) {
    const std::size_t n = vectors.empty() ? 0 : vectors[0].size();
    // alpha: the mean of the members' own entropies; gamma: the entropy of
    // their mean vector. Both means weigh each member by its weight.
    double alpha = 0;
    std::vector<double> mean(n, 0.0);
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        alpha += weights[i] * Entropy(vectors[i]);
        for (std::size_t k = 0; k < n; ++k)
            mean[k] += weights[i] * vectors[i][k];
    }
    const double gamma = Entropy(mean);
    // beta = gamma - alpha is never negative (the entropy is concave); a
    // rounding error past it would give a homogeneity above 1.
    return std::min(1.0, std::exp(alpha - gamma));
}

std::size_t ConsensusLevel(double consensus) {
    if (!(consensus >= 0.5))
        return 0;
    if (consensus < 0.625)
        return 1;
    if (consensus < 0.75)
        return 2;
    if (consensus < 0.875)
        return 3;
    return 4;
}

const char* ConsensusWord(double consensus) {
    return kConsensusWords[ConsensusLevel(consensus)].english;
}

std::vector<double> NodeWeights(const NodeResult& node) {
    return {node.weights.begin(), node.weights.begin() + node.order};
}

TeamEvaluation EvaluateTeam(std::span<const Judgements> members, std::span<const double> weights,
                            const WeightingOptions& weighting, const std::string& name) {
    TeamEvaluation team;
    team.weights = TeamWeights(weights, members.size());
    for (const Judgements& member : members)
        team.members.push_back(Evaluate(member, weighting));
    team.combined = CombineJudgements(members, team.weights, name);
    team.group = Evaluate(team.combined, weighting);
    for (std::size_t node = 0; node < kNodes.size(); ++node) {
        std::vector<std::vector<double>> vectors;
        for (const Evaluation& member : team.members)
            vectors.push_back(NodeWeights(member.nodes[node]));
        team.consensus[node] = RelativeHomogeneity(vectors, team.weights);
        team.aip[node] = CombinePriorities(vectors, team.weights);
    }
    return team;
}
