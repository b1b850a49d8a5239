// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli advise: for a matrix that fails the consistency test, which
// judgement to change and to what, and a path of such changes to a
// consistent matrix.
#include "cli/CliCore.h"
#include "cli/Json.h"
#include "cli/MatrixOptions.h"
#include "cli/NodeResult.h"
#include "grading/Echo.h"
#include "grading/Evaluation.h"
#include "grading/Judgements.h"

#include "engine/Advice.h"
#include "engine/NumberText.h"
#include "engine/ResultText.h"

#include <charconv>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kDefaultTop = 3;

struct AdviseArgs {
    bool json = false;
    bool wholeMatrix = false;
    std::string scale;
    std::string top;
    std::string judgements;
    std::vector<std::string> values;
    WeightingArgs weighting;
};

// One matrix advised: the node it belongs to (with its labels) or none.
struct AdvisedMatrix {
    const char* key = nullptr; // the judgements file's key; nullptr for a bare matrix
    std::span<const char* const> labels;
    Advice advice;
};

AdviceScale ScaleOf(const std::string& name) {
    if (name.empty() || name == "saaty")
        return AdviceScale::Saaty;
    if (name == "free")
        return AdviceScale::Free;
    throw CCliError("advise: --scale: " + Quoted(name) + " is not saaty or free");
}

std::size_t TopOf(const std::string& text) {
    if (text.empty())
        return kDefaultTop;
    std::size_t top = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, top);
    if (error != std::errc() || ptr != end)
        throw CCliError("advise: --top: " + Quoted(text) + " is not a whole number from 0 up");
    return top;
}

// "2 -> 1/2: cr 0.0123..." after the cell's name.
std::string ChangeText(const AdvisedMatrix& matrix, const CellChange& change) {
    std::string text = CellName(matrix.labels, change.row, change.col);
    text += ' ';
    text += JudgementText(change.from);
    text += " -> ";
    text += JudgementText(change.to);
    text += ": cr ";
    text += FormatNumber(change.crAfter);
    return text;
}

std::string AdviceText(const AdvisedMatrix& matrix, std::size_t top) {
    const Advice& advice = matrix.advice;
    std::string out;
    if (advice.result == AHP_OK) {
        out += "already consistent: cr ";
        out += FormatNumber(advice.cr);
        out += " is below 0.1, nothing to change\n";
        return out;
    }
    out += "cr: ";
    out += FormatNumber(advice.cr);
    out += ", not below 0.1 (";
    out += ResultStatusText(advice.result);
    out += ")\n";

    const std::size_t shown = std::min(top, advice.changes.size());
    out += "best single changes (";
    out += std::to_string(shown);
    out += " of ";
    out += std::to_string(advice.changes.size());
    out += "):\n";
    for (std::size_t k = 0; k < shown; ++k) {
        out += "  ";
        out += ChangeText(matrix, advice.changes[k]);
        out += '\n';
    }

    out += "path:\n";
    for (std::size_t k = 0; k < advice.path.size(); ++k) {
        out += "  ";
        out += std::to_string(k + 1);
        out += ". ";
        out += ChangeText(matrix, advice.path[k]);
        out += '\n';
    }
    const std::string steps = std::to_string(advice.path.size());
    if (advice.reaches) {
        out += "consistent after ";
        out += steps;
        out += advice.path.size() == 1 ? " change\n" : " changes\n";
    } else {
        // The path ends where no cell is left to change, or where no change
        // of a cell left passes the matrix tests.
        out += "no path found: changing each judgement at most once, the best change at each "
               "step leaves cr at ";
        out += FormatNumber(advice.path.empty() ? advice.cr : advice.path.back().crAfter);
        out += " after ";
        out += steps;
        out += advice.path.size() == 1 ? " change, not below 0.1\n" : " changes, not below 0.1\n";
    }
    return out;
}

Json ChangeJson(const AdvisedMatrix& matrix, const CellChange& change) {
    Json json = Json::object();
    json["cell"] = Json::array({change.row + 1, change.col + 1});
    if (matrix.labels.empty())
        json["labels"] = nullptr;
    else
        json["labels"] = Json::array({matrix.labels[static_cast<std::size_t>(change.row)],
                                      matrix.labels[static_cast<std::size_t>(change.col)]});
    json["from"] = JsonNumber(change.from);
    json["to"] = JsonNumber(change.to);
    json["cr_after"] = JsonNumber(change.crAfter);
    return json;
}

Json AdviceJson(const AdvisedMatrix& matrix, std::size_t top) {
    const Advice& advice = matrix.advice;
    Json json = Json::object();
    json["result"] = ResultName(advice.result);
    json["status"] = ResultStatusText(advice.result);
    json["cr"] = JsonNumber(advice.cr);
    Json changes = Json::array();
    for (std::size_t k = 0; k < std::min(top, advice.changes.size()); ++k)
        changes.push_back(ChangeJson(matrix, advice.changes[k]));
    json["changes"] = std::move(changes);
    Json path = Json::array();
    for (const CellChange& step : advice.path)
        path.push_back(ChangeJson(matrix, step));
    json["path"] = std::move(path);
    json["reaches"] = advice.reaches;
    return json;
}

