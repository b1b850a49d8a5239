// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/SheetOptions.h"

#include "grading/Echo.h"
#include "grading/InputError.h"

#include "engine/Hierarchy.h"

#include <algorithm>

std::optional<SheetEncoding> EncodingFromName(std::string_view name) {
    if (name == "utf-8")
        return SheetEncoding::Utf8;
    if (name == "gb18030")
        return SheetEncoding::Gb18030;
    if (name == "utf-16le")
        return SheetEncoding::Utf16Le;
    if (name == "utf-16be")
        return SheetEncoding::Utf16Be;
    return std::nullopt;
}

std::optional<SheetSeparator> SeparatorFromName(std::string_view name) {
    if (name == "comma")
        return SheetSeparator::Comma;
    if (name == "semicolon")
        return SheetSeparator::Semicolon;
    if (name == "tab")
        return SheetSeparator::Tab;
    return std::nullopt;
}

std::optional<SheetFormat> FormatFromName(std::string_view name) {
    if (name == "csv")
        return SheetFormat::Csv;
    if (name == "xlsx")
        return SheetFormat::Xlsx;
    return std::nullopt;
}

std::optional<BomChoice> BomFromName(std::string_view name) {
    if (name == "yes")
        return BomChoice::Yes;
    if (name == "no")
        return BomChoice::No;
    return std::nullopt;
}

std::string_view EncodingName(SheetEncoding encoding) {
    switch (encoding) {
    case SheetEncoding::Gb18030:
        return "GB18030";
    case SheetEncoding::Utf16Le:
        return "UTF-16LE";
    case SheetEncoding::Utf16Be:
        return "UTF-16BE";
    case SheetEncoding::Detect:
    case SheetEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

char SeparatorChar(SheetSeparator separator) {
    switch (separator) {
    case SheetSeparator::Semicolon:
        return ';';
    case SheetSeparator::Tab:
        return '\t';
    case SheetSeparator::Detect:
    case SheetSeparator::Comma:
        break;
    }
    return ',';
}

ColumnMapping ParseColumnMapping(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size())
        throw CInputError("--column " + Quoted(text) +
                              ": give it as MEASURE=HEADER (作业成绩=平时作业)",
                          InputErrorKind::BadColumnOption, {.value = EchoText(text)});
    ColumnMapping mapping{std::string(text.substr(0, equals)),
                          std::string(text.substr(equals + 1))};
    if (std::find(kMeasureLabels.begin(), kMeasureLabels.end(), mapping.measure) ==
        kMeasureLabels.end())
        throw CInputError("--column " + Quoted(text) + ": " + Quoted(mapping.measure) +
                              " is not one of the twelve measure labels",
                          InputErrorKind::UnknownMeasure,
                          {.column = EchoText(mapping.measure), .value = EchoText(text)});
    return mapping;
}

bool NameEndsWith(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size())
        return false;
    name = name.substr(name.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[i])
            return false;
    }
    return true;
}

bool WritesWorkbook(const SheetOptions& options, std::string_view outputPath) {
    if (options.format != SheetFormat::ByName)
        return options.format == SheetFormat::Xlsx;
    return NameEndsWith(outputPath, ".xlsx");
}
