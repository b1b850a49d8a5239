// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli weights: the weights and consistency test of one matrix.
#include "cli/CliCore.h"
#include "cli/Json.h"
#include "cli/MatrixOptions.h"
#include "cli/NodeResult.h"

#include "engine/AhpModel.h"
#include "engine/Weighting.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct WeightsArgs {
    bool json = false;
    bool wholeMatrix = false;
    std::vector<std::string> values;
    WeightingArgs weighting;
};

int RunWeights(const WeightsArgs& args, const CLI::App& app, CliIo& io) {
    const CliMatrix matrix = ReadCliMatrix("weights", args.values, args.wholeMatrix, app);
    const WeightingOptions weighting = WeightingOf("weights", args.weighting);

    NodeResult node;
    node.order = matrix.order;
    node.result = ComputeWeightsWith(weighting, matrix.order, matrix.cells.data(),
                                     node.weights.data(), &node.detail);
    if (args.json) {
        Json json = NodeJson(node);
        if (args.weighting.Given())
            NameWeighting(json, weighting);
        io.out = JsonLine(json);
    } else {
        io.out = args.weighting.Given() ? WeightingLine(weighting) : std::string();
        io.out += NodeText(node, {});
    }
    return node.result == AHP_OK ? kCliSuccess : kCliNotConsistent;
}

} // namespace

CliCommand AddWeightsCommand(CLI::App& program) {
    auto args = std::make_shared<WeightsArgs>();
    CLI::App* app = program.add_subcommand(
        "weights", "The priority weights and consistency test of one judgement matrix.");
    app->footer("V... is the strict upper triangle of an n x n judgement matrix, row by row\n"
                "(n(n-1)/2 values, n from 2 to 15); the diagonal is 1 and the lower triangle\n"
                "holds the reciprocals. With --matrix, V... is the whole matrix, n*n values row\n"
                "by row.\n"
                "Exit status: 0 consistent, 1 inconsistent or bad matrix, 2 usage error.");
    app->add_flag("--json", args->json, "One JSON object instead of text.");
    app->add_flag("--matrix", args->wholeMatrix, "V... is the whole n x n matrix.");
    AddWeightingOptions(*app, args->weighting);
    app->add_option("V", args->values, "The judgements.")->type_name("");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunWeights(*args, *app, io); },
            [args](const std::string& word) {
                args->values.push_back(word);
                return true;
            }};
}
