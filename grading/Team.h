// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A teaching team's judgements: each teacher's file, the group's judgements
// aggregated from them (the weighted geometric mean of every cell), the
// group's evaluation, how far the teachers' priorities agree at each node,
// and the members' priorities aggregated for comparison.
#pragma once

#include "grading/Evaluation.h"
#include "grading/Judgements.h"

#include "engine/Weighting.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The members' weights normalised to sum to 1; equal when `given` is empty.
// A count other than `members`, or a weight that is not a positive finite
// number, is a CInputError.
std::vector<double> TeamWeights(std::span<const double> given, std::size_t members);

// The weighted geometric mean of one cell, exp(sum w_i log v_i), held to the
// bounds of a judgement; a value every member gives is kept as it is.
// `weights` are normalised.
double CombineValues(std::span<const double> values, std::span<const double> weights);

// The group's judgements, cell by cell (AIJ). Every member must have the
// node lengths of a judgements file; `weights` normalised, one per member.
// The group's name is `name`.
Judgements CombineJudgements(std::span<const Judgements> members, std::span<const double> weights,
                             const std::string& name = {});

// The members' priority vectors of one node aggregated (AIP): the weighted
// geometric mean of each element, normalised to sum to 1.
std::vector<double> CombinePriorities(std::span<const std::vector<double>> vectors,
                                      std::span<const double> weights);

// How alike the members' priority vectors of one node are: the relative
// homogeneity exp(H_alpha - H_gamma) of their Shannon entropies (see
// docs/team.md). 1 when every member gives the same vector; at least
// 1 / min(members, elements).
double RelativeHomogeneity(std::span<const std::vector<double>> vectors,
                           std::span<const double> weights);

// The words for a consensus value, by level (ConsensusLevel), in both of
// the program's languages: the command line's English, the report's and the
// windows' Chinese.
struct ConsensusWords {
    const char* english;
    const char* chinese;
};
inline constexpr std::array<ConsensusWords, 5> kConsensusWords = {{
    {"very low", "很低"},
    {"low", "低"},
    {"moderate", "中等"},
    {"high", "高"},
    {"very high", "很高"},
}};

// The level of a consensus value, 0 (very low) to 4 (very high): below 0.5
// very low, then low up to 0.625, moderate up to 0.75, high up to 0.875,
// very high from 0.875; each interval includes its lower limit.
std::size_t ConsensusLevel(double consensus);
// Its English word ("very low" ... "very high").
const char* ConsensusWord(double consensus);

struct TeamEvaluation {
    std::vector<double> weights;            // normalised, one per member
    std::vector<Evaluation> members;        // each member's own evaluation
    Judgements combined;                    // the group's judgements (AIJ)
    Evaluation group;                       // the evaluation of `combined`
    std::array<double, 4> consensus{};      // per node, RelativeHomogeneity
    std::array<std::vector<double>, 4> aip; // per node, CombinePriorities
};

// Everything a front shows of a team. `weights` as TeamWeights takes them.
TeamEvaluation EvaluateTeam(std::span<const Judgements> members, std::span<const double> weights,
                            const WeightingOptions& weighting = {}, const std::string& name = {});

// A node's weights as a vector of its order.
std::vector<double> NodeWeights(const NodeResult& node);
