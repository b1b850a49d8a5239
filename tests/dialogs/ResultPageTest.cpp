// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The result page on its own: the read with its bounds, Compute that goes on
// after a failed read, and the ways the page ends.
#include "DialogTesting.h"

#include "dialogs/ResultDlg.h"
#include "engine/Hierarchy.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

using afxtest::BoxRecord;
using afxtest::ScriptedUser;
using dialogtest::FieldText;

namespace {

using dialogtest::EqualWeights;

void ExpectWarning(const BoxRecord& box) {
    EXPECT_EQ(box.icon, MB_ICONWARNING);
}

class ResultPageTest : public ::testing::Test {
protected:
    void SetUp() override { EqualWeights(); }
    void TearDown() override { theApp.m_model.Reset(); }
};

} // namespace

TEST_F(ResultPageTest, FreshPageShowsZerosAndComputesTheLowestGrade) {
    CResultDlg dlg;
    ScriptedUser user;
    user.Check([](CWnd& w) {
            EXPECT_EQ(dialogtest::CaptionOf(w), "结果");
            EXPECT_EQ(afxtest::FocusedControlId(), ScoreControlId(1));
            for (int n = 1; n <= kMeasureCount; ++n)
                EXPECT_EQ(FieldText(w, ScoreControlId(n)), "0") << "score " << n;
            EXPECT_EQ(FieldText(w, IDC_RESULT), "");
        })
        .Click(IDC_COMPUTE)
        .Check([](CWnd& w) { EXPECT_EQ(FieldText(w, IDC_RESULT), "不及格（0.00）"); })
        .CloseWindow();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Compute shows no notice of its own.
    EXPECT_TRUE(user.Boxes().empty());
}

// 0 is a real score here; only values outside [0, 1000] stop End.
TEST_F(ResultPageTest, BoundsOfAScoreDecideWhetherEndCloses) {
    struct Case {
        const char* text;
        bool passes;
    };
    const Case cases[] = {{"0", true}, {"1000", true}, {"-1", false}, {"1000.5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (int n : {1, kMeasureCount}) {
            CResultDlg dlg;
            ScriptedUser user;
            user.Type(ScoreControlId(n), c.text).Click(IDOK);
            if (!c.passes) {
                user.AnswerBox(ExpectWarning)
                    .Check(
                        [n](CWnd&) { EXPECT_EQ(afxtest::FocusedControlId(), ScoreControlId(n)); })
                    .CloseWindow();
            }
            EXPECT_EQ(dlg.DoModal(), c.passes ? IDOK : IDCANCEL);
            EXPECT_EQ(user.Boxes().size(), c.passes ? 0u : 1u);
        }
    }
}

// A score the read refuses computes nothing: neither a number out of range
// (stored before the test that rejects it) nor the previous value of a field
// that held no number counts. The old grade goes and the typed text stays.
TEST_F(ResultPageTest, RefusedScoreComputesNothingAndKeepsWhatWasTyped) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"2000", "请输入一个介于 0 和 1000 之间的数。"}, {"abc", "请输入一个数字。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CResultDlg dlg;
        ScriptedUser user;
        for (int n = 1; n <= kMeasureCount; ++n)
            user.Type(ScoreControlId(n), "1");
        user.Click(IDC_COMPUTE).Check([](CWnd& w) {
            EXPECT_EQ(FieldText(w, IDC_RESULT), "不及格（1.00）");
        });
        for (int n = 1; n <= kMeasureCount; ++n)
            user.Type(ScoreControlId(n), n == 4 ? c.text : "5");
        user.Click(IDC_COMPUTE)
            .AnswerBox([&](const BoxRecord& box) {
                EXPECT_EQ(box.icon, MB_ICONWARNING);
                EXPECT_EQ(box.text, c.message);
            })
            .Check([&](CWnd& w) {
                EXPECT_EQ(FieldText(w, IDC_RESULT), "");
                for (int n = 1; n <= kMeasureCount; ++n)
                    EXPECT_EQ(FieldText(w, ScoreControlId(n)), n == 4 ? c.text : "5")
                        << "score " << n;
            })
            .CloseWindow();
        dlg.DoModal();
    }
}

