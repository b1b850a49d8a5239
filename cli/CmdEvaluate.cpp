// ostrel-cli evaluate: every node of a judgements file, and the global weights.
#include "cli/CliCore.h"
#include "cli/Json.h"
#include "cli/MatrixOptions.h"
#include "cli/NodeResult.h"
#include "grading/Evaluation.h"
#include "grading/Judgements.h"

#include "engine/NumberText.h"

#include <cmath>
#include <memory>

namespace {

struct EvaluateArgs {
    bool json = false;
    std::string file;
    WeightingArgs weighting;
};

int RunEvaluate(const EvaluateArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "evaluate");
    if (args.file.empty())
        throw CCliError("FILE is required");
    const WeightingOptions weighting = WeightingOf("evaluate", args.weighting);
    const Judgements judgements = ReadJudgementsFile(args.file, io.inFd);
    const Evaluation evaluation = Evaluate(judgements, weighting);
    const bool consistent = evaluation.AllConsistent();
    const std::array<double, kMeasureCount> global = GlobalWeights(evaluation.model);

    // No weight of judgements within the pages' bounds can leave the double
    // range, but a number that did would not be reported as a result.
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        if (!NodeIsFinite(evaluation.nodes[i]))
            throw CCliError("evaluate: " + InputName(args.file) + ": the " + kNodeKeys[i] +
                            " weights overflow");
    if (consistent)
        for (const double weight : global)
            if (!std::isfinite(weight))
                throw CCliError("evaluate: " + InputName(args.file) +
                                ": the global weights overflow");

    if (args.json) {
        Json doc = Json::object();
        doc["name"] = judgements.name.empty() ? Json(nullptr) : Json(judgements.name);
        if (args.weighting.Given())
            NameWeighting(doc, weighting);
        Json nodes = Json::object();
        for (std::size_t i = 0; i < kNodes.size(); ++i)
            nodes[kNodeKeys[i]] = NodeJson(evaluation.nodes[i]);
        doc["nodes"] = std::move(nodes);
        if (consistent) {
            Json list = Json::array();
            for (std::size_t m = 0; m < kMeasureCount; ++m)
                list.push_back({{"label", kMeasureLabels[m]}, {"weight", JsonNumber(global[m])}});
            doc["global_weights"] = std::move(list);
        } else {
            doc["global_weights"] = nullptr;
        }
        io.out = JsonLine(doc);
    } else {
        std::string out = NameHeading(judgements);
        if (args.weighting.Given())
            out += WeightingLine(weighting) + "\n";
        for (std::size_t i = 0; i < kNodes.size(); ++i) {
            out += NodeHeading(i);
            out += NodeText(evaluation.nodes[i], NodeElementLabels(kNodes[i].node));
            out += "\n";
        }
        if (consistent) {
            out += "global weights:";
            for (std::size_t m = 0; m < kMeasureCount; ++m)
                out += std::string("\n  ") + kMeasureLabels[m] + " " + FormatNumber(global[m]);
            out += "\n";
        } else {
            out += "global weights: none (not every node is consistent)\n";
        }
        io.out = std::move(out);
    }
    return consistent ? kCliSuccess : kCliNotConsistent;
}

} // namespace

CliCommand AddEvaluateCommand(CLI::App& program) {
    auto args = std::make_shared<EvaluateArgs>();
    CLI::App* app = program.add_subcommand(
        "evaluate", "The weights and consistency of every node of a judgements file.");
    app->footer("FILE is a judgements file (see the README), '-' the standard input.\n"
                "Exit status: 0 all four nodes consistent, 1 any is not, 2 a malformed or\n"
                "unreadable file.");
    app->add_flag("--json", args->json, "One JSON object instead of text.");
    AddWeightingOptions(*app, args->weighting);
    // Not required of the parser: FILE may follow "--", which RunCli hands on.
    app->add_option("FILE", args->file, "The judgements file, or '-'.")->type_name("");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunEvaluate(*args, *app, io); },
            [args](const std::string& word) {
                if (!args->file.empty())
                    return false;
                if (word.empty())
                    throw CCliError("evaluate: FILE: an empty value");
                args->file = word;
                return true;
            }};
}
