// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli's argument handling on any arguments: the input is split at
// NUL bytes into the arguments after the program's name. Whatever they are,
// the run ends with one of the three exit statuses; a usage error leaves
// the output empty and says why on exactly one line; a result goes to the
// output alone; and the same arguments give the same text again.
#include "cli/RunCli.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fputs("CliFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

// No control byte but the line ends: the error quotes arguments with their
// control bytes escaped, and the output never echoes them.
bool PlainLines(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7f)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args;
    if (!all.empty()) {
        std::size_t start = 0;
        while (true) {
            const std::size_t nul = all.find('\0', start);
            args.push_back(all.substr(start, nul == std::string_view::npos ? nul : nul - start));
            if (nul == std::string_view::npos)
                break;
            start = nul + 1;
        }
    }

    // evaluate, grade, combine and stability read files and the standard
    // input; their inputs have targets of their own (JudgementsFuzz,
    // CsvFuzz, CombineFuzz).
    if (!args.empty() && (args[0] == "evaluate" || args[0] == "grade" || args[0] == "combine" ||
                          args[0] == "stability"))
        return 0;
    // advise reads one with --judgements; and its free scale or the
    // eigenvector on an order-15 matrix runs for seconds, past the fuzzer's
    // time limit per input, while its argument handling is the same.
    if (!args.empty() && args[0] == "advise")
        for (const std::string_view arg : args)
            if (arg.find("--judgements") != std::string_view::npos ||
                arg.find("free") != std::string_view::npos ||
                arg.find("eigen") != std::string_view::npos)
                return 0;

    std::string out = "stale output", err = "stale error";
    const int status = RunCli(args, out, err);
    switch (status) {
    case kCliSuccess:
    case kCliNotConsistent:
        if (out.empty() || !err.empty())
            Fault("a result without output, or with an error");
        if (out.back() != '\n')
            Fault("output does not end its last line");
        break;
    case kCliUsageError:
        if (!out.empty())
            Fault("a usage error with output");
        if (err.empty() || err.back() != '\n' || err.find('\n') != err.size() - 1)
            Fault("a usage error not given on exactly one line");
        if (!err.starts_with("ostrel-cli: "))
            Fault("a usage error without the program's name");
        break;
    default:
        Fault("an exit status other than 0, 1 or 2");
    }
    if (!PlainLines(out) || !PlainLines(err))
        Fault("a control byte in the output or the error");

    std::string out2, err2;
    if (RunCli(args, out2, err2) != status || out2 != out || err2 != err)
        Fault("the same arguments gave another answer");
    return 0;
}
