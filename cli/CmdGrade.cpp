// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli grade: a whole class's score sheet graded with one judgements
// file, streamed row by row.
#include "cli/CliCore.h"
#include "cli/SheetOptions.h"
#include "grading/ClassRun.h"
#include "grading/ClassStats.h"
#include "grading/Echo.h"
#include "grading/GradedSheet.h"
#include "grading/GradedWorkbook.h"
#include "grading/Grader.h"
#include "grading/Input.h"
#include "grading/JudgementsSource.h"
#include "grading/Output.h"

#include "engine/NumberText.h"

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
    SheetArgs sheet;
    std::string jobs; // empty: every core
};

// The graded sheet as a workbook. A zip is written with seeks, so it goes
// into the output's temporary file when that is a regular file, and into a
// scratch file copied out at the end when it is not (standard output, a
// pipe).
template <class Report>
void WriteWorkbook(CClassRun& run, std::optional<COutputFile>& file, CliIo& io,
                   const Report& report) {
    std::optional<COutputFile> scratch;
    if (!file || !file->WritesTemporary())
        scratch.emplace(TempFolder() + "/ostrel-cli-graded.xlsx");
    COutputFile& target = scratch ? *scratch : *file;
    {
        CGradedWorkbookWriter book(target.WritePath(),
                                   file ? PathText(file->Path()) : "standard output", run.Grader(),
                                   run.Sheet().IsWorkbook());
        book.SetLanguage(run.Options().sheet.language);
        book.Header();
        run.Run([&](const CsvRow& row, const RowGrade& grade, std::string_view problemLines) {
            book.Row(row, grade);
            report(grade, problemLines);
        });
        book.Close();
    }
    if (!scratch) {
        file->Commit(0);
        return;
    }
    CBufferedOutput out(file ? file->Fd() : io.outFd, &io.out);
    {
        CInputFd made(scratch->WritePath(), -1);
        std::array<char, 65536> block;
        while (true) {
            const ssize_t got = ::read(made.Fd(), block.data(), block.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw CCliError("grade: cannot read the workbook back: " + ErrorText(errno));
            if (got == 0)
                break;
            out.Buffer().append(block.data(), static_cast<std::size_t>(got));
            out.Commit();
        }
    }
    scratch->Abandon();
    out.Flush();
    if (file)
        file->Commit(out.Error());
    else if (out.Error() != 0)
        throw CCliError("grade: cannot write to standard output: " + ErrorText(out.Error()));
}

int RunGrade(const GradeArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "grade");
    const SheetOptions options = SheetOptionsOf("grade", args.sheet);
    if (args.judgements == "-" && args.input == "-")
        throw CCliError("grade: the judgements and the class cannot both come from the standard "
                        "input (give INPUT or a --judgements file)");
    const unsigned jobs = JobsOf(args.jobs, "grade");
    JudgementsRequest request;
    request.files = {args.judgements};
    request.standardInput = io.inFd;
    const JudgementsSource source = ReadJudgementsSource(request);
    if (RefuseInconsistent("grade", args.judgements, source.evaluation, io))
        return kCliNotConsistent;

    ClassRunOptions runOptions;
    runOptions.path = args.input;
    runOptions.standardInput = io.inFd;
    runOptions.sheet = options;
    CClassRun run(std::move(runOptions), source.evaluation.model);

    // Only now, with the judgements and the header known to be good, is
    // anything written.
    std::optional<COutputFile> file;
    if (!args.output.empty())
        file.emplace(args.output);

    // Row problems go to the error stream as they come, so that a class of
    // bad rows does not pile up in memory.
    CBufferedOutput errors(io.errFd, &io.err);
    bool anyBad = false;
    CScaleCheck scale;
    const auto report = [&](const RowGrade& grade, std::string_view problemLines) {
        if (grade.graded)
            scale.Add(grade.total);
        if (grade.Bad()) {
            anyBad = true;
            errors.Buffer() += problemLines;
            errors.Commit();
        }
    };

    // After the run, a class that looks kept on another scale is said.
    const auto warn = [&] {
        const std::string warning = scale.Warning(options.scheme, options.language);
        if (!warning.empty()) {
            errors.Buffer() += warning + "\n";
            errors.Commit();
        }
    };
    if (WritesWorkbook(options, args.output)) {
        WriteWorkbook(run, file, io, report);
        warn();
        errors.Flush();
        return anyBad ? kCliUsageError : kCliSuccess;
    }

    CBufferedOutput out(file ? file->Fd() : io.outFd, &io.out);
    CGradedSheetWriter sheet(out, run.Grader(), run.LineEnd(),
                             GradedSheetWantsBom(options.bom, run.Sheet()), options.language);
    sheet.Header();
    // What was graded before an error in the input goes out before the
    // error does, whole rows only and the same for any number of jobs.
    try {
        if (!run.CanRunParallel(jobs)) {
            run.Run([&](const CsvRow& row, const RowGrade& grade, std::string_view problemLines) {
                sheet.Row(row, grade);
                report(grade, problemLines);
            });
        } else {
            // The same rows in the same order, written on the workers from
            // the sheet's bytes, each chunk straight from where it lies.
            run.RunParallel(
                jobs,
                [&sheet](const CsvRow& row, const RowGrade& grade, PassChunk& chunk) {
                    sheet.AppendRow(chunk.text, row, grade);
                    if (grade.graded)
                        chunk.numbers.push_back(grade.total);
                },
                [&](PassChunk& chunk) {
                    for (const double total : chunk.numbers)
                        scale.Add(total);
                    out.Write(chunk.text);
                    for (const PassChunk::BadRow& bad : chunk.bad) {
                        anyBad = true;
                        AppendProblemLines(errors.Buffer(), run.Sheet(), bad.line, bad.grade,
                                           options.language);
                        errors.Commit();
                    }
                });
        }
    } catch (const CInputError&) {
        out.Flush();
        throw;
    }
    out.Flush();
    warn();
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
        "grade", "The total and grade of every student of a class's score sheet (CSV or .xlsx).");
    app->footer(
        "INPUT is a score sheet whose header names the twelve measure columns by their\n"
        "labels (or as --column maps them), in any order, among any other columns; '-' or\n"
        "nothing reads CSV from the standard input. Every row is written back with the\n"
        "columns total, grade and error appended. A bad row is reported as\n"
        "INPUT:LINE: column LABEL: message, kept with its error, and grading goes on.\n" +
        std::string(kSheetFormatsHelp) +
        "The graded CSV is UTF-8 with commas, with a byte-order mark as --bom says; an OUT\n"
        "ending in .xlsx (or --format xlsx) is an Excel workbook instead, its header bold\n"
        "and frozen, the total a number with two decimals; from CSV every column is text\n"
        "but the twelve scores and the total, from a workbook each cell keeps its type.\n"
        "OUT is written through a temporary file beside it, renamed at the end.\n"
        "Exit status: 0 every row graded (or left ungraded on purpose), 1 judgements not\n"
        "consistent (nothing graded), 2 a usage error, a bad row or a failed write.");
    app->add_option("--judgements", args->judgements, "The judgements file (see evaluate).")
        ->type_name("FILE")
        ->required();
    app->add_option("--output", args->output, "Write to OUT instead of the standard output.")
        ->type_name("OUT");
    AddJobsOption(*app, args->jobs);
    app->add_option("INPUT", args->input, "The class's score sheet, or '-'.")->type_name("");
    AddSheetOptions(*app, args->sheet);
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
