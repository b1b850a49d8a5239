// What every subcommand of ostrel-cli shares: its registration with the
// argument parser and the way a usage error leaves it. Reading a named input
// ("-" for the standard input) is the grading core's (grading/Input.h).
#pragma once

#include "cli/RunCli.h"

#include "grading/Input.h"
#include "grading/InputError.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <string_view>

inline constexpr std::string_view kProgram = "ostrel-cli";

// A usage or input error: RunCli turns it into one line on the error stream,
// exit status 2 and nothing on the output. The message names the culprit,
// with any echoed input passed through EchoText or Quoted. The core's input
// errors are the same type, so they leave the same way.
using CCliError = CInputError;

// A subcommand: its parser, registered on the program's, and what runs once
// the arguments are parsed. `takePositional` takes one word that followed
// "--" as a positional argument, false when the command has no room for it;
// empty for a command that takes none.
struct CliCommand {
    CLI::App* app = nullptr;
    std::function<int(CliIo&)> run;
    std::function<bool(const std::string&)> takePositional;
};

// Each subcommand's file offers one of these.
CliCommand AddWeightsCommand(CLI::App& program);
CliCommand AddScoreCommand(CLI::App& program);
CliCommand AddEvaluateCommand(CLI::App& program);
CliCommand AddGradeCommand(CLI::App& program);
CliCommand AddAdviseCommand(CLI::App& program);
CliCommand AddReportCommand(CLI::App& program);

// The arguments CLI11 could not place (unknown options, stray values) as one
// error for `command`; nothing when there are none.
void RejectExtras(const CLI::App& app, std::string_view command);
