// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a judgement means in words: Saaty's 1-9 scale with its usual Chinese
// words, for one pair of elements. A value a of the cell "A 对 B" favours A
// when it is above 1 and B when it is below; its intensity is a or 1/a.
#pragma once

#include "engine/Hierarchy.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The words of each intensity 1 to 9 (index 0 is unused): the odd steps are
// the scale's own, the even ones lie between their neighbours.
inline constexpr std::array<const char*, 10> kScaleWords = {
    "",
    "同等重要",
    "介于 同等重要 与 稍微重要 之间",
    "稍微重要",
    "介于 稍微重要 与 明显重要 之间",
    "明显重要",
    "介于 明显重要 与 强烈重要 之间",
    "强烈重要",
    "介于 强烈重要 与 极端重要 之间",
    "极端重要",
};

// What follows the words of every cell: the scale and how to type a value
// below 1.
inline constexpr const char* kScaleHint = "标度 1/9–9，可输入分数，如 1/3";

// The seventeen values of the scale, from 9 down through 1 to 1/9, as steps:
// k > 0 stands for k, k < 0 for 1/|k|.
inline constexpr std::array<int, 17> kScaleSteps = {9,  8,  7,  6,  5,  4,  3,  2, 1,
                                                    -2, -3, -4, -5, -6, -7, -8, -9};

// The value of a step (3 -> 3.0, -3 -> 1.0 / 3) and its text as typed ("3",
// "1/3"), which reads back to that value.
double ScaleStepValue(int step);
std::string ScaleStepText(int step);

// The step whose value is nearest `value` on the log scale (12 -> 9,
// 0.75 -> 1); `value` must be above 0 and finite.
int NearestScaleStep(double value);

// "A 比 B 稍微重要" for step 3 of the pair (A, B), "B 比 A 稍微重要" for step
// -3, "两者同等重要" for step 1.
std::string ScaleStepWords(std::string_view row, std::string_view column, int step);

// The whole text of a cell comparing `row` with `column` that holds `value`
// (nullopt: text that reads as no number): the words with the intensity, or
// for a value off the scale the words of the nearest step, then the scale.
//   3     "A 比 B 稍微重要（3）。标度 1/9–9，可输入分数，如 1/3"
//   0.75  "不在 1–9 标度上，最接近 两者同等重要（1）。标度 …"
// A value outside the judgements' bounds gets no words, only the scale: the
// page says what is wrong with it when it reads it.
std::string JudgementDescription(std::string_view row, std::string_view column,
                                 std::optional<double> value);

// The same for cell (i, j), i < j, of a node's grid, from the cell's text as
// the page reads it (a plain number or a fraction, "1/3").
std::string JudgementDescription(Node node, int i, int j, std::string_view text);
