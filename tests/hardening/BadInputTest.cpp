// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a person can type into a field, swept over a judgement cell of the
// main window and a score of the result page: each text is either refused
// with the framework's own message, the focus on the field and the model as
// it was, or read as the number it plainly is. Nothing else happens to it.
#include "../dialogs/DialogTesting.h"

#include "dialogs/CriteriaDlg.h"
#include "dialogs/ResultDlg.h"
#include "engine/Hierarchy.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using afxtest::BoxRecord;
using afxtest::ScriptedUser;
using dialogtest::FieldText;

namespace {

using dialogtest::FillModel;
using dialogtest::ModelContents;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr const char* kNotANumber = "请输入一个数字。";
constexpr const char* kCellRange = "请输入一个介于 0.001 和 1000 之间的数。";
constexpr const char* kScoreRange = "请输入一个介于 0 和 1000 之间的数。";

enum class Outcome { NotANumber, OutOfRange, Number };

struct Typed {
    const char* name;
    std::string text;
    Outcome cell;       // in a judgement cell, 0.001 to 1000
    Outcome score;      // in a score field, 0 to 1000
    double value = 0.0; // when read as a number
    // By name: gtest would otherwise print the bytes, padding and all.
    friend void PrintTo(const Typed& t, std::ostream* os) { *os << t.name; }
};

// Long texts are cut by the field at its length limit, whatever that is;
// what it keeps is the first part of what was typed, and that decides.
const std::vector<Typed>& Texts() {
    using enum Outcome;
    static const std::vector<Typed> texts = {
        {"Empty", "", NotANumber, NotANumber},
        {"Blanks", "   ", NotANumber, NotANumber},
        {"TabsAndBlanks", "\t \t", NotANumber, NotANumber},
        // A number too long for a double is a number all the same: out of
        // range, held as infinity. One too small for it is the nearest
        // double, 0, which a score may be and a judgement may not.
        {"LongDigits", std::string(100000, '9'), OutOfRange, OutOfRange, kInf},
        {"LongLetters", std::string(100000, 'x'), NotANumber, NotANumber},
        {"LongOne", "1." + std::string(99998, '0'), Number, Number, 1.0},
        {"TooLarge", "1e400", OutOfRange, OutOfRange, kInf},
        {"TooSmall", "1e-400", OutOfRange, Number, 0.0},
        // A reciprocal as people write it: one division of two plain
        // decimals, in either width, bounded as the value it stands for.
        {"Fraction", "1/3", Number, Number, 1.0 / 3},
        {"FullWidthFraction", "１／４", Number, Number, 0.25},
        {"FractionWithBlanks", " 2 / 7 ", Number, Number, 2.0 / 7},
        {"FractionBelowCellRange", "1/5000", OutOfRange, Number, 1.0 / 5000},
        {"FractionOverZero", "1/0", OutOfRange, OutOfRange, kInf},
        {"FractionWithoutDenominator", "1/", NotANumber, NotANumber},
        {"TwoSlashes", "1/2/3", NotANumber, NotANumber},
        {"NegativeZero", "-0", OutOfRange, Number, -0.0},
        {"Hexadecimal", "0x10", NotANumber, NotANumber},
        {"SurroundingBlanks", " 5 ", Number, Number, 5.0},
        {"DecimalComma", "1,5", NotANumber, NotANumber},
        {"TrailingZeros", "1.000", Number, Number, 1.0},
        // What a Chinese input method gives in full-width or Chinese
        // punctuation mode reads as its ASCII form; other scripts' digits,
        // the full-width comma and a mixture with letters stay refused.
        {"FullWidthDigit", "５", Number, Number, 5.0},
        {"FullWidthDecimal", "０．５", Number, Number, 0.5},
        {"FullWidthSigns", "＋１２", Number, Number, 12.0},
        {"FullWidthMinus", "－３", OutOfRange, OutOfRange, -3.0},
        {"IdeographicFullStop", "２。５", Number, Number, 2.5},
        {"IdeographicSpaces", "\u3000 ７\u3000", Number, Number, 7.0},
        {"FullWidthComma", "１，５", NotANumber, NotANumber},
        {"ArabicIndicDigit", "٣", NotANumber, NotANumber},
        {"ExponentWithoutDigits", "1e", NotANumber, NotANumber},
        {"MixedWidthWithLetter", "1２a", NotANumber, NotANumber},
        {"IdeographicSpaceInside", "1\u30005", NotANumber, NotANumber},
        {"NaN", "NaN", NotANumber, NotANumber},
        {"Inf", "inf", NotANumber, NotANumber},
        {"LeadingPlus", "+5", Number, Number, 5.0},
        {"Negative", "-5", OutOfRange, OutOfRange, -5.0},
        {"BelowCellRange", "0.0009", OutOfRange, Number, 0.0009},
        {"AboveRange", "1000.000001", OutOfRange, OutOfRange, 1000.000001},
        {"Exponent", "1e3", Number, Number, 1000.0},
        {"ControlCharacter", "\x01", NotANumber, NotANumber},
        {"BellAfterDigit", "5\a", NotANumber, NotANumber},
        {"EscapeBeforeDigit",
         "\x1b"
         "5",
         NotANumber, NotANumber},
        {"DeleteCharacter", "5\x7f", NotANumber, NotANumber},
        {"NulInside",
         std::string("1\0"
                     "5",
                     3),
         NotANumber, NotANumber},
    };
    return texts;
}

constexpr int Cell(int row, int col) {
    return CellControlId(3, row, col);
}

// A value no Compute ever writes, in all 74 places of the model.
constexpr double kSentinel = 7.0;

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The field keeps the start of what was typed: nothing is added or changed.
void ExpectPrefixOfTyped(const std::string& shown, const std::string& typed) {
    EXPECT_EQ(typed.compare(0, shown.size(), shown), 0)
        << "the field shows text that was not typed (" << shown.size() << " bytes)";
}

class BadInput : public testing::TestWithParam<Typed> {
protected:
    void TearDown() override { theApp.m_model.Reset(); }
};

TEST_P(BadInput, InAJudgementCell) {
    const Typed& t = GetParam();
    FillModel(kSentinel);
    const std::vector<double> before = ModelContents();
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Type(Cell(0, 1), t.text)
        .Check([&](CWnd& w) { ExpectPrefixOfTyped(FieldText(w, Cell(0, 1)), t.text); })
        .Click(IDC_COMPUTE)
        .AnswerBox(dialogtest::ExpectNotice);
    if (t.cell == Outcome::Number) {
        user.Check([&](CWnd& w) {
            const double a01 = theApp.m_model.m_criteriaMatrix[1];
            EXPECT_PRED2(SameBits, a01, t.value);
            EXPECT_PRED2(SameBits, theApp.m_model.m_criteriaMatrix[3], 1.0 / t.value);
            EXPECT_NE(FieldText(w, IDC_STATUS_CRITERIA), "");
        });
    } else {
        user.AnswerBox([&](const BoxRecord& box) {
                EXPECT_EQ(box.text, t.cell == Outcome::NotANumber ? kNotANumber : kCellRange);
                EXPECT_EQ(box.icon, MB_ICONWARNING);
            })
            .Check([&](CWnd& w) {
                EXPECT_EQ(afxtest::FocusedControlId(), Cell(0, 1));
                EXPECT_EQ(FieldText(w, IDC_STATUS_CRITERIA), "");
                EXPECT_FALSE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled());
                EXPECT_EQ(ModelContents(), before);
            });
    }
    user.Click(IDCANCEL);
    dlg.DoModal();
    EXPECT_EQ(user.StepsLeft(), 0u);
}

