// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The judgements file: the four upper triangles of one evaluation.
//
//   {"format": "ostrel-judgements", "version": 1, "name": "...",
//    "criteria": [3 values], "education": [3], "practice": [10], "appraisal": [6]}
//
// Each list is the strict upper triangle of its node's matrix, row by row;
// the lower triangle is assembled from it exactly as the comparison pages do,
// so the weights are the same bits as the pages'.
#pragma once

#include "engine/Hierarchy.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A judgements file is a few hundred bytes; anything past this is not one.
inline constexpr std::size_t kJudgementsMaxBytes = 1 << 20;

// The file's key of each node, in the order of the hierarchy (kNodes).
inline constexpr std::array<const char*, 4> kNodeKeys = {"criteria", "education", "practice",
                                                         "appraisal"};

// What a person calls the node: the goal for the criteria (its label without
// the line breaks of the page), the criterion for its measures.
std::string NodeLabel(Node node);

struct Judgements {
    std::string name;                         // empty when the file has none
    std::array<std::vector<double>, 4> upper; // per node, in kNodes order
};

// Parses one judgements document. Anything malformed is a CInputError whose
// one line names `source`, the key and, for a value, its position
// ("j.json: practice[3]: 0 is outside 0.001..1000").
Judgements ParseJudgements(std::string_view text, std::string_view source);

// Reads and parses the file at `path` ("-": `standardInput`).
Judgements ReadJudgementsFile(const std::string& path, int standardInput);

// `judgements` as a judgements file, laid out as examples/judgements.json
// is: one key a line, each value in the shortest text that reads back to the
// same double, so that ParseJudgements gives back exactly what was written.
// Every list must have its node's length.
std::string JudgementsText(const Judgements& judgements);

// The n x n row-major matrix of a strict upper triangle given row by row: 1
// on the diagonal, each judgement above it and its reciprocal below.
void AssembleFromUpper(int n, const double* upper, double* matrix);
