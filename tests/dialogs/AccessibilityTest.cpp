// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told of the pages, in real windows: the names and
// buddies the fields get from their labels, the consistency result in the
// status field's description. The AT-SPI walk of the built program (tests/app) checks
// the same from outside.
#include "DialogTesting.h"

#include "dialogs/CriteriaDlg.h"
#include "dialogs/PracticeDlg.h"
#include "dialogs/ResultDlg.h"
#include "engine/Hierarchy.h"
#include "engine/VerbalScale.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>

using afxtest::AccessibleDescriptionOf;
using afxtest::AccessibleNameOf;
using afxtest::BuddyLabelOf;
using afxtest::ScriptedUser;

namespace {

class AccessibilityTest : public ::testing::Test {
protected:
    void TearDown() override { theApp.m_model.Reset(); }
};

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

// Before a Compute the status field says it is the program's to fill in;
// after one, its description is the tooltip (the ratio and the best change).
// That the focus shows the tooltip needs an active window, which the
// offscreen platform does not give: the AT-SPI walk checks it on X.
TEST_F(AccessibilityTest, StatusFieldCarriesTheConsistencyResult) {
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Check([](CWnd& w) {
            EXPECT_EQ(AccessibleNameOf(w, IDC_STATUS_CRITERIA), "一致性检验结果");
            EXPECT_EQ(BuddyLabelOf(w, IDC_STATUS_CRITERIA), "一致性检验结果");
            EXPECT_EQ(AccessibleDescriptionOf(w, IDC_STATUS_CRITERIA), "由计算填写");
        })
        .Click(IDC_COMPUTE)
        .AnswerBox()
        .Check([](CWnd& w) {
            const std::string tip = afxtest::ToolTipOf(w, IDC_STATUS_CRITERIA);
            EXPECT_TRUE(StartsWith(tip, "一致性比率 CR = 0.1055\n最佳单项修改：")) << tip;
            EXPECT_EQ(AccessibleDescriptionOf(w, IDC_STATUS_CRITERIA), tip);
        })
        // A consistent matrix: the description follows the new tooltip.
        .Type(CellControlId(3, 0, 1), "1")
        .Type(CellControlId(3, 0, 2), "1")
        .Type(CellControlId(3, 1, 2), "1")
        .Click(IDC_COMPUTE)
        .AnswerBox()
        .Check([](CWnd& w) {
            EXPECT_EQ(AccessibleDescriptionOf(w, IDC_STATUS_CRITERIA), "一致性比率 CR = 0.0000");
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A cell is named by its row and column, a weight by its row; the cells the
// program fills in say so, the ones the user types into say what their
// judgement means.
TEST_F(AccessibilityTest, GridCellsAreNamedByTheirRowAndColumn) {
    CPracticeDlg page;
    ScriptedUser user;
    user.Check([](CWnd& w) {
            const auto labels = NodeElementLabels(Node::Practice);
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j <= 5; ++j) {
                    SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
                    const int id = CellControlId(5, i, j);
                    const std::string name = j < 5 ? std::string(labels[i]) + " 对 " + labels[j]
                                                   : std::string(labels[i]) + " 权重";
                    EXPECT_EQ(AccessibleNameOf(w, id), name);
                    // A judgement says what it means in words.
                    EXPECT_EQ(AccessibleDescriptionOf(w, id),
                              j < i || j == 5 ? "由计算填写"
                              : i == j        ? ""
                                              : JudgementDescription(Node::Practice, i, j,
                                                                     dialogtest::FieldText(w, id)));
                    EXPECT_EQ(BuddyLabelOf(w, id), "");
                }
        })
        .Click(IDCANCEL);
    EXPECT_EQ(page.DoModal(), IDCANCEL);
}

// Each score field is the buddy of the measure label beside it, so that a
// screen reader tells 作业成绩 from 获得奖励.
TEST_F(AccessibilityTest, ScoreFieldsAreLabelledByTheirMeasures) {
    CResultDlg dlg;
    ScriptedUser user;
    user.Check([](CWnd& w) {
            for (int n = 1; n <= kMeasureCount; ++n) {
                SCOPED_TRACE(n);
                EXPECT_EQ(AccessibleNameOf(w, ScoreControlId(n)), kMeasureLabels[n - 1]);
                EXPECT_EQ(BuddyLabelOf(w, ScoreControlId(n)), kMeasureLabels[n - 1]);
            }
            EXPECT_EQ(AccessibleNameOf(w, IDC_RESULT), "结果");
            EXPECT_EQ(BuddyLabelOf(w, IDC_RESULT), "结果");
            EXPECT_EQ(AccessibleDescriptionOf(w, IDC_RESULT), "由计算填写");
        })
        .PressEscape();
    dlg.DoModal();
}
