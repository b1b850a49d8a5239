// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SheetOptions.h"

#include "cli/CliCore.h"

#include "grading/Echo.h"

#include <charconv>

void AddSheetOptions(CLI::App& app, SheetArgs& args, bool writing) {
    app.add_option("--encoding", args.encoding,
                   "The sheet's encoding: utf-8, gb18030, utf-16le or utf-16be (found from the "
                   "sheet when not given).")
        ->type_name("E");
    app.add_option("--separator", args.separator,
                   "The CSV separator: comma, semicolon or tab (found from the header when not "
                   "given).")
        ->type_name("S");
    app.add_option("--sheet", args.sheet,
                   "A workbook's sheet: its name, else its number from 1 (the first when not "
                   "given).")
        ->type_name("SHEET");
    app.add_option("--column", args.columns,
                   "Read a measure from a header of another name: 作业成绩=平时作业 (may be "
                   "repeated).")
        ->type_name("LABEL=HEADER")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--header-row", args.headerRow,
                   "The header's row, from 1 (when not given: the first of the first 50 rows "
                   "that names all twelve measures; the rows above it are copied as titles).")
        ->type_name("N");
    if (!writing)
        return;
    app.add_option("--bom", args.bom,
                   "Start the graded CSV with a byte-order mark: yes or no (when not given: yes "
                   "when the sheet had one or was not UTF-8).")
        ->type_name("B");
    app.add_option("--format", args.format,
                   "The graded sheet's format: csv or xlsx (when not given: xlsx for an OUT "
                   "ending in .xlsx).")
        ->type_name("F");
}

namespace {

template <class T, class From>
T Choice(std::string_view command, std::string_view option, const std::string& given, From from,
         std::string_view names, T fallback) {
    if (given.empty())
        return fallback;
    const auto value = from(given);
    if (!value)
        throw CCliError(std::string(command) + ": " + std::string(option) + ": " + Quoted(given) +
                        " is not " + std::string(names));
    return *value;
}

} // namespace

SheetOptions SheetOptionsOf(std::string_view command, const SheetArgs& args) {
    SheetOptions options;
    options.encoding = Choice(command, "--encoding", args.encoding, EncodingFromName,
                              "utf-8, gb18030, utf-16le or utf-16be", SheetEncoding::Detect);
    options.separator = Choice(command, "--separator", args.separator, SeparatorFromName,
                               "comma, semicolon or tab", SheetSeparator::Detect);
    options.bom = Choice(command, "--bom", args.bom, BomFromName, "yes or no", BomChoice::Auto);
    options.format = Choice(command, "--format", args.format, FormatFromName, "csv or xlsx",
                            SheetFormat::ByName);
    options.sheet = args.sheet;
    if (!args.headerRow.empty()) {
        // A sheet holds at most Excel's 1048576 rows; a CSV more, but no
        // header stands that far down.
        constexpr std::size_t kMaxHeaderRow = 1048576;
        const char* end = args.headerRow.data() + args.headerRow.size();
        const auto [ptr, error] = std::from_chars(args.headerRow.data(), end, options.headerRow);
        if (error != std::errc() || ptr != end || options.headerRow < 1 ||
            options.headerRow > kMaxHeaderRow)
            throw CCliError(std::string(command) + ": --header-row: " + Quoted(args.headerRow) +
                            " is not a row number from 1 to " + std::to_string(kMaxHeaderRow));
    }
    for (const std::string& column : args.columns) {
        try {
            options.columns.push_back(ParseColumnMapping(column));
        } catch (const CInputError& e) {
            throw CCliError(std::string(command) + ": " + e.what());
        }
    }
    return options;
}
