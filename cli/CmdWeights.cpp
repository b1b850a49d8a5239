// ostrel-cli weights: the weights and consistency test of one matrix.
#include "cli/CliCore.h"
#include "cli/Echo.h"
#include "cli/Json.h"
#include "cli/Judgements.h"
#include "cli/NodeResult.h"

#include "engine/AhpModel.h"
#include "engine/NumberText.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct WeightsArgs {
    bool json = false;
    bool wholeMatrix = false;
    std::vector<std::string> values;
};

// The order n whose matrix takes `count` values, or nullopt.
std::optional<int> OrderFor(std::size_t count, bool wholeMatrix) {
    for (int n = AHP_MIN_ORDER; n <= AHP_MAX_ORDER; ++n) {
        const auto need = static_cast<std::size_t>(wholeMatrix ? n * n : n * (n - 1) / 2);
        if (need == count)
            return n;
    }
    return std::nullopt;
}

int RunWeights(const WeightsArgs& args, const CLI::App& app, CliIo& io) {
    std::vector<double> values;
    for (const std::string& arg : args.values) {
        const std::optional<double> value = ParseNumber(arg);
        if (!value)
            throw CCliError("weights: " + Quoted(arg) + " is not a plain decimal number");
        values.push_back(*value);
    }
    // Values such as "-Infinity" look like options to the parser.
    for (const std::string& extra : app.remaining())
        if (extra.starts_with("--"))
            throw CCliError("weights: unknown option " + Quoted(extra));
        else
            throw CCliError("weights: " + Quoted(extra) + " is not a plain decimal number");
    if (values.empty())
        throw CCliError("weights: no values given");
    const std::optional<int> order = OrderFor(values.size(), args.wholeMatrix);
    if (!order) {
        const std::string count = std::to_string(values.size());
        if (args.wholeMatrix)
            throw CCliError("weights: " + count +
                            " values do not make an n x n matrix for n from 2 to 15 "
                            "(--matrix takes n*n values)");
        throw CCliError("weights: " + count +
                        " values do not make the upper triangle of an n x n matrix for n "
                        "from 2 to 15 (it takes n(n-1)/2 values)");
    }
    const int n = *order;

    std::array<double, AHP_MAX_ORDER * AHP_MAX_ORDER> matrix{};
    if (args.wholeMatrix)
        std::copy(values.begin(), values.end(), matrix.begin());
    else
        AssembleFromUpper(n, values.data(), matrix.data());

    NodeResult node;
    node.order = n;
    node.result =
        CAhpModel::ComputeWeightsDetailed(n, matrix.data(), node.weights.data(), &node.detail);
    if (args.json)
        io.out = JsonLine(NodeJson(node));
    else
        io.out = NodeText(node, {});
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
    app->add_option("V", args->values, "The judgements.")->type_name("");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunWeights(*args, *app, io); }};
}
