// ostrel-cli report: the grading core's report page of a judgements file
// and, with --scores, of a class graded in the same pass.
#include "cli/CliCore.h"
#include "cli/Version.h"

#include "grading/ClassStats.h"
#include "grading/Echo.h"
#include "grading/Evaluation.h"
#include "grading/Grader.h"
#include "grading/Judgements.h"
#include "grading/Output.h"
#include "grading/Report.h"
#include "grading/Sha256.h"

#include <memory>
#include <optional>
#include <string>

namespace {

struct ReportArgs {
    std::string judgements;
    std::string scores; // empty: no class
    std::string output;
    std::string date; // empty: no date on the page
};

// The class graded once: its statistics and the checksum of every byte read.
// Bad rows reach the error stream as they come, as grade reports them.
ClassStats ReadClass(const std::string& path, const CAhpModel& model, CliIo& io,
                     std::string& sha256) {
    ClassStats stats;
    CInputFd input(path, io.inFd);
    CSha256 sha;
    CClassPass pass(input.Fd(), InputName(path), model,
                    [&sha](std::string_view block) { sha.Add(block); });
    CBufferedOutput errors(io.errFd, &io.err);
    std::string lines;
    pass.Run([&](const CsvRow& row, const RowGrade& grade) {
        if (grade.graded) {
            stats.Add(grade);
            return;
        }
        lines.clear();
        AppendProblemLines(lines, pass.Source(), row, grade);
        errors.Buffer() += lines;
        errors.Commit();
        stats.Add(grade, lines);
    });
    errors.Flush();
    // The reader has seen the end of the input: the checksum is the whole
    // file's.
    sha256 = sha.Hex();
    return stats;
}

int RunReport(const ReportArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "report");
    if (args.judgements == "-" && args.scores == "-")
        throw CCliError("report: the judgements and the class cannot both come from the standard "
                        "input");
    const std::string judgementsText =
        ReadWholeInput(args.judgements, io.inFd, kJudgementsMaxBytes);
    const Judgements judgements = ParseJudgements(judgementsText, InputName(args.judgements));
    const Evaluation evaluation = Evaluate(judgements);
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        if (!NodeIsFinite(evaluation.nodes[i]))
            throw CCliError("report: " + InputName(args.judgements) + ": the " + kNodeKeys[i] +
                            " weights overflow");
    const bool consistent = evaluation.AllConsistent();

    ReportInput input;
    input.program = std::string(kProgram) + " " + kOstrelVersion;
    input.judgements = &judgements;
    input.evaluation = &evaluation;
    input.date = args.date;
    input.classGiven = !args.scores.empty();
    {
        CSha256 sha;
        sha.Add(judgementsText);
        input.sources.push_back(
            {"判断文件", args.judgements == "-" ? "标准输入" : args.judgements, sha.Hex()});
    }
    // A class is graded only with judgements that pass: as grade, which
    // grades nothing then.
    std::optional<ClassStats> stats;
    if (!args.scores.empty() && consistent) {
        std::string sha256;
        stats.emplace(ReadClass(args.scores, evaluation.model, io, sha256));
        input.sources.push_back({"成绩表", args.scores == "-" ? "标准输入" : args.scores, sha256});
        input.stats = &*stats;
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
        "mean, median, minimum, maximum, each measure's mean and the rows with errors.\n"
        "It names the version and the SHA-256 of each input and no clock time unless\n"
        "--date is given, so the same inputs give the same bytes. OUT is written through a\n"
        "temporary file beside it, renamed at the end.\n"
        "Exit status: 0 written, 1 judgements not consistent (written, class not graded),\n"
        "2 a usage error, a bad row in the class (written, rows listed) or a failed write.");
    app->add_option("--judgements", args->judgements, "The judgements file (see evaluate), or '-'.")
        ->type_name("FILE")
        ->required();
    app->add_option("--scores", args->scores, "The class's CSV, as grade reads it, or '-'.")
        ->type_name("CSV");
    app->add_option("--output", args->output, "Write to OUT instead of the standard output.")
        ->type_name("OUT");
    app->add_option("--date", args->date, "A date to print on the page.")->type_name("TEXT");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunReport(*args, *app, io); }, {}};
}
