// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What grade, report and stability share: how the score sheet is read
// (--encoding, --separator, --sheet, --column, --header-row), graded
// (--scheme, --full-marks) and reported (--language) and the graded sheet written
// (--bom, --format), registered in one call and turned into the grading
// core's SheetOptions.
#pragma once

#include "grading/SheetOptions.h"

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>
#include <vector>

// The options as given; empty when not.
struct SheetArgs {
    std::string encoding;
    std::string separator;
    std::string sheet;
    std::vector<std::string> columns;
    std::string headerRow;
    std::string scheme;
    std::vector<std::string> fullMarks;
    std::string language;
    std::string bom;
    std::string format;
};

// Registers the reading options on `app`, and with `writing` --bom and
// --format too.
void AddSheetOptions(CLI::App& app, SheetArgs& args, bool writing = true);

// The choices made, the defaults for what was not given; an unknown name or
// a bad --column is a CCliError naming `command`.
SheetOptions SheetOptionsOf(std::string_view command, const SheetArgs& args);

// The lines the commands' help ends with, describing the formats.
inline constexpr std::string_view kSheetFormatsHelp =
    "A score sheet is CSV or a workbook, by its name: .xlsx, .xls (Excel 97-2003) or\n"
    ".ods (OpenDocument). Its header is the first of the first 50 rows that names\n"
    "all twelve measure labels; rows above it are copied as titles. CSV is read as\n"
    "its byte-order mark says (UTF-8, UTF-16LE, UTF-16BE), else as UTF-8 when its\n"
    "first 64 KiB are valid UTF-8 and as GB18030 when not; the separator (comma,\n"
    "semicolon or tab) is the one that splits the header into the measure labels.\n"
    "A header may carry a learning\n"
    "platform's suffix (\" (Real)\", \" [Total Pts: 10] |664617\", \" (87568490)\"); a\n"
    "\"Points Possible\" row is copied, not graded. A score of EX, - or N/A, or 缺考,\n"
    "缓考, 免修 or 免考, leaves the student ungraded (未评分), which is not an error.\n";
