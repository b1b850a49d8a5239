// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Names and status texts of the result codes of the weight computation.
#pragma once

#include "engine/AhpModel.h"

#include <array>

struct ResultText {
    int result;
    const char* name;   // "AHP_OK", ...
    const char* status; // what a comparison page shows for it
};

inline constexpr std::array<ResultText, 3> kResultTexts = {{
    {AHP_OK, "AHP_OK", "验证成功。"},
    {AHP_BAD_MATRIX, "AHP_BAD_MATRIX", "输入矩阵错误。"},
    {AHP_INCONSISTENT, "AHP_INCONSISTENT", "不满足一致性。"},
}};

// The entry of `result`; nullptr for a code that is none of the three.
constexpr const ResultText* FindResultText(int result) {
    for (const ResultText& text : kResultTexts)
        if (text.result == result)
            return &text;
    return nullptr;
}

// "AHP_OK", "AHP_BAD_MATRIX", "AHP_INCONSISTENT"; nullptr for any other code.
constexpr const char* ResultName(int result) {
    const ResultText* text = FindResultText(result);
    return text ? text->name : nullptr;
}

// "验证成功。", "输入矩阵错误。", "不满足一致性。"; nullptr for any other code.
constexpr const char* ResultStatusText(int result) {
    const ResultText* text = FindResultText(result);
    return text ? text->status : nullptr;
}
