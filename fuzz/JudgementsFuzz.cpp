// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The judgements file on any bytes: either it is refused with one line that
// names the source and echoes nothing a terminal would act on, or every
// judgement is within the pages' bounds and the evaluation runs.
#include "cli/CliCore.h"
#include "grading/Evaluation.h"
#include "grading/Judgements.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fputs("JudgementsFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

bool SafeLine(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f)
            return false;
        // U+0080..U+009F (C2 80..C2 9F) and U+202A..U+202E, U+2066..U+2069.
        if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return false;
        if (byte == 0xe2 && i + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            const auto b2 = static_cast<unsigned char>(text[i + 2]);
            if ((b1 == 0x80 && b2 >= 0xaa && b2 <= 0xae) ||
                (b1 == 0x81 && b2 >= 0xa6 && b2 <= 0xa9))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Judgements judgements;
    try {
        judgements = ParseJudgements(text, "fuzz.json");
    } catch (const CCliError& e) {
        const std::string message = e.what();
        if (!message.starts_with("fuzz.json: "))
            Fault("a refusal that does not name the file");
        if (!SafeLine(message))
            Fault("a refusal with a control or bidirectional character");
        if (message.size() > 400)
            Fault("a refusal longer than its echo allows");
        return 0;
    }
    for (std::size_t node = 0; node < judgements.upper.size(); ++node) {
        const auto order = static_cast<std::size_t>(kNodes[node].order);
        if (judgements.upper[node].size() != order * (order - 1) / 2)
            Fault("a list of the wrong length was accepted");
        for (const double v : judgements.upper[node])
            if (!(v >= kJudgementMin && v <= kJudgementMax))
                Fault("a judgement outside the bounds was accepted");
    }
    const Evaluation evaluation = Evaluate(judgements);
    for (const NodeResult& node : evaluation.nodes)
        if (node.result == AHP_BAD_MATRIX)
            Fault("judgements within the bounds made a bad matrix");
    return 0;
}
