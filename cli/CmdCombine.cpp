// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli combine: a teaching team's judgements files aggregated into one,
// each cell the weighted geometric mean of the members' values.
#include "cli/CliCore.h"
#include "cli/TeamOptions.h"

#include "grading/Judgements.h"
#include "grading/Output.h"
#include "grading/Team.h"

#include <memory>

namespace {

struct CombineArgs {
    std::string weights;
    std::string name;
    std::string output;
    std::vector<std::string> files;
};

int RunCombine(const CombineArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "combine");
    if (args.files.empty())
        throw CCliError("combine: no judgements files given (give two or more)");
    for (const std::string& file : args.files)
        if (file.empty())
            throw CCliError("combine: J: an empty value");
    const std::vector<double> given =
        ParseTeamWeights("combine", args.weights, app.count("--weights") > 0);
    const std::vector<Judgements> members = ReadTeamFiles("combine", args.files, io.inFd);
    std::vector<double> weights;
    try {
        weights = TeamWeights(given, members.size());
    } catch (const CInputError& e) {
        throw CCliError(std::string("combine: ") + e.what());
    }
    const std::string text = JudgementsText(CombineJudgements(members, weights, args.name));
    if (args.output.empty()) {
        io.out = text;
    } else {
        COutputFile file(args.output);
        file.Commit(WriteAll(file.Fd(), text));
    }
    return kCliSuccess;
}

} // namespace

CliCommand AddCombineCommand(CLI::App& program) {
    auto args = std::make_shared<CombineArgs>();
    CLI::App* app = program.add_subcommand(
        "combine", "A teaching team's judgements files aggregated into one judgements file.");
    app->footer(
        "Each judgement of the result is the weighted geometric mean of the members' values\n"
        "at that cell, exp(w1 log v1 + w2 log v2 + ...), held to 0.001..1000. The weights\n"
        "are normalised to sum to 1 and equal without --weights. The result is an ordinary\n"
        "judgements file (upper triangles only), which every command reads.\n"
        "J1 J2 ... are judgements files; '-' (once) is the standard input. OUT is written\n"
        "through a temporary file beside it, renamed at the end.\n"
        "Exit status: 0 written, 2 a usage error, a file that does not read or a failed\n"
        "write.");
    app->add_option("--weights", args->weights,
                    "The members' weights, one per file, comma-separated (0.001..1000).")
        ->type_name("W1,W2,...");
    app->add_option("--name", args->name, "The name of the combined judgements.")
        ->type_name("TEXT");
    app->add_option("--output", args->output, "Write to OUT instead of the standard output.")
        ->type_name("OUT");
    // Not required of the parser: J may follow "--", which RunCli hands on.
    app->add_option("J", args->files, "The members' judgements files.")->type_name("");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunCombine(*args, *app, io); },
            [args](const std::string& word) {
                if (word.empty())
                    throw CCliError("combine: J: an empty value");
                args->files.push_back(word);
                return true;
            }};
}
