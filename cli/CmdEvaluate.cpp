// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli evaluate: every node of a judgements file, and the global weights.
#include "cli/CliCore.h"
#include "cli/Json.h"
#include "cli/MatrixOptions.h"
#include "cli/NodeResult.h"
#include "cli/TeamOptions.h"
#include "grading/Echo.h"
#include "grading/Evaluation.h"
#include "grading/Judgements.h"
#include "grading/JudgementsSource.h"
#include "grading/Team.h"

#include "engine/NumberText.h"
#include "engine/ResultText.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

namespace {

struct EvaluateArgs {
    bool json = false;
    std::vector<std::string> files;
    std::string teamWeights;
    WeightingArgs weighting;
};

void CheckFinite(const Evaluation& evaluation, const std::string& file) {
    // No weight of judgements within the pages' bounds can leave the double
    // range, but a number that did would not be reported as a result.
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        if (!NodeIsFinite(evaluation.nodes[i]))
            throw CCliError("evaluate: " + file + ": the " + kNodeKeys[i] + " weights overflow");
}

std::string WeightsText(std::span<const double> weights) {
    std::string text;
    for (const double w : weights) {
        text += ' ';
        text += FormatNumber(w);
    }
    return text;
}

Json WeightsJson(std::span<const double> weights) {
    Json list = Json::array();
    for (const double w : weights)
        list.push_back(JsonNumber(w));
    return list;
}

// The largest difference between two vectors of one length.
double LargestDifference(std::span<const double> a, std::span<const double> b) {
    double largest = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        largest = std::max(largest, std::fabs(a[k] - b[k]));
    return largest;
}

// A team: each member, the group from the combined judgements, the consensus
// and the members' priorities aggregated.
int RunTeam(const EvaluateArgs& args, const WeightingOptions& weighting, bool weightsGiven,
            CliIo& io) {
    JudgementsRequest request;
    request.teamWeights = ParseTeamWeights("evaluate", args.teamWeights, weightsGiven);
    request.files = args.files;
    request.standardInput = io.inFd;
    request.weighting = weighting;
    request.command = "evaluate";
    const JudgementsSource source = ReadJudgementsSource(request);
    const std::vector<Judgements>& members = source.members;
    const TeamEvaluation& team = *source.team;
    for (std::size_t i = 0; i < members.size(); ++i)
        CheckFinite(team.members[i], InputName(args.files[i]));
    CheckFinite(team.group, "the combined judgements");
    const bool consistent = team.group.AllConsistent();

    if (args.json) {
        Json doc = Json::object();
        if (args.weighting.Given())
            NameWeighting(doc, weighting);
        Json list = Json::array();
        for (std::size_t i = 0; i < members.size(); ++i) {
            Json member = Json::object();
            member["file"] = InputName(args.files[i]);
            member["name"] = members[i].name.empty() ? Json(nullptr) : Json(members[i].name);
            member["weight"] = JsonNumber(team.weights[i]);
            Json nodes = Json::object();
            for (std::size_t n = 0; n < kNodes.size(); ++n)
                nodes[kNodeKeys[n]] = NodeJson(team.members[i].nodes[n]);
            member["nodes"] = std::move(nodes);
            list.push_back(std::move(member));
        }
        doc["members"] = std::move(list);
        Json groupNodes = Json::object();
        for (std::size_t n = 0; n < kNodes.size(); ++n)
            groupNodes[kNodeKeys[n]] = NodeJson(team.group.nodes[n]);
        doc["group"] = {{"nodes", std::move(groupNodes)}};
        Json consensus = Json::object();
        for (std::size_t n = 0; n < kNodes.size(); ++n)
            consensus[kNodeKeys[n]] = JsonNumber(team.consensus[n]);
        doc["consensus"] = std::move(consensus);
        Json aip = Json::object();
        for (std::size_t n = 0; n < kNodes.size(); ++n)
            aip[kNodeKeys[n]] = WeightsJson(team.aip[n]);
        doc["aip"] = {{"nodes", std::move(aip)}};
        io.out = JsonLine(doc);
        return consistent ? kCliSuccess : kCliNotConsistent;
    }

    std::string out = "team: " + std::to_string(members.size()) + " members\n";
    if (args.weighting.Given())
        out += WeightingLine(weighting);
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += "  " + std::to_string(i + 1) + ". " + InputName(args.files[i]) + ", weight " +
               FormatNumber(team.weights[i]);
        if (!members[i].name.empty())
            out += ", name: " + EchoText(members[i].name, members[i].name.size());
        out += '\n';
    }
    out += '\n';
    for (std::size_t n = 0; n < kNodes.size(); ++n) {
        out += NodeHeading(n);
        for (std::size_t i = 0; i < members.size(); ++i) {
            const NodeResult& node = team.members[i].nodes[n];
            out += "  member " + std::to_string(i + 1) + ":" + WeightsText(NodeWeights(node)) +
                   ", cr " + FormatNumber(node.detail.cr) + " (" + ResultName(node.result) + ")\n";
        }
        const NodeResult& group = team.group.nodes[n];
        out += "  group:" + WeightsText(NodeWeights(group)) + ", cr " +
               FormatNumber(group.detail.cr) + " (" + ResultName(group.result) + ")\n";
        out += "  consensus: " + FormatNumber(team.consensus[n]) + " (" +
               ConsensusWord(team.consensus[n]) + ")\n";
        out += "  aip:" + WeightsText(team.aip[n]) + ", largest difference from the group " +
               FormatNumber(LargestDifference(team.aip[n], NodeWeights(group))) + "\n\n";
    }
    out +=
        consistent ? "group: consistent at every node\n" : "group: not consistent at every node\n";
    io.out = std::move(out);
    return consistent ? kCliSuccess : kCliNotConsistent;
}