TEST_P(BadInput, InAScore) {
    const Typed& t = GetParam();
    FillModel(kSentinel);
    const std::vector<double> before = ModelContents();
    CResultDlg dlg;
    ScriptedUser user;
    user.Type(ScoreControlId(1), t.text)
        .Check([&](CWnd& w) { ExpectPrefixOfTyped(FieldText(w, ScoreControlId(1)), t.text); })
        .Click(IDC_COMPUTE);
    if (t.score != Outcome::Number) {
        user.AnswerBox([&](const BoxRecord& box) {
                EXPECT_EQ(box.text, t.score == Outcome::NotANumber ? kNotANumber : kScoreRange);
                EXPECT_EQ(box.icon, MB_ICONWARNING);
            })
            .Check([&](CWnd&) { EXPECT_EQ(afxtest::FocusedControlId(), ScoreControlId(1)); });
    }
    // The page reads the weights and never writes the model; a refused
    // score computes no grade.
    user.Check([&](CWnd& w) {
            EXPECT_EQ(ModelContents(), before);
            EXPECT_EQ(FieldText(w, IDC_RESULT).empty(), t.score != Outcome::Number);
        })
        .CloseWindow();
    dlg.DoModal();
    EXPECT_EQ(user.StepsLeft(), 0u);
    // A number is stored before its range test; text that is not one leaves
    // the score as it was.
    if (t.score == Outcome::NotANumber)
        EXPECT_EQ(dlg.m_scores[0], 0.0);
    else
        EXPECT_PRED2(SameBits, dlg.m_scores[0], t.value);
}

INSTANTIATE_TEST_SUITE_P(Typed, BadInput, testing::ValuesIn(Texts()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
