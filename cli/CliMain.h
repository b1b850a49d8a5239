// The command-line front: the engine from a script or a terminal.
#pragma once

#include <span>
#include <string>
#include <string_view>

// Exit statuses of ostrel-cli.
inline constexpr int kCliSuccess = 0;       // AHP_OK, or a computed score
inline constexpr int kCliNotConsistent = 1; // AHP_INCONSISTENT or AHP_BAD_MATRIX
inline constexpr int kCliUsageError = 2;    // bad usage or bad input

// Runs one command. `args` are the arguments after the program's name. What
// the program would print goes to `out` and `err`; on a usage or input error
// `out` stays empty and `err` holds one line naming the bad argument.
int RunCli(std::span<const std::string_view> args, std::string& out, std::string& err);
