// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli report: the grading core's report page of a judgements file
// and, with --scores, of a class graded in the same pass.
#include "cli/CliCore.h"
#include "cli/SheetOptions.h"
#include "cli/TeamOptions.h"
#include "cli/Version.h"

#include "grading/ClassReport.h"
#include "grading/ClassStats.h"
#include "grading/Echo.h"
#include "grading/Evaluation.h"
#include "grading/Grader.h"
#include "grading/Judgements.h"
#include "grading/Output.h"
#include "grading/Report.h"
#include "grading/Sha256.h"
#include "grading/Stability.h"
#include "grading/StudentColumns.h"
#include "grading/Team.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

struct ReportArgs {
    std::vector<std::string> judgements; // more than one: a team
    std::string weights;
    std::string scores; // empty: no class
    std::string output;
    std::string date; // empty: no date on the page
    SheetArgs sheet;
};

// The class graded once: its statistics, each student's stability and the
// checksum of every byte read. Bad rows reach the error stream as they come,
// as grade reports them.
ClassStats ReadClass(const std::string& path, const SheetOptions& options, const CAhpModel& model,
                     CliIo& io, std::string& sha256, StabilityStats& stability) {
    CSha256 sha;
    CClassPass pass(path, io.inFd, options, model,
                    [&sha](std::string_view block) { sha.Add(block); });
    CClassReportGatherer gatherer(pass.Grader().Header(), model);
    CBufferedOutput errors(io.errFd, &io.err);
    std::string lines;
    pass.Run([&](const CsvRow& row, const RowGrade& grade) {
        if (!grade.Bad()) {
            gatherer.Add(row, grade);
            return;
        }
        lines.clear();
        AppendProblemLines(lines, pass.Sheet(), row, grade);
        errors.Buffer() += lines;
        errors.Commit();
        gatherer.Add(row, grade, lines);
    });
    gatherer.Finish();
    const std::string warning = gatherer.Stats().scale.Warning(options.scheme);
    if (!warning.empty())
        errors.Buffer() += warning + "\n";
    errors.Flush();
    // The reader has seen the end of the input: the checksum is the whole
    // file's.
    sha256 = sha.Hex();
    stability = std::move(gatherer.Stability());
    return std::move(gatherer.Stats());
}

