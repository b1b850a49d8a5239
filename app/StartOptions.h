// The program's command line: `ostrel [FILE]`, with --help and --version.
// Read before anything else happens, so that a question about the program
// needs no display, no start-up picture and no window.
#pragma once

#include <cstdio>
#include <string>

struct StartOptions {
    std::string judgementsFile; // opened in the pages at start; empty: none
};

// What the command line asks for. --help and --version print on `out` and
// give status 0; a usage error prints one line on `err` and gives 2; -1 means
// the program is to run with `options`.
int ReadStartOptions(int argc, const char* const* argv, StartOptions& options, std::FILE* out,
                     std::FILE* err);

// The options the running program was started with, for InitInstance.
StartOptions& TheStartOptions();
