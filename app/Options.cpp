#include "app/Options.h"

#include <string_view>

std::optional<ProgramOptions> ReadProgramOptions(int argc, const char* const* argv,
                                                 std::string& error) {
    ProgramOptions options;
    // Without --class the program reads no command line.
    bool any = false;
    for (int i = 1; i < argc; ++i)
        any = any || std::string_view(argv[i]) == "--class";
    if (!any)
        return options;
    bool sheetGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--class") {
            options.classWindow = true;
        } else if (arg == "--judgements" || arg.starts_with("--judgements=")) {
            if (arg == "--judgements") {
                if (i + 1 >= argc) {
                    error = "--judgements needs a FILE";
                    return std::nullopt;
                }
                options.judgementsFile = argv[++i];
            } else {
                options.judgementsFile = arg.substr(std::string_view("--judgements=").size());
            }
        } else if (arg.starts_with("-") && arg != "-") {
            error = "unknown option " + std::string(arg.substr(0, 64));
            return std::nullopt;
        } else if (!sheetGiven) {
            options.sheetFile = arg;
            sheetGiven = true;
        } else {
            error = "one score sheet at most";
            return std::nullopt;
        }
    }
    return options;
}

ProgramOptions& TheProgramOptions() {
    static ProgramOptions options;
    return options;
}
