// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader reads of the pages' fields, built from the same labels
// the templates show: a grid cell is named by its row and column labels, a
// weight by its row, a field with one label beside it by that label, which
// also becomes its buddy. Included by the templates only.
#pragma once

#include "framework/Resources.h"
#include "res/resource.h"

#include <array>
#include <cstddef>
#include <span>

namespace accessible {

// The description of every field the program fills in.
inline constexpr const char* kComputedDescription = "由计算填写";
inline constexpr const char* kCellJoiner = " 对 ";
inline constexpr const char* kWeightJoiner = " ";

// A name made at compile time, kept in static storage beside the table.
struct Name {
    char text[48]{};
};

constexpr Name Join(const char* first, const char* joiner, const char* second) {
    Name name;
    std::size_t at = 0;
    auto put = [&](const char* s) {
        for (; *s; ++s) {
            if (at + 1 >= sizeof name.text)
                throw "an accessible name is too long";
            name.text[at++] = *s;
        }
    };
    put(first);
    put(joiner);
    put(second);
    return name;
}

constexpr bool SameText(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// The template index of the one label with `text`; a label that is missing
// or stands twice does not compile.
constexpr int LabelIndex(std::span<const ControlTemplate> controls, const char* text) {
    int found = -1;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != ControlKind::Static || !controls[i].text ||
            !SameText(controls[i].text, text))
            continue;
        if (found >= 0)
            throw "a label that names a field stands twice";
        found = static_cast<int>(i);
    }
    if (found < 0)
        throw "no label for a field";
    return found;
}

// The names of a comparison page's grid, row-major: "ROW 对 COLUMN", and
// "ROW 权重" for the weight column.
template <int N>
constexpr std::array<Name, static_cast<std::size_t>(N*(N + 1))>
GridNames(std::span<const char* const> labels, const char* weightLabel) {
    std::array<Name, static_cast<std::size_t>(N * (N + 1))> names{};
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= N; ++j)
            names[static_cast<std::size_t>(i * (N + 1) + j)] =
                j < N ? Join(labels[i], kCellJoiner, labels[j])
                      : Join(labels[i], kWeightJoiner, weightLabel);
    return names;
}

// A comparison page's fields: the grid in field order, then the status field,
// which its label names. The cells below the diagonal and the weights are the
// program's to fill in.
template <int N>
constexpr std::array<AccessibleControl, static_cast<std::size_t>(N*(N + 1) + 1)>
PageControls(const std::array<Name, static_cast<std::size_t>(N*(N + 1))>& names,
             const char* statusLabel, std::span<const ControlTemplate> controls) {
    std::array<AccessibleControl, static_cast<std::size_t>(N * (N + 1) + 1)> out{};
    std::size_t at = 0;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= N; ++j) {
            const bool computed = j < i || j == N;
            out[at] = {CellControlId(N, i, j), names[at].text,
                       computed ? kComputedDescription : nullptr, -1};
            ++at;
        }
    out[at] = {StatusControlId(N), statusLabel, kComputedDescription,
               LabelIndex(controls, statusLabel), true};
    return out;
}

} // namespace accessible
