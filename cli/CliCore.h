// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What every subcommand of ostrel-cli shares: its registration with the
// argument parser and the way a usage error leaves it. Reading a named input
// ("-" for the standard input) is the grading core's (grading/Input.h).
#pragma once

#include "cli/RunCli.h"

#include "grading/Evaluation.h"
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
CliCommand AddCombineCommand(CLI::App& program);
CliCommand AddStabilityCommand(CLI::App& program);

// For a command that grades (grade, stability): when `evaluation` is not
// consistent at every node, says which node fails on the error stream
// ("ostrel-cli: grade: j.json: the practice judgements (实践经历) are not
// consistent (AHP_INCONSISTENT); nothing graded"), empties the output and
// gives true; nothing is graded then.
bool RefuseInconsistent(std::string_view command, const std::string& judgements,
                        const Evaluation& evaluation, CliIo& io);

// The arguments CLI11 could not place (unknown options, stray values) as one
// error for `command`; nothing when there are none.
void RejectExtras(const CLI::App& app, std::string_view command);

// --jobs N of the commands that grade a class, into `text`.
void AddJobsOption(CLI::App& app, std::string& text);
// The threads --jobs asks for: the cores the process may use when it was not
// given, and a usage error of `command` unless it is a whole number from 1.
unsigned JobsOf(const std::string& text, std::string_view command);
