// The program's command line: nothing, for the pages, or
//   ostrel --class [--judgements FILE] [SHEET]
// for the class window alone.
#pragma once

#include <optional>
#include <string>

struct ProgramOptions {
    bool classWindow = false;
    std::string judgementsFile;
    std::string sheetFile;
};

// The options of argv[1..argc); nothing after `error` names what was wrong,
// in one line. Without --class the command line is not read.
std::optional<ProgramOptions> ReadProgramOptions(int argc, const char* const* argv,
                                                 std::string& error);

// What main() read, for InitInstance.
ProgramOptions& TheProgramOptions();
