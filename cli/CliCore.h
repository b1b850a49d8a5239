// What every subcommand of ostrel-cli shares: its registration with the
// argument parser, the way a usage error leaves it, and reading a named
// input ("-" for the standard input).
#pragma once

#include "cli/RunCli.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr std::string_view kProgram = "ostrel-cli";

// A usage or input error: RunCli turns it into one line on the error stream,
// exit status 2 and nothing on the output. The message names the culprit,
// with any echoed input passed through EchoText or Quoted.
class CCliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A subcommand: its parser, registered on the program's, and what runs once
// the arguments are parsed.
struct CliCommand {
    CLI::App* app = nullptr;
    std::function<int(CliIo&)> run;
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

// The whole content of `path`, or of `io.inFd` for "-". A file that cannot be
// opened or read is a CCliError naming it. Files over `limit` bytes are
// refused unread.
std::string ReadWholeInput(const std::string& path, const CliIo& io, std::size_t limit);

// An input file named on the command line, open for the run and closed at
// its end; "-" is `standardInput`, which is left open. A file that cannot be
// opened is a CCliError naming it.
class CInputFd {
public:
    CInputFd(const std::string& path, int standardInput);
    ~CInputFd();
    CInputFd(const CInputFd&) = delete;
    CInputFd& operator=(const CInputFd&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_owned = false;
};

// "-" shows as "standard input" in messages, anything else as EchoText.
std::string InputName(const std::string& path);

// The text of errno's `code`, in English whatever the locale.
std::string ErrorText(int code);
