// ostrel-cli grade: a whole class's score sheet graded with one judgements
// file, streamed row by row.
#include "cli/CliCore.h"
#include "grading/Csv.h"
#include "grading/Echo.h"
#include "grading/Evaluation.h"
#include "grading/GradedSheet.h"
#include "grading/Grader.h"
#include "grading/Input.h"
#include "grading/Judgements.h"
#include "grading/Output.h"

#include "engine/NumberText.h"
#include "engine/ResultText.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

struct GradeArgs {
    std::string judgements;
    std::string output;
    std::string input = "-";
    bool inputGiven = false; // after "--"
};

int RunGrade(const GradeArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "grade");
    if (args.judgements == "-" && args.input == "-")
        throw CCliError("grade: the judgements and the class cannot both come from the standard "
                        "input (give INPUT or a --judgements file)");
    const Evaluation evaluation = Evaluate(ReadJudgementsFile(args.judgements, io.inFd));
    if (!evaluation.AllConsistent()) {
        const Node node = evaluation.FirstInconsistent();
        const auto index = static_cast<std::size_t>(node);
        io.out.clear();
        io.err = std::string(kProgram) + ": grade: " + InputName(args.judgements) + ": the " +
                 kNodeKeys[index] + " judgements (" + NodeLabel(node) + ") are not consistent (" +
                 ResultName(evaluation.nodes[index].result) + "); nothing graded\n";
        return kCliNotConsistent;
    }

    CInputFd input(args.input, io.inFd);
    CClassPass pass(input.Fd(), InputName(args.input), evaluation.model);

    // Only now, with the judgements and the header known to be good, is
    // anything written.
    std::optional<COutputFile> file;
    if (!args.output.empty())
        file.emplace(args.output);
    CBufferedOutput out(file ? file->Fd() : io.outFd, &io.out);
    CGradedSheetWriter sheet(out, pass.Grader(), pass.LineEnd());
    sheet.Header();

    // Row problems go to the error stream as they come, so that a class of
    // bad rows does not pile up in memory.
    CBufferedOutput errors(io.errFd, &io.err);
    bool anyBad = false;
    pass.Run([&](const CsvRow& row, const RowGrade& grade) {
        sheet.Row(row, grade);
        if (!grade.graded) {
            anyBad = true;
            AppendProblemLines(errors.Buffer(), pass.Source(), row, grade);
            errors.Commit();
        }
    });
    out.Flush();
    errors.Flush();
    if (file)
        file->Commit(out.Error());
    else if (out.Error() != 0)
        throw CCliError("grade: cannot write to standard output: " + ErrorText(out.Error()));
    return anyBad ? kCliUsageError : kCliSuccess;
}

} // namespace

CliCommand AddGradeCommand(CLI::App& program) {
    auto args = std::make_shared<GradeArgs>();
    CLI::App* app = program.add_subcommand(
        "grade", "The total and grade of every student of a class's score sheet (CSV).");
    app->footer(
        "INPUT is CSV (RFC 4180; UTF-8, with or without a byte-order mark; LF or CRLF) whose\n"
        "header names the twelve measure columns by their labels, in any order, among any\n"
        "other columns; '-' or nothing reads the standard input. Every row is written back\n"
        "with the columns total, grade and error appended. A bad row is reported as\n"
        "INPUT:LINE: column LABEL: message, kept with its error, and grading goes on.\n"
        "OUT is written through a temporary file beside it, renamed at the end.\n"
        "Exit status: 0 every row graded, 1 judgements not consistent (nothing graded),\n"
        "2 a usage error, a bad row or a failed write.");
    app->add_option("--judgements", args->judgements, "The judgements file (see evaluate).")
        ->type_name("FILE")
        ->required();
    app->add_option("--output", args->output, "Write to OUT instead of the standard output.")
        ->type_name("OUT");
    app->add_option("INPUT", args->input, "The class's CSV, or '-'.")->type_name("");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunGrade(*args, *app, io); },
            [args, app](const std::string& word) {
                if (args->inputGiven || app->count("INPUT") > 0)
                    return false;
                if (word.empty())
                    throw CCliError("grade: INPUT: an empty value");
                args->input = word;
                args->inputGiven = true;
                return true;
            }};
}