int RunEvaluate(const EvaluateArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "evaluate");
    if (args.files.empty())
        throw CCliError("evaluate: no judgements file given");
    for (const std::string& file : args.files)
        if (file.empty())
            throw CCliError("evaluate: FILE: an empty value");
    const WeightingOptions weighting = WeightingOf("evaluate", args.weighting);
    if (args.files.size() > 1)
        return RunTeam(args, weighting, app.count("--weights") > 0, io);
    if (app.count("--weights") > 0)
        throw CCliError("evaluate: --weights weighs the files of a team (give more than one FILE)");
    const std::string& file = args.files.front();
    JudgementsRequest request;
    request.files = {file};
    request.standardInput = io.inFd;
    request.weighting = weighting;
    const JudgementsSource source = ReadJudgementsSource(request);
    const Judgements& judgements = source.judgements;
    const Evaluation& evaluation = source.evaluation;
    const bool consistent = evaluation.AllConsistent();
    const std::array<double, kMeasureCount> global = GlobalWeights(evaluation.model);

    CheckFinite(evaluation, InputName(file));
    if (consistent)
        for (const double weight : global)
            if (!std::isfinite(weight))
                throw CCliError("evaluate: " + InputName(file) + ": the global weights overflow");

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
                "More than one FILE is a teaching team: each member's weights and CR at every\n"
                "node, the group's from the judgements combined as combine does (AIJ), the\n"
                "consensus of the members' priorities at each node (relative homogeneity from\n"
                "Shannon entropies, 1 when all agree: very low below 0.5, low, moderate, high,\n"
                "very high from 0.875) and the members' priorities aggregated (AIP, weighted\n"
                "geometric mean, normalised), which agrees with the group only under the\n"
                "geometric method.\n"
                "Exit status: 0 all four nodes consistent (for a team: the group's), 1 any is\n"
                "not, 2 a malformed or unreadable file.");
    app->add_flag("--json", args->json, "One JSON object instead of text.");
    AddWeightingOptions(*app, args->weighting);
    app->add_option("--weights", args->teamWeights,
                    "A team's weights, one per FILE, comma-separated (0.001..1000).")
        ->type_name("W1,W2,...");
    // Not required of the parser: FILE may follow "--", which RunCli hands on.
    app->add_option("FILE", args->files, "The judgements file, or '-'; several for a team.")
        ->type_name("");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunEvaluate(*args, *app, io); },
            [args](const std::string& word) {
                if (word.empty())
                    throw CCliError("evaluate: FILE: an empty value");
                args->files.push_back(word);
                return true;
            }};
}
