// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a judgement: every value of the scale, values off it (the
// nearest step on the log scale) and text that is no judgement.
#include "engine/VerbalScale.h"

#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kHint = "标度 1/9–9，可输入分数，如 1/3";

// Written out, not built from the table, so a word or a side wrong in it
// shows here.
TEST(VerbalScale, EveryValueOfTheScaleInWordsForItsPair) {
    const struct {
        const char* text;
        const char* words;
    } cases[] = {
        {"9", "教育学习 比 实践经历 极端重要（9）。"},
        {"8", "教育学习 比 实践经历 介于 强烈重要 与 极端重要 之间（8）。"},
        {"7", "教育学习 比 实践经历 强烈重要（7）。"},
        {"6", "教育学习 比 实践经历 介于 明显重要 与 强烈重要 之间（6）。"},
        {"5", "教育学习 比 实践经历 明显重要（5）。"},
        {"4", "教育学习 比 实践经历 介于 稍微重要 与 明显重要 之间（4）。"},
        {"3", "教育学习 比 实践经历 稍微重要（3）。"},
        {"2", "教育学习 比 实践经历 介于 同等重要 与 稍微重要 之间（2）。"},
        {"1", "两者同等重要（1）。"},
        {"1/2", "实践经历 比 教育学习 介于 同等重要 与 稍微重要 之间（2）。"},
        {"0.5", "实践经历 比 教育学习 介于 同等重要 与 稍微重要 之间（2）。"},
        {"1/3", "实践经历 比 教育学习 稍微重要（3）。"},
        {"0.25", "实践经历 比 教育学习 介于 稍微重要 与 明显重要 之间（4）。"},
        {"1/5", "实践经历 比 教育学习 明显重要（5）。"},
        {"0.2", "实践经历 比 教育学习 明显重要（5）。"},
        {"1/6", "实践经历 比 教育学习 介于 明显重要 与 强烈重要 之间（6）。"},
        {"1/7", "实践经历 比 教育学习 强烈重要（7）。"},
        {"1/8", "实践经历 比 教育学习 介于 强烈重要 与 极端重要 之间（8）。"},
        {" 1 / 9 ", "实践经历 比 教育学习 极端重要（9）。"},
        {"9.0", "教育学习 比 实践经历 极端重要（9）。"},
        // Off the scale: the nearest step on the log scale.
        {"0.75", "不在 1–9 标度上，最接近 两者同等重要（1）。"},
        {"12", "不在 1–9 标度上，最接近 教育学习 比 实践经历 极端重要（9）。"},
        {"1000", "不在 1–9 标度上，最接近 教育学习 比 实践经历 极端重要（9）。"},
        {"0.001", "不在 1–9 标度上，最接近 实践经历 比 教育学习 极端重要（9）。"},
        {"2.5", "不在 1–9 标度上，最接近 教育学习 比 实践经历 稍微重要（3）。"},
        {"0.333", "不在 1–9 标度上，最接近 实践经历 比 教育学习 稍微重要（3）。"},
        {"1.4", "不在 1–9 标度上，最接近 两者同等重要（1）。"},
        {"1.5",
         "不在 1–9 标度上，最接近 教育学习 比 实践经历 介于 同等重要 与 稍微重要 之间（2）。"},
        // No judgement: the scale alone; the page's read says what is wrong.
        {"", ""},
        {"abc", ""},
        {"0", ""},
        {"-3", ""},
        {"2000", ""},
        {"0.0005", ""},
        {"1/0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JudgementDescription(Node::Criteria, 0, 1, c.text), std::string(c.words) + kHint);
    }
}

// The pair is the cell's own on every node: row first, column second.
TEST(VerbalScale, WordsNameTheCellsOwnPair) {
    EXPECT_EQ(JudgementDescription(Node::Practice, 3, 4, "7"),
              std::string("出错几率 比 纠错能力 强烈重要（7）。") + kHint);
    EXPECT_EQ(JudgementDescription(Node::Appraisal, 0, 3, "1/4"),
              std::string("获得奖励 比 老师评价 介于 稍微重要 与 明显重要 之间（4）。") + kHint);
    EXPECT_EQ(JudgementDescription(Node::Education, 1, 2, "3"),
              std::string("考试成绩 比 教育学历 稍微重要（3）。") + kHint);
}

// The menu's values: from 9 down to 1/9, each typed text reading back to
// the step's value, and the nearest step of each value its own.
TEST(VerbalScale, StepsTextsAndNearest) {
    ASSERT_EQ(kScaleSteps.front(), 9);
    ASSERT_EQ(kScaleSteps.back(), -9);
    EXPECT_EQ(ScaleStepText(9), "9");
    EXPECT_EQ(ScaleStepText(-3), "1/3");
    EXPECT_EQ(ScaleStepWords("甲", "乙", -9), "乙 比 甲 极端重要");
    EXPECT_EQ(ScaleStepWords("甲", "乙", 1), "两者同等重要");
    for (const int step : kScaleSteps) {
        SCOPED_TRACE(step);
        const NumberReading typed = ReadNumberOrFraction(ScaleStepText(step));
        ASSERT_EQ(typed.status, NumberStatus::Number);
        EXPECT_EQ(typed.value, ScaleStepValue(step));
        EXPECT_EQ(NearestScaleStep(ScaleStepValue(step)), step);
    }
}

} // namespace
