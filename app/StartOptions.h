// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: `ostrel [FILE]` for the pages, `ostrel --class
// [--judgements FILE]... [--weights W1,W2,...] [SHEET]` for the class window
// alone, with --help and --version.
// Read before anything else happens, so that a question about the program
// needs no display, no start-up picture and no window.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct StartOptions {
    // Opened at start, in the pages or (with classWindow) in the class
    // window; empty: none.
    std::string judgementsFile;
    bool classWindow = false; // --class: the class window instead of the pages
    std::string sheetFile;    // with --class: the score sheet chosen at start
    // With --class: every --judgements FILE, in order (several: a teaching
    // team), and --weights W1,W2,... as given (empty: equal weights).
    std::vector<std::string> teamFiles;
    std::string teamWeights;
};

// What the command line asks for. --help and --version print on `out` and
// give status 0; a usage error prints one line on `err` and gives 2; -1 means
// the program is to run with `options`.
int ReadStartOptions(int argc, const char* const* argv, StartOptions& options, std::FILE* out,
                     std::FILE* err);

// The options the running program was started with, for InitInstance.
StartOptions& TheStartOptions();
