// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// How a score sheet is read and the graded sheet written: what a front lets
// the user choose (ostrel-cli's sheet options, the class window's fields),
// in one place so that every front offers the same choices with the same
// names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SheetEncoding { Detect, Utf8, Gb18030, Utf16Le, Utf16Be };
enum class SheetSeparator { Detect, Comma, Semicolon, Tab };
enum class SheetFormat { ByName, Csv, Xlsx };
enum class BomChoice { Auto, Yes, No };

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
    // Writing the graded sheet.
    BomChoice bom = BomChoice::Auto;
    SheetFormat format = SheetFormat::ByName;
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