// A grade stands for the scores it came from: the user's edit of a score
// takes it away until the next Compute.
TEST_F(ResultPageTest, EditAfterComputeEmptiesTheResult) {
    CResultDlg dlg;
    ScriptedUser user;
    user.Click(IDC_COMPUTE)
        .Check([](CWnd& w) { EXPECT_EQ(FieldText(w, IDC_RESULT), "不及格（0.00）"); })
        .Type(ScoreControlId(7), "3")
        .Check([](CWnd& w) { EXPECT_EQ(FieldText(w, IDC_RESULT), ""); })
        .Click(IDC_COMPUTE)
        .Check([](CWnd& w) { EXPECT_EQ(FieldText(w, IDC_RESULT), "不及格（0.20）"); })
        .CloseWindow();
    dlg.DoModal();
}

// End is the default button and has the first focus.
TEST_F(ResultPageTest, EnterComputesAndOnlyEndEndsThePage) {
    // Right after the page opens, in a score field, in the result field and
    // on Compute, Enter computes and the page stays with what was typed.
    CResultDlg dlg;
    ScriptedUser user;
    auto computedAndOpen = [](std::string grade) {
        return [grade](CWnd& w) {
            EXPECT_EQ(afxtest::InnermostWindow(), &w);
            EXPECT_EQ(FieldText(w, IDC_RESULT), grade);
        };
    };
    // 1000 in the first score, each measure of 教育学习 weighing 1/3 of 1/3.
    const std::string oneNinth = "优秀（111.11）";
    user.PressEnter()
        .Check(computedAndOpen("不及格（0.00）"))
        .Type(ScoreControlId(1), "1000")
        .Check(computedAndOpen(""))
        .PressEnter()
        .Check(computedAndOpen(oneNinth))
        .Check([](CWnd& w) { EXPECT_EQ(FieldText(w, ScoreControlId(1)), "1000"); });
    // A bad score: the read reports it and nothing ends.
    user.Type(ScoreControlId(2), "abc")
        .PressEnter()
        .AnswerBox()
        .Check(computedAndOpen(""))
        .Type(ScoreControlId(2), "0");
    // Tab to the result field and to Compute, Enter on each.
    for (int n = 3; n <= kMeasureCount + 1; ++n)
        user.PressTab();
    user.PressEnter()
        .Check(computedAndOpen(oneNinth))
        .Check([](CWnd& w) { w.GetDlgItem(IDC_COMPUTE)->SetFocus(); })
        .PressEnter()
        .Check(computedAndOpen(oneNinth))
        // End still ends the page, by Enter or Space on it as by a click.
        .Check([](CWnd& w) { w.GetDlgItem(IDOK)->SetFocus(); })
        .PressEnter();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_scores[0], 1000.0);
    ASSERT_EQ(user.Boxes().size(), 1u);
    EXPECT_EQ(user.Boxes()[0].text, "请输入一个数字。");
}

// The close box and Esc leave without reading, bad fields or not.
TEST_F(ResultPageTest, CloseBoxAndEscLeaveWithoutReading) {
    for (bool escape : {false, true}) {
        CResultDlg dlg;
        ScriptedUser user;
        user.Type(ScoreControlId(5), "abc");
        if (escape)
            user.PressEscape();
        else
            user.CloseWindow();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(user.Boxes().empty());
    }
}

TEST_F(ResultPageTest, Snapshot) {
    CResultDlg dlg;
    ScriptedUser user;
    const char* scores[] = {"90", "85", "70", "60", "75", "80",
                            "95", "65", "88", "72", "91", "100"};
    for (int n = 1; n <= kMeasureCount; ++n)
        user.Type(ScoreControlId(n), scores[n - 1]);
    user.Click(IDC_COMPUTE).Snapshot("result-page.png").CloseWindow();
    dlg.DoModal();
}
