// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SheetOptions.h"

#include "cli/CliCore.h"

#include "grading/Echo.h"

#include "engine/Hierarchy.h"
#include "engine/NumberText.h"
#include "engine/Score.h"

#include <array>
#include <charconv>
#include <optional>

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
    app.add_option("--scheme", args.scheme,
                   "The grades: four-band (2/4/6, the default) or percent (百分制: 60/70/80/90).")
        ->type_name("S");
    app.add_option("--full-marks", args.fullMarks,
                   "With --scheme percent, each score out of N is taken as its share of 100: N "
                   "for every measure, or LABEL=N for one (may be repeated).")
        ->type_name("N|LABEL=N")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--language", args.language,
                   "en (the default, what scripts read) or zh (the added columns as 总分, 等级, "
                   "错误 and every row error in Chinese; for report its error lines only).")
        ->type_name("L");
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

namespace {

// A full mark: a plain decimal above 0 and at most the largest score.
double FullMarkOf(std::string_view command, std::string_view text, const std::string& given) {
    const std::optional<double> value = ParseNumber(text);
    if (!value || !(*value > 0) || *value > kScoreMax)
        throw CCliError(std::string(command) + ": --full-marks: " + Quoted(given) +
                        " is not a number above 0 and at most 1000 (or LABEL=N)");
    return *value;
}

// --full-marks N and LABEL=N: a label given alone overrides N, whatever
// the order.
std::array<double, kMeasureCount> FullMarksOf(std::string_view command,
                                              const std::vector<std::string>& given) {
    std::array<double, kMeasureCount> marks{};
    double all = 0;
    std::array<bool, kMeasureCount> own{};
    for (const std::string& text : given) {
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            all = FullMarkOf(command, text, text);
            continue;
        }
        const std::string_view label = std::string_view(text).substr(0, equals);
        std::size_t m = 0;
        while (m < kMeasureCount && label != kMeasureLabels[m])
            ++m;
        if (m == kMeasureCount)
            throw CCliError(std::string(command) + ": --full-marks: " + Quoted(label) +
                            " is not one of the twelve measure labels");
        marks[m] = FullMarkOf(command, std::string_view(text).substr(equals + 1), text);
        own[m] = true;
    }
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        if (!own[m])
            marks[m] = all;
    return marks;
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
    options.language = Choice(
        command, "--language", args.language,
        [](std::string_view name) -> std::optional<OutputLanguage> {
            if (name == "en")
                return OutputLanguage::En;
            if (name == "zh")
                return OutputLanguage::Zh;
            return std::nullopt;
        },
        "en or zh", OutputLanguage::En);
    options.scheme = Choice(command, "--scheme", args.scheme, GradeSchemeFromName,
                            "four-band or percent", GradeScheme::FourBand);
    if (!args.fullMarks.empty()) {
        if (options.scheme != GradeScheme::Percent)
            throw CCliError(std::string(command) +
                            ": --full-marks needs --scheme percent: the four bands grade the "
                            "scores as they are and have no full mark");
        options.fullMarks = FullMarksOf(command, args.fullMarks);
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
