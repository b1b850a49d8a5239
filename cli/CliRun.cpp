#include "cli/CliCore.h"
#include "cli/Version.h"
#include "grading/Echo.h"
#include "grading/Judgements.h"

#include "engine/ResultText.h"
#include "grading/ParallelPass.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kFooter =
    "Commands:\n"
    "  ostrel-cli weights [--json] [--method M] [--ri T] [--matrix] V...\n"
    "  ostrel-cli score [--json] --criteria a,b,c --education a,b,c\n"
    "      --practice a,b,c,d,e --appraisal a,b,c,d --scores s1,...,s12\n"
    "  ostrel-cli evaluate [--json] [--method M] [--ri T] [--weights W,...] FILE|-...\n"
    "  ostrel-cli grade --judgements FILE [--output OUT] [--jobs N] [SHEET OPTIONS]\n"
    "      [INPUT|-]\n"
    "  ostrel-cli advise [--json] [--scale S] [--top K] [--method M] [--ri T]\n"
    "      (V... | --matrix V... | --judgements FILE|-)\n"
    "  ostrel-cli report --judgements FILE... [--weights W,...] [--scores SHEET]\n"
    "      [--output OUT] [--date TEXT] [SHEET OPTIONS]\n"
    "  ostrel-cli combine [--weights W,...] [--name TEXT] [--output OUT] J1 J2...\n"
    "  ostrel-cli stability --judgements FILE [--json] [--level L] [SHEET OPTIONS]\n"
    "      [SHEET|-]\n"
    "M is column (the default), eigen or geometric; T is seed (the default) or saaty.\n"
    "L is criteria (the default) or measures.\n"
    "SHEET OPTIONS: --encoding E, --separator S, --sheet SHEET, --column LABEL=HEADER,\n"
    "and for grade --bom yes|no, --format csv|xlsx. A sheet is CSV (UTF-8, GB18030 or\n"
    "UTF-16; comma, semicolon or tab) or an Excel workbook (.xlsx).\n"
    "Numbers are plain decimals with '.' (no NaN, infinities or hexadecimal);\n"
    "values on the command line may also be fractions such as 1/3.\n"
    "Exit status: 0 consistent or scored, 1 inconsistent or bad matrix (or advice\n"
    "printed), 2 usage or input error (or a failed write).\n"
    "'ostrel-cli COMMAND --help' describes each command.";

int Fail(CliIo& io, std::string_view message) {
    io.out.clear();
    io.err.assign(kProgram);
    io.err += ": ";
    io.err += message;
    io.err += '\n';
    return kCliUsageError;
}

} // namespace

bool RefuseInconsistent(std::string_view command, const std::string& judgements,
                        const Evaluation& evaluation, CliIo& io) {
    if (evaluation.AllConsistent())
        return false;
    const Node node = evaluation.FirstInconsistent();
    const auto index = static_cast<std::size_t>(node);
    io.out.clear();
    io.err = std::string(kProgram) + ": " + std::string(command) + ": " + InputName(judgements) +
             ": the " + kNodeKeys[index] + " judgements (" + NodeLabel(node) +
             ") are not consistent (" + ResultName(evaluation.nodes[index].result) +
             "); nothing graded\n";
    return true;
}

void RejectExtras(const CLI::App& app, std::string_view command) {
    const std::vector<std::string> extras = app.remaining();
    if (extras.empty())
        return;
    const std::string& first = extras.front();
    const std::string prefix = command.empty() ? "" : std::string(command) + ": ";
    if (first.size() > 1 && first[0] == '-' && !(first[1] >= '0' && first[1] <= '9') &&
        first[1] != '.')
        throw CCliError(prefix + "unknown option " + Quoted(first));
    throw CCliError(prefix + "unexpected argument " + Quoted(first));
}

void AddJobsOption(CLI::App& app, std::string& text) {
    app.add_option("--jobs", text, "Grade on N threads (default: every core it may use).")
        ->type_name("N");
}

unsigned JobsOf(const std::string& text, std::string_view command) {
    if (text.empty())
        return AvailableCores();
    // More threads than a machine has cores only cost memory; a thousand
    // covers any machine this runs on.
    constexpr unsigned kMaxJobs = 1024;
    unsigned jobs = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, jobs);
    if (error != std::errc() || ptr != end || jobs < 1 || jobs > kMaxJobs)
        throw CCliError(std::string(command) + ": --jobs: " + Quoted(text) +
                        " is not a whole number from 1 to " + std::to_string(kMaxJobs));
    return jobs;
}

int RunCli(std::span<const std::string_view> args, CliIo& io) {
    io.out.clear();
    io.err.clear();

    CLI::App program("The weights, consistency test and composite score of the programming-design "
                     "evaluation.",
                     std::string(kProgram));
    program.footer(std::string(kFooter));
    program.set_version_flag("--version", std::string(kProgram) + " " + kOstrelVersion);
    program.allow_extras();
    program.require_subcommand(0, 1);
    const std::array<CliCommand, 8> commands = {
        AddWeightsCommand(program), AddScoreCommand(program),     AddEvaluateCommand(program),
        AddGradeCommand(program),   AddAdviseCommand(program),    AddReportCommand(program),
        AddCombineCommand(program), AddStabilityCommand(program),
    };

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        program.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        io.out = program.help();
        return kCliSuccess;
    } catch (const CLI::CallForVersion&) {
        io.out = program.version() + "\n";
        return kCliSuccess;
    } catch (const CLI::ParseError& e) {
        return Fail(io, EchoText(e.what(), kParserMessageMaxChars));
    }

    try {
        for (const CliCommand& command : commands)
            if (command.app->parsed())
                return command.run(io);
        if (args.empty())
            throw CCliError("no command given (weights, score, evaluate, grade, advise, report, "
                            "combine or stability; "
                            "--help shows the "
                            "usage)");
        const std::vector<std::string> extras = program.remaining();
        throw CCliError("unknown command " + Quoted(extras.empty() ? "" : extras.front()) +
                        " (weights, score, evaluate, grade, advise, report, combine or stability; "
                        "--help shows the usage)");
    } catch (const CCliError& e) {
        return Fail(io, e.what());
    }
}

int RunCli(std::span<const std::string_view> args, std::string& out, std::string& err) {
    CliIo io{out, err};
    return RunCli(args, io);
}
