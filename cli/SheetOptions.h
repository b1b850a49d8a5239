// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What grade, report and stability share: how the score sheet is read
// (--encoding, --separator, --sheet, --column, --header-row), graded
// (--scheme, --full-marks) and the graded sheet written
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
    "A score sheet is CSV or an Excel workbook (.xlsx, by its name; .xls and .ods\n"
    "are refused: save them as .xlsx or .csv). CSV is read as its byte-order mark\n"
    "says (UTF-8, UTF-16LE, UTF-16BE), else as UTF-8 when its first 64 KiB are valid\n"
    "UTF-8 and as GB18030 when not; the separator (comma, semicolon or tab) is the one\n"
    "that splits the header into the measure labels. A header may carry a learning\n"
    "platform's suffix (\" (Real)\", \" [Total Pts: 10] |664617\", \" (87568490)\"); a\n"
    "\"Points Possible\" row is copied, not graded. A score of EX, - or N/A leaves the\n"
    "student ungraded (未评分), which is not an error.\n";
