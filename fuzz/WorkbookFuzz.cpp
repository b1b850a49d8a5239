// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook reader on any bytes, taken as a zip: hostile XML (entities,
// deep nesting, shared-string indices past the end, huge cells), broken
// zips and zip bombs. Whatever they are, the reader ends with rows or one
// input error, within the fuzzer's memory and time limits, and every row's
// line number is past the one before. The same bytes, as a number cell's
// text, go through the graded workbook's number path: a number it writes is
// the value the text says, finite, and a plain decimal is always written as
// one.
#include "grading/GradedWorkbook.h"
#include "grading/InputError.h"
#include "grading/Workbook.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fputs("WorkbookFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

void CheckNumber(std::string_view text) {
    const std::optional<double> value = WorkbookNumber(text);
    std::string_view core = text;
    while (!core.empty() && (core.front() == ' ' || core.front() == '\t'))
        core.remove_prefix(1);
    while (!core.empty() && (core.back() == ' ' || core.back() == '\t'))
        core.remove_suffix(1);
    if (core.starts_with('+'))
        core.remove_prefix(1);
    if (value) {
        if (!std::isfinite(*value))
            Fault("a number written that is not finite");
        const std::string copy(core);
        char* end = nullptr;
        const double read = std::strtod(copy.c_str(), &end);
        if (end != copy.c_str() + copy.size() || read != *value)
            Fault("a number written that is not what its text says");
        return;
    }
    // A plain decimal of a few digits is always a number.
    std::string_view digits = core.starts_with('-') ? core.substr(1) : core;
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view("0") : digits.substr(point + 1);
    const auto plain = [](std::string_view part) {
        return !part.empty() && part.size() <= 15 &&
               part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (plain(whole) && plain(fraction))
        Fault("a plain decimal written as text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckNumber(
        std::string_view(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64)));
    std::size_t last = 0;
    try {
        ReadWorkbookBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                          [&](std::size_t line, std::size_t fields) {
                              if (line <= last || fields == 0) {
                                  std::fputs("WorkbookFuzz: rows out of order or empty\n", stderr);
                                  std::abort();
                              }
                              last = line;
                          });
    } catch (const CInputError&) {
        // A refusal is an answer.
    }
    return 0;
}