int RunReport(const ReportArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "report");
    for (const std::string& file : args.judgements)
        if (file.empty())
            throw CCliError("report: --judgements: an empty value");
    const SheetOptions options = SheetOptionsOf("report", args.sheet);
    const bool teamGiven = args.judgements.size() > 1;
    if (!teamGiven && app.count("--weights") > 0)
        throw CCliError("report: --weights weighs the files of a team (give --judgements more "
                        "than once)");
    for (const std::string& file : args.judgements)
        if (file == "-" && args.scores == "-")
            throw CCliError("report: the judgements and the class cannot both come from the "
                            "standard input");
    if (std::count(args.judgements.begin(), args.judgements.end(), "-") > 1)
        throw CCliError("report: the standard input ('-') can hold only one of the judgements "
                        "files");
    const std::vector<double> given =
        ParseTeamWeights("report", args.weights, app.count("--weights") > 0);

    ReportInput input;
    input.program = std::string(kProgram) + " " + kOstrelVersion;
    input.date = args.date;
    input.classGiven = !args.scores.empty();
    std::vector<Judgements> members;
    for (const std::string& file : args.judgements) {
        const std::string text = ReadWholeInput(file, io.inFd, kJudgementsMaxBytes);
        members.push_back(ParseJudgements(text, InputName(file)));
        CSha256 sha;
        sha.Add(text);
        input.sources.push_back({"判断文件", file == "-" ? "标准输入" : file, sha.Hex()});
    }
    std::optional<TeamEvaluation> team;
    Evaluation single;
    if (teamGiven) {
        try {
            team.emplace(EvaluateTeam(members, given, {}, members.front().name));
        } catch (const CInputError& e) {
            throw CCliError(std::string("report: ") + e.what());
        }
        for (std::size_t i = 0; i < members.size(); ++i)
            input.teamFiles.push_back(args.judgements[i] == "-" ? "标准输入" : args.judgements[i]);
        input.team = &*team;
    } else {
        single = Evaluate(members.front());
    }
    const Judgements& judgements = team ? team->combined : members.front();
    const Evaluation& evaluation = team ? team->group : single;
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        if (!NodeIsFinite(evaluation.nodes[i]))
            throw CCliError("report: " + InputName(args.judgements.front()) + ": the " +
                            kNodeKeys[i] + " weights overflow");
    const bool consistent = evaluation.AllConsistent();
    input.judgements = &judgements;
    input.evaluation = &evaluation;
    // A class is graded only with judgements that pass: as grade, which
    // grades nothing then.
    std::optional<ClassStats> stats;
    StabilityStats stability;
    if (!args.scores.empty() && consistent) {
        std::string sha256;
        stats.emplace(ReadClass(args.scores, options, evaluation.model, io, sha256, stability));
        input.sources.push_back({"成绩表", args.scores == "-" ? "标准输入" : args.scores, sha256});
        input.stats = &*stats;
        input.stability = &stability;
        input.scheme = options.scheme;
        input.fullMarks = options.fullMarks;
    }
    std::string page = BuildReportPage(input);

    if (args.output.empty()) {
        io.out = std::move(page);
    } else {
        COutputFile file(args.output);
        file.Commit(WriteAll(file.Fd(), page));
    }
    if (!consistent)
        return kCliNotConsistent;
    return stats && stats->bad > 0 ? kCliUsageError : kCliSuccess;
}

} // namespace

CliCommand AddReportCommand(CLI::App& program) {
    auto args = std::make_shared<ReportArgs>();
    CLI::App* app = program.add_subcommand(
        "report", "One self-contained HTML page of the evaluation, and of a class with --scores.");
    app->footer(
        "The page holds the hierarchy with its weights, the four judgement matrices with\n"
        "their consistency test (and what to change in one that fails), the global weights\n"
        "and, with --scores, the class's grades: counts, bands, a histogram of the totals,\n"
        "mean, median, minimum, maximum, each measure's mean and the rows with errors,\n"
        "and 成绩稳定性: how many students change band if a criterion weight moves by\n"
        "0.01, 0.02 or 0.05, the borderline students (margin under 0.05, the closest 200)\n"
        "and a chart of the margins (see stability). --judgements given more than once is\n"
        "a teaching team: a team section (members, weights, each one's CR per node, the\n"
        "consensus per node) and the group's combined judgements (see combine) for the rest.\n"
        "It names the version and the SHA-256 of each input and no clock time unless\n"
        "--date is given, so the same inputs give the same bytes. OUT is written through a\n"
        "temporary file beside it, renamed at the end.\n" +
        std::string(kSheetFormatsHelp) +
        "Exit status: 0 written, 1 judgements not consistent (written, class not graded),\n"
        "2 a usage error, a bad row in the class (written, rows listed) or a failed write.");
    app->add_option("--judgements", args->judgements,
                    "The judgements file (see evaluate), or '-'; again for each member of a team.")
        ->type_name("FILE")
        ->required();
    app->add_option("--weights", args->weights,
                    "A team's weights, one per --judgements, comma-separated (0.001..1000).")
        ->type_name("W1,W2,...");
    app->add_option("--scores", args->scores, "The class's score sheet, as grade reads it, or '-'.")
        ->type_name("SHEET");
    AddSheetOptions(*app, args->sheet, false);
    app->add_option("--output", args->output, "Write to OUT instead of the standard output.")
        ->type_name("OUT");
    app->add_option("--date", args->date, "A date to print on the page.")->type_name("TEXT");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunReport(*args, *app, io); }, {}};
}
