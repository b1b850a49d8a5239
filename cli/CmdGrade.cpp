// ostrel-cli grade: a whole class's score sheet graded with one judgements
// file, streamed row by row.
#include "cli/CliCore.h"
#include "cli/Csv.h"
#include "cli/Echo.h"
#include "cli/Grading.h"
#include "cli/Judgements.h"
#include "cli/Output.h"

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
};

void AppendRow(std::string& out, const CsvRow& row, std::size_t width, const RowGrade& grade,
               std::string_view lineEnd) {
    if (row.isPlain) {
        out.append(row.plain);
        out += ',';
    } else {
        for (const std::string_view field : row.fields) {
            AppendCsvField(out, field);
            out += ',';
        }
    }
    // A short row is padded so that its total, grade and error stand in
    // their columns; a long one keeps every field it has.
    for (std::size_t i = row.fields.size(); i < width; ++i)
        out += ',';
    if (grade.graded) {
        // FormatNumber's text of a finite total, without its string.
        std::array<char, 32> text;
        const auto written = std::to_chars(text.data(), text.data() + text.size(), grade.total);
        out.append(text.data(), written.ptr);
        out += ',';
        out += grade.grade; // a word and a number: nothing to quote
        out += ',';
    } else {
        out += ",,";
        AppendCsvField(out, JoinProblems(grade));
    }
    out += lineEnd;
}

int RunGrade(const GradeArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "grade");
    if (args.judgements == "-" && args.input == "-")
        throw CCliError("grade: the judgements and the class cannot both come from the standard "
                        "input (give INPUT or a --judgements file)");
    const Evaluation evaluation = Evaluate(ReadJudgementsFile(args.judgements, io));
    if (!evaluation.AllConsistent()) {
        const Node node = evaluation.FirstInconsistent();
        const auto index = static_cast<std::size_t>(node);
        io.out.clear();
        io.err = std::string(kProgram) + ": grade: " + InputName(args.judgements) + ": the " +
                 kNodeKeys[index] + " judgements (" + NodeLabel(node) + ") are not consistent (" +
                 ResultName(evaluation.nodes[index].result) + "); nothing graded\n";
        return kCliNotConsistent;
    }

    const std::string source = InputName(args.input);
    CInputFd input(args.input, io.inFd);
    CCsvReader reader(input.Fd(), source);
    CsvRow row;
    if (!reader.Next(row))
        throw CCliError(source + ": no header row");
    CClassGrader grader(evaluation.model, row, source);
    const std::string_view lineEnd = reader.FirstRowEndedWithCrLf() ? "\r\n" : "\n";

    // Only now, with the judgements and the header known to be good, is
    // anything written.
    std::optional<COutputFile> file;
    if (!args.output.empty())
        file.emplace(args.output);
    CBufferedOutput out(file ? file->Fd() : io.outFd, &io.out);
    std::string& buffer = out.Buffer();
    for (std::size_t i = 0; i < grader.FieldCount(); ++i) {
        AppendCsvField(buffer, grader.HeaderField(i));
        buffer += ',';
    }
    buffer += "total,grade,error";
    buffer += lineEnd;

    // Row problems go to the error stream as they come, so that a class of
    // bad rows does not pile up in memory.
    CBufferedOutput errors(io.errFd, &io.err);
    bool anyBad = false;
    RowGrade grade;
    while (reader.Next(row)) {
        grader.Grade(row, grade);
        AppendRow(buffer, row, grader.FieldCount(), grade, lineEnd);
        out.Commit();
        if (!grade.graded) {
            anyBad = true;
            AppendProblemLines(errors.Buffer(), source, row, grade);
            errors.Commit();
        }
    }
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
    return {app, [args, app](CliIo& io) { return RunGrade(*args, *app, io); }};
}
