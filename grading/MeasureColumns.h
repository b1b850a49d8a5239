// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Which columns of a header hold the twelve measures: by their labels, by
// the headers a teacher maps them to (--column 作业成绩=平时作业), and through
// the suffixes learning platforms add to a column's name.
#pragma once

#include "grading/InputError.h"
#include "grading/SheetOptions.h"

#include "engine/Hierarchy.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// `text` without the spaces and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// `header` without the blanks around it and without the suffixes learning
// platforms append: " (Real)" (Moodle), " [Total Pts: N ...] |ID"
// (Blackboard) and " (NUMBER)" (Canvas).
std::string_view StripPlatformSuffix(std::string_view header);

// The header each measure is looked for under: its label, or its mapping.
using MeasureTargets = std::array<std::string, kMeasureCount>;
MeasureTargets TargetsOf(std::span<const ColumnMapping> mappings);

// The measure `header` names (its index), or nullopt: the header as it is or
// stripped of a platform's suffix equals the measure's target.
std::optional<std::size_t> MeasureNamedBy(std::string_view header, const MeasureTargets& targets);

// How many of the twelve measures `fields` name, each counted once: a row
// that names all twelve is a header.
std::size_t CountMeasuresNamed(std::span<const std::string_view> fields,
                               const MeasureTargets& targets);

// Where each measure stands in a header; `missing` and `repeated` list the
// measures (indices) found in no column or in more than one.
struct MeasureColumns {
    std::array<std::size_t, kMeasureCount> columns{};
    std::vector<std::size_t> missing;
    std::vector<std::size_t> repeated;
    bool Complete() const { return missing.empty() && repeated.empty(); }
};
MeasureColumns FindMeasureColumns(std::span<const std::string> header,
                                  const MeasureTargets& targets);

// A header that lacks measures (or holds one twice), as data for a window
// that lets the user choose the columns, and as the one-line message.
class CMeasureColumnsError : public CInputError {
public:
    CMeasureColumnsError(const std::string& message, InputErrorKind kind, InputErrorDetails details,
                         MeasureColumns found, std::vector<std::string> header)
        : CInputError(message, kind, std::move(details)), m_found(std::move(found)),
          m_header(std::move(header)) {}
    // The measures missing or repeated, and every header of the sheet.
    const MeasureColumns& Found() const { return m_found; }
    const std::vector<std::string>& Header() const { return m_header; }

private:
    MeasureColumns m_found;
    std::vector<std::string> m_header;
};
