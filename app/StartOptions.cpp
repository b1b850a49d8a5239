// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartOptions.h"

#include <string_view>

namespace {

// One option: its name, what --help says of it, and what it does. Options
// that take no value and end the run (help, version) print and give 0.
struct OptionEntry {
    std::string_view name;
    std::string_view help;
    void (*print)(std::FILE* out);
};

void PrintHelp(std::FILE* out);

void PrintVersion(std::FILE* out) {
    std::fputs("ostrel " OSTREL_VERSION "\n", out);
}

constexpr OptionEntry kOptions[] = {
    {"--help", "show this help and exit", PrintHelp},
    {"--version", "show the version and exit", PrintVersion},
};

// The options that set how the program runs rather than end it.
constexpr std::string_view kClassOption = "--class";
constexpr std::string_view kJudgementsOption = "--judgements";
constexpr std::string_view kWeightsOption = "--weights";

void PrintHelp(std::FILE* out) {
    std::fputs("Usage: ostrel [OPTION] [FILE]\n"
               "   or: ostrel --class [--judgements FILE]... [--weights W1,W2,...] [SHEET]\n"
               "Rates a college student's programming-design ability with the Analytic\n"
               "Hierarchy Process, page by page.\n"
               "FILE is a judgements file (the format of ostrel-cli evaluate); the pages\n"
               "open with its judgements. With --class the class window opens alone, with\n"
               "FILE's judgements (several: a teaching team's, combined) and the score\n"
               "sheet SHEET when given; given both, it grades at once.\n",
               out);
    std::fputs("  --class    grade a class in the class window instead of the pages\n"
               "  --judgements FILE\n"
               "             with --class: the judgements file to grade with; repeated,\n"
               "             the files of a teaching team\n"
               "  --weights W1,W2,...\n"
               "             with --class: the team members' weights (default equal)\n",
               out);
    for (const OptionEntry& option : kOptions)
        std::fprintf(out, "  %-11.*s%.*s\n", static_cast<int>(option.name.size()),
                     option.name.data(), static_cast<int>(option.help.size()), option.help.data());
}

int UsageError(std::FILE* err, const std::string& what) {
    std::fprintf(err, "ostrel: %s (ostrel --help lists the options)\n", what.c_str());
    return 2;
}

} // namespace

int ReadStartOptions(int argc, const char* const* argv, StartOptions& options, std::FILE* out,
                     std::FILE* err) {
    bool optionsEnd = false;
    bool judgementsOption = false;
    std::string positional;
    bool positionalGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && arg == kClassOption) {
            options.classWindow = true;
            continue;
        }
        if (!optionsEnd && arg == kJudgementsOption) {
            if (i + 1 >= argc)
                return UsageError(err, "--judgements needs a FILE");
            options.teamFiles.push_back(argv[++i]);
            judgementsOption = true;
            continue;
        }
        if (!optionsEnd && arg == kWeightsOption) {
            if (i + 1 >= argc)
                return UsageError(err, "--weights needs W1,W2,...");
            options.teamWeights = argv[++i];
            judgementsOption = true;
            continue;
        }
        if (!optionsEnd && arg.size() > 1 && arg.front() == '-') {
            const OptionEntry* found = nullptr;
            for (const OptionEntry& option : kOptions)
                if (option.name == arg)
                    found = &option;
            if (!found)
                return UsageError(err, "unknown option '" + std::string(arg) + "'");
            found->print(out);
            return std::fflush(out) == 0 ? 0 : 1;
        }
        if (positionalGiven)
            return UsageError(err, "one file at most");
        positional = arg;
        positionalGiven = true;
    }
    if (options.classWindow) {
        options.sheetFile = positional;
    } else {
        if (judgementsOption)
            return UsageError(err, "--judgements and --weights go with --class");
        options.judgementsFile = positional;
    }
    return -1;
}

StartOptions& TheStartOptions() {
    static StartOptions options;
    return options;
}
