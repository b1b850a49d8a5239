// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line front: the engine from a script or a terminal.
#pragma once

#include <span>
#include <string>
#include <string_view>

// Exit statuses of ostrel-cli.
inline constexpr int kCliSuccess = 0;       // AHP_OK, or a computed score
inline constexpr int kCliNotConsistent = 1; // AHP_INCONSISTENT or AHP_BAD_MATRIX
inline constexpr int kCliUsageError = 2;    // bad usage, bad input or a failed write

// Where a run reads and writes.
struct CliIo {
    std::string& out; // the whole result of weights, score and evaluate
    std::string& err; // one line per problem
    int inFd = 0;     // what "-" reads
    // Where grade streams its rows when it has no --output; -1 appends them
    // to `out` instead (tests and the fuzzer).
    int outFd = -1;
    // Where grade reports its bad rows as they come; -1 appends them to `err`.
    int errFd = -1;
};

// Runs one command. `args` are the arguments after the program's name. On a
// usage or input error `out` stays empty and `err` holds one line naming the
// bad argument. The caller writes `out`; a failed write is the caller's to
// report.
int RunCli(std::span<const std::string_view> args, CliIo& io);

// The same with the standard input and grade's rows going into `out`.
int RunCli(std::span<const std::string_view> args, std::string& out, std::string& err);
