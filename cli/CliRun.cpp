// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCore.h"
#include "cli/Version.h"
#include "grading/Echo.h"
#include "grading/Judgements.h"

#include "engine/ResultText.h"
#include "grading/ParallelPass.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <span>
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
    "values on the command line may also be fractions such as 1/3. A judgement V\n"
    "is from 0.001 to 1000. Words after '--' are V, FILE, J, SHEET or INPUT.\n"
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

namespace {

// "--opt=" names an option and gives it nothing; the parser would take the
// next word as its value instead.
void RejectEmptyAssignments(std::span<const std::string_view> args) {
    const std::string prefix =
        args.empty() || args.front().starts_with('-') ? "" : EchoText(args.front()) + ": ";
    for (const std::string_view arg : args)
        if (arg.size() > 3 && arg.starts_with("--") && arg.ends_with('='))
            throw CCliError(prefix + EchoText(arg.substr(0, arg.size() - 1)) + ": an empty value");
}

// What the parser let through that is no value: an empty one (a file, a
// choice or a number never is), and an option's name taken as the value of
// the option before it ("--date --output").
void CheckOptionValues(const CLI::App& app) {
    const std::string prefix = app.get_name() + ": ";
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_type_size() == 0 || option->count() == 0 ||
            option->get_items_expected_max() > 1)
            continue;
        const std::string name = option->get_name(false, true);
        // A team's empty weight list is refused by its reader, with what to
        // give instead.
        if (name == "--weights")
            continue;
        for (const std::string& value : option->results()) {
            if (value.empty())
                throw CCliError(prefix + EchoText(name) + ": an empty value");
            const std::string_view asOption = std::string_view(value).substr(0, value.find('='));
            if (asOption.starts_with("--") &&
                app.get_option_no_throw(std::string(asOption)) != nullptr)
                throw CCliError(prefix + EchoText(name) + ": no value given (" + Quoted(value) +
                                " is an option)");
        }
    }
}

// The parser's refusal in this program's words, after the command's name:
// a missing option or argument, an option without its value, one given
// twice. Anything else keeps the parser's text.
std::string ParserMessage(const CLI::App& program, const CLI::ParseError& error) {
    const std::vector<CLI::App*> commands = program.get_subcommands();
    const std::string prefix = commands.empty() ? "" : commands.back()->get_name() + ": ";
    const std::string_view text = error.what();
    const auto named = [](std::string_view name) { return EchoText(name); };
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr &&
        text.ends_with(" is required") && text.starts_with("--"))
        return prefix + named(text.substr(0, text.size() - 12)) + " is missing";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        const std::size_t colon = text.find(": ");
        if (colon != std::string_view::npos) {
            const std::string_view name = text.substr(0, colon);
            const std::string_view rest = text.substr(colon + 2);
            if (rest.ends_with(" missing"))
                return prefix + named(name) + ": no value given";
            if (rest.starts_with("At Most 1 required but received "))
                return prefix + named(name) + " given " + std::string(rest.substr(32)) +
                       " times (it takes one value)";
        }
    }
    return EchoText(text, kParserMessageMaxChars);
}

} // namespace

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
    // Every option takes one value per occurrence: CLI11 lets an option that
    // collects values (--column, a team's --judgements) take the words after
    // it too, and the sheet named after "--column A=B" would be read as a
    // second mapping.
    for (const CliCommand& command : commands)
        for (CLI::Option* option : command.app->get_options())
            if (option->nonpositional() && option->get_type_size() > 0)
                option->allow_extra_args(false);

    // After "--" every word is an argument, whatever it looks like. The
    // parser keeps some of them from a subcommand and drops others, so they
    // are handed to the command here, and only what comes before goes to it.
    const auto mark = std::find(args.begin(), args.end(), std::string_view("--"));
    const std::span<const std::string_view> options(args.begin(), mark);
    const std::span<const std::string_view> afterMark(mark == args.end() ? args.end() : mark + 1,
                                                      args.end());
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(options.rbegin(), options.rend());
    try {
        RejectEmptyAssignments(options);
        program.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        io.out = program.help();
        return kCliSuccess;
    } catch (const CLI::CallForVersion&) {
        io.out = program.version() + "\n";
        return kCliSuccess;
    } catch (const CLI::ParseError& e) {
        return Fail(io, ParserMessage(program, e));
    } catch (const CCliError& e) {
        return Fail(io, e.what());
    }

    try {
        for (const CliCommand& command : commands) {
            if (!command.app->parsed())
                continue;
            CheckOptionValues(*command.app);
            for (const std::string_view word : afterMark)
                if (!command.takePositional || !command.takePositional(std::string(word)))
                    throw CCliError(command.app->get_name() + ": unexpected argument " +
                                    Quoted(word) + " after --");
            return command.run(io);
        }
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
