// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What weights and advise share: one judgement matrix from the command line
// (its upper triangle, or the whole of it with --matrix); and what weights,
// evaluate and advise share: the weighting method and the table of random
// indices, chosen with --method and --ri.
#pragma once

#include "cli/Json.h"

#include "engine/AhpModel.h"
#include "engine/Weighting.h"

#include <CLI/CLI.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

// One value of a list given on the command line: a plain decimal or a
// fraction of two ("1/3"), as the pages' fields take them. Anything else is a
// CCliError that starts with `prefix`.
double ReadListValue(std::string_view prefix, std::string_view text);

// A comma-separated list of such values ("1,1/3,2"), the one way every
// command reads one; an empty item is refused as ReadListValue refuses it.
std::vector<double> ReadCommaList(std::string_view prefix, std::string_view text);

// A matrix read from the command line, row-major.
struct CliMatrix {
    int order = 0;
    std::array<double, AHP_MAX_ORDER * AHP_MAX_ORDER> cells{};
};

// The values given to `command` as one matrix: the strict upper triangle row
// by row, or with `wholeMatrix` all n x n values. A value ReadListValue
// refuses (a plain decimal or a fraction such as 1/3 is read), a positive one
// outside 0.001..1000, a stray option or a count that makes no order from 2
// to 15 is a CCliError naming `command` (0 and negative values make a bad
// matrix, a result). `app` holds what the parser could not place
// ("-Infinity" looks like an option to it).
CliMatrix ReadCliMatrix(std::string_view command, const std::vector<std::string>& values,
                        bool wholeMatrix, const CLI::App& app);

// --method and --ri as given; both empty when neither was.
struct WeightingArgs {
    std::string method;
    std::string table;

    // Whether the user chose either: only then does the output of weights
    // and evaluate name them, so that without them it stays as it was.
    bool Given() const { return !method.empty() || !table.empty(); }
};

// Registers --method and --ri on `app`.
void AddWeightingOptions(CLI::App& app, WeightingArgs& args);

// The choice made, the defaults for what was not given; an unknown name is a
// CCliError naming `command`.
WeightingOptions WeightingOf(std::string_view command, const WeightingArgs& args);

// "method: eigen, ri: saaty" for the text outputs, with a final newline.
std::string WeightingLine(const WeightingOptions& options);

// Adds {"method": "eigen", "ri": "saaty"} to a JSON object.
void NameWeighting(Json& json, const WeightingOptions& options);