// A matrix the engine cannot evaluate has no ratio to lower: the input is
// wrong, not inconsistent.
void RequireValid(const AdvisedMatrix& matrix) {
    if (matrix.advice.result != AHP_BAD_MATRIX)
        return;
    std::string message = "advise: ";
    if (matrix.key != nullptr) {
        message += matrix.key;
        message += ": ";
    }
    message += "not a valid judgement matrix (";
    message += ResultStatusText(AHP_BAD_MATRIX);
    message += ")";
    throw CCliError(message);
}

int RunAdvise(const AdviseArgs& args, const CLI::App& app, CliIo& io) {
    const bool fromFile = !args.judgements.empty();
    if (fromFile) {
        RejectExtras(app, "advise");
        if (!args.values.empty())
            throw CCliError("advise: " + Quoted(args.values.front()) +
                            ": give either V... or --judgements, not both");
        if (args.wholeMatrix)
            throw CCliError("advise: --matrix is for V..., not for --judgements");
    }
    AdviceOptions options;
    options.weighting = WeightingOf("advise", args.weighting);
    options.scale = ScaleOf(args.scale);
    const std::size_t top = TopOf(args.top);

    std::vector<AdvisedMatrix> matrices;
    Judgements judgements;
    if (fromFile) {
        judgements = ReadJudgementsFile(args.judgements, io.inFd);
        for (std::size_t i = 0; i < kNodes.size(); ++i) {
            const NodeInfo& info = kNodes[i];
            CliMatrix matrix;
            matrix.order = info.order;
            AssembleFromUpper(info.order, judgements.upper[i].data(), matrix.cells.data());
            AdvisedMatrix& advised = matrices.emplace_back();
            advised.key = kNodeKeys[i];
            advised.labels = NodeElementLabels(info.node);
            AdviseMatrix(matrix.order, matrix.cells.data(), options, &advised.advice);
        }
    } else {
        const CliMatrix matrix = ReadCliMatrix("advise", args.values, args.wholeMatrix, app);
        AdvisedMatrix& advised = matrices.emplace_back();
        AdviseMatrix(matrix.order, matrix.cells.data(), options, &advised.advice);
    }
    bool consistent = true;
    for (const AdvisedMatrix& matrix : matrices) {
        RequireValid(matrix);
        consistent = consistent && matrix.advice.result == AHP_OK;
    }

    if (args.json) {
        Json doc = Json::object();
        if (fromFile)
            doc["name"] = judgements.name.empty() ? Json(nullptr) : Json(judgements.name);
        NameWeighting(doc, options.weighting);
        doc["scale"] = options.scale == AdviceScale::Saaty ? "saaty" : "free";
        if (fromFile) {
            Json nodes = Json::object();
            for (const AdvisedMatrix& matrix : matrices)
                nodes[matrix.key] = AdviceJson(matrix, top);
            doc["nodes"] = std::move(nodes);
        } else {
            doc.update(AdviceJson(matrices.front(), top));
        }
        io.out = JsonLine(doc);
    } else {
        std::string out = NameHeading(judgements);
        if (args.weighting.Given())
            out += WeightingLine(options.weighting) + "\n";
        for (std::size_t k = 0; k < matrices.size(); ++k) {
            const AdvisedMatrix& matrix = matrices[k];
            if (fromFile) {
                if (k > 0)
                    out += '\n';
                out += NodeHeading(k);
            }
            out += AdviceText(matrix, top);
        }
        io.out = std::move(out);
    }
    return consistent ? kCliSuccess : kCliNotConsistent;
}

} // namespace

CliCommand AddAdviseCommand(CLI::App& program) {
    auto args = std::make_shared<AdviseArgs>();
    CLI::App* app = program.add_subcommand(
        "advise", "Which judgement to change, and to what, when a matrix is not consistent.");
    app->footer("V... is a matrix as weights takes it (the upper triangle, or with --matrix the\n"
                "whole matrix); --judgements advises every node of a judgements file ('-' the\n"
                "standard input). For each inconsistent matrix: the best K single changes (cell,\n"
                "current value, suggested value, CR after), and a path of changes, each cell at\n"
                "most once, to CR < 0.1. Ties go to the smaller change, then to the cell first\n"
                "in row order.\n"
                "Exit status: 0 every matrix consistent, 1 advice printed, 2 a usage or input\n"
                "error (a matrix that is not a valid judgement matrix among them).");
    app->add_flag("--json", args->json, "One JSON object instead of text.");
    app->add_option("--scale", args->scale, "Values suggested: saaty (the default) or free.")
        ->type_name("S");
    app->add_option("--top", args->top, "How many single changes to print (default 3).")
        ->type_name("K");
    app->add_flag("--matrix", args->wholeMatrix, "V... is the whole n x n matrix.");
    app->add_option("--judgements", args->judgements, "A judgements file, or '-'.")
        ->type_name("FILE");
    AddWeightingOptions(*app, args->weighting);
    app->add_option("V", args->values, "The judgements.")->type_name("");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunAdvise(*args, *app, io); },
            [args](const std::string& word) {
                args->values.push_back(word);
                return true;
            }};
}
