// The program's process entry.
#include "app/Options.h"

#include "framework/Gdi.h"
#include "framework/WinApp.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string error;
    const std::optional<ProgramOptions> options = ReadProgramOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "ostrel: %s (usage: ostrel [--class [--judgements FILE] [SHEET]])\n",
                     error.c_str());
        return 2;
    }
    TheProgramOptions() = *options;
    return AfxWinMain(AfxGetInstanceHandle(), nullptr, const_cast<char*>(""), 0);
}
