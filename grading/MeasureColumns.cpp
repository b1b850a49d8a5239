// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/MeasureColumns.h"

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

namespace {

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// `text` without `suffix` at its end and the blanks before it.
bool DropSuffix(std::string_view& text, std::size_t at) {
    if (at == 0 || text[at - 1] != ' ')
        return false;
    text = TrimBlanks(text.substr(0, at));
    return true;
}

} // namespace

std::string_view StripPlatformSuffix(std::string_view header) {
    std::string_view text = TrimBlanks(header);
    // Blackboard: "Quiz 3 [Total Pts: 10 Score] |664617".
    if (const auto bar = text.rfind(" |");
        bar != std::string_view::npos && AllDigits(text.substr(bar + 2)))
        text = TrimBlanks(text.substr(0, bar));
    if (text.ends_with(']')) {
        const auto open = text.rfind(" [Total Pts: ");
        if (open != std::string_view::npos && text.find(']', open) == text.size() - 1)
            DropSuffix(text, open + 1);
    }
    // Moodle: "作业成绩 (Real)"; Canvas: "Quiz 1 (87568490)".
    if (text.ends_with(" (Real)"))
        DropSuffix(text, text.size() - 6);
    else if (text.ends_with(')')) {
        const auto open = text.rfind(" (");
        if (open != std::string_view::npos &&
            AllDigits(text.substr(open + 2, text.size() - open - 3)))
            DropSuffix(text, open + 1);
    }
    return text;
}

MeasureTargets TargetsOf(std::span<const ColumnMapping> mappings) {
    MeasureTargets targets;
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        targets[m] = kMeasureLabels[m];
    for (const ColumnMapping& mapping : mappings)
        for (std::size_t m = 0; m < kMeasureCount; ++m)
            if (mapping.measure == kMeasureLabels[m])
                targets[m] = mapping.header;
    return targets;
}

std::optional<std::size_t> MeasureNamedBy(std::string_view header, const MeasureTargets& targets) {
    const std::string_view trimmed = TrimBlanks(header);
    const std::string_view stripped = StripPlatformSuffix(header);
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        if (trimmed == targets[m] || stripped == targets[m])
            return m;
    return std::nullopt;
}

std::size_t CountMeasuresNamed(std::span<const std::string_view> fields,
                               const MeasureTargets& targets) {
    std::array<bool, kMeasureCount> seen{};
    std::size_t count = 0;
    for (const std::string_view field : fields) {
        if (field.empty())
            continue;
        const auto m = MeasureNamedBy(field, targets);
        if (m && !seen[*m]) {
            seen[*m] = true;
            ++count;
        }
    }
    return count;
}

MeasureColumns FindMeasureColumns(std::span<const std::string> header,
                                  const MeasureTargets& targets) {
    MeasureColumns found;
    std::array<std::size_t, kMeasureCount> count{};
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto m = MeasureNamedBy(header[i], targets);
        if (!m)
            continue;
        if (count[*m]++ == 0)
            found.columns[*m] = i;
    }
    for (std::size_t m = 0; m < kMeasureCount; ++m) {
        if (count[m] == 0)
            found.missing.push_back(m);
        else if (count[m] > 1)
            found.repeated.push_back(m);
    }
    return found;
}
