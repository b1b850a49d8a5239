// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli report: the grading core's report page of a judgements file
// and, with --scores, of a class graded in the same pass.
#include "cli/CliCore.h"
#include "cli/SheetOptions.h"
#include "cli/TeamOptions.h"
#include "cli/Version.h"

#include "grading/ClassRun.h"
#include "grading/Echo.h"
#include "grading/JudgementsSource.h"
#include "grading/Output.h"
#include "grading/Report.h"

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
    std::string jobs; // empty: every core
};

int RunReport(const ReportArgs& args, const CLI::App& app, CliIo& io) {
    // "--judgements A B" once named a team; each member takes its own
    // --judgements now.
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty() && !extras.front().starts_with('-'))
        throw CCliError("report: unexpected argument " + Quoted(extras.front()) +
                        " (a team is --judgements A --judgements B)");
    RejectExtras(app, "report");
    for (const std::string& file : args.judgements)
        if (file.empty())
            throw CCliError("report: --judgements: an empty value");
    const SheetOptions options = SheetOptionsOf("report", args.sheet);
    const unsigned jobs = JobsOf(args.jobs, "report");
    const bool teamGiven = args.judgements.size() > 1;
    if (!teamGiven && app.count("--weights") > 0)
        throw CCliError("report: --weights weighs the files of a team (give --judgements more "
                        "than once)");
    for (const std::string& file : args.judgements)
        if (file == "-" && args.scores == "-")
            throw CCliError("report: the judgements and the class cannot both come from the "
                            "standard input");
    CheckStandardInputOnce("report", args.judgements);

    JudgementsRequest request;
    request.files = args.judgements;
    request.standardInput = io.inFd;
    request.teamWeights = ParseTeamWeights("report", args.weights, app.count("--weights") > 0);
    request.command = "report";
    const JudgementsSource source = ReadJudgementsSource(request);
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        if (!NodeIsFinite(source.evaluation.nodes[i]))
            throw CCliError("report: " + InputName(args.judgements.front()) + ": the " +
                            kNodeKeys[i] + " weights overflow");
    const bool consistent = source.evaluation.AllConsistent();
    ReportInput input =
        ReportInputOf(source, std::string(kProgram) + " " + kOstrelVersion, args.date);
    input.classGiven = !args.scores.empty();
    // A class is graded only with judgements that pass: as grade, which
    // grades nothing then. Bad rows reach the error stream as they come, as
    // grade reports them.
    std::optional<CClassRun> run;
    if (!args.scores.empty() && consistent) {
        ClassRunOptions runOptions;
        runOptions.path = args.scores;
        runOptions.standardInput = io.inFd;
        runOptions.sheet = options;
        runOptions.report = true;
        runOptions.checksum = true;
        run.emplace(std::move(runOptions), source.evaluation.model);
        CBufferedOutput errors(io.errFd, &io.err);
        if (!run->CanRunParallel(jobs)) {
            run->Run([&](const CsvRow&, const RowGrade& grade, std::string_view problemLines) {
                if (!grade.Bad())
                    return;
                errors.Buffer() += problemLines;
                errors.Commit();
            });
        } else {
            run->RunParallel(
                jobs, [](const CsvRow&, const RowGrade&, PassChunk&) {},
                [&](PassChunk& chunk) {
                    for (const PassChunk::BadRow& bad : chunk.bad) {
                        AppendProblemLines(errors.Buffer(), run->Sheet(), bad.line, bad.grade,
                                           options.language);
                        errors.Commit();
                    }
                });
        }
        const std::string warning = run->Stats().scale.Warning(options.scheme, options.language);
        if (!warning.empty())
            errors.Buffer() += warning + "\n";
        errors.Flush();
        run->AddToReport(input);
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
    return run && run->Stats().bad > 0 ? kCliUsageError : kCliSuccess;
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
    AddJobsOption(*app, args->jobs);
    app->add_option("--output", args->output, "Write to OUT instead of the standard output.")
        ->type_name("OUT");
    app->add_option("--date", args->date, "A date to print on the page.")->type_name("TEXT");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunReport(*args, *app, io); }, {}};
}
