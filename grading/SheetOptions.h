// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// How a score sheet is read and the graded sheet written: what a front lets
// the user choose (ostrel-cli's sheet options, the class window's fields),
// in one place so that every front offers the same choices with the same
// names.
#pragma once

#include "engine/Hierarchy.h"
#include "engine/Score.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SheetEncoding { Detect, Utf8, Gb18030, Utf16Le, Utf16Be };
enum class SheetSeparator { Detect, Comma, Semicolon, Tab };
enum class SheetFormat { ByName, Csv, Xlsx };
enum class BomChoice { Auto, Yes, No };
// The language of what the command line adds to a graded sheet and says of
// its rows: English (what scripts read) or Chinese.
enum class OutputLanguage { En, Zh };

// How far down a sheet its header is looked for: title rows above it (the
// school's name, the course and the teacher, a group row over the labels)
// are a few, never pages of them.
inline constexpr std::size_t kHeaderSearchRows = 50;
inline constexpr std::size_t kHeaderSearchBytes = std::size_t{1} << 20;

// A measure read from a header of another name: 作业成绩=平时作业.
struct ColumnMapping {
    std::string measure; // one of the twelve measure labels
    std::string header;  // the sheet's header
};

struct SheetOptions {
    // Reading.
    SheetEncoding encoding = SheetEncoding::Detect;
    SheetSeparator separator = SheetSeparator::Detect;
    std::string sheet; // a workbook's sheet: a name, else a 1-based index; empty: the first
    std::vector<ColumnMapping> columns;
    // The header's row, from 1; 0: the first row among the first
    // kHeaderSearchRows that holds all twelve measures.
    std::size_t headerRow = 0;
    // Grading: the bands a total is graded on, and with the percent scheme
    // each measure's full marks (0: the score is out of 100 already).
    GradeScheme scheme = GradeScheme::FourBand;
    std::array<double, kMeasureCount> fullMarks{};
    // Writing the graded sheet.
    BomChoice bom = BomChoice::Auto;
    SheetFormat format = SheetFormat::ByName;
    OutputLanguage language = OutputLanguage::En;
};

// The names the fronts take and show, lower case: utf-8, gb18030, utf-16le,
// utf-16be; comma, semicolon, tab; csv, xlsx; yes, no.
std::optional<SheetEncoding> EncodingFromName(std::string_view name);
std::optional<SheetSeparator> SeparatorFromName(std::string_view name);
std::optional<SheetFormat> FormatFromName(std::string_view name);
std::optional<BomChoice> BomFromName(std::string_view name);
// The encoding as messages name it: UTF-8, GB18030, UTF-16LE, UTF-16BE.
std::string_view EncodingName(SheetEncoding encoding);
char SeparatorChar(SheetSeparator separator);

// "作业成绩=平时作业" as a mapping; a text without '=', with an empty side or
// a measure that is not one of the twelve labels is a CInputError saying so.
ColumnMapping ParseColumnMapping(std::string_view text);

// Whether `name` ends with `ending` (lower case), ASCII letters compared
// without case: "CLASS.XLSX" ends with ".xlsx".
bool NameEndsWith(std::string_view name, std::string_view ending);

// Whether the graded sheet goes out as a workbook: --format, else the
// output's name ending in .xlsx (in any case).
bool WritesWorkbook(const SheetOptions& options, std::string_view outputPath);
