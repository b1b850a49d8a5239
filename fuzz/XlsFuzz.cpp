// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Excel 97-2003 reader on any bytes, taken as a compound file: records of
// any length and type, shared strings cut anywhere, hostile counts, broken
// compound files. Whatever they are, the reader ends with rows or one
// input error, within the fuzzer's memory and time limits, and every row's
// line number is past the one before.
#include "grading/InputError.h"
#include "grading/Xls.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t last = 0;
    try {
        ReadXlsBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                     [&](std::size_t line, std::size_t fields) {
                         if (line <= last || fields == 0) {
                             std::fputs("XlsFuzz: rows out of order or empty\n", stderr);
                             std::abort();
                         }
                         last = line;
                     });
    } catch (const CInputError&) {
        // A refusal is an answer.
    }
    return 0;
}
