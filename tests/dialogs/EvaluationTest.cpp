// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A whole evaluation from the main window to the grade, and every way out of
// the page chain. Each ends the process from inside the main window's Next,
// so each is a death test on exit status 0.
#include "DialogTesting.h"

#include "dialogs/CriteriaDlg.h"
#include "engine/Hierarchy.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using afxtest::BoxRecord;
using afxtest::ScriptedUser;
using dialogtest::CaptionOf;
using dialogtest::ExpectNotice;
using dialogtest::FieldText;

namespace {

// Consistent judgements a(i, j) = 2^(j - i): element i weighs 2^(n-1-i) / (2^n - 1).
void TypeHalvingJudgements(ScriptedUser& user, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            user.Type(CellControlId(n, i, j), std::to_string(1 << (j - i)));
}

// All judgements 1: equal weights.
void TypeEqualJudgements(ScriptedUser& user, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            user.Type(CellControlId(n, i, j), "1");
}

void ExpectWeights(Node node, const std::vector<double>& expected) {
    const NodeArrays arrays = NodeArraysOf(theApp.m_model, node);
    ASSERT_EQ(static_cast<int>(expected.size()), arrays.order);
    for (int i = 0; i < arrays.order; ++i)
        EXPECT_NEAR(arrays.weights[i], expected[i], 1e-12) << static_cast<int>(node) << " " << i;
}

void ExpectEmpty(Node node) {
    ExpectWeights(node, std::vector<double>(NodeArraysOf(theApp.m_model, node).order, 0.0));
}

// Computes a consistent criteria matrix on the main window and presses Next.
void StartChain(ScriptedUser& user) {
    TypeHalvingJudgements(user, 3);
    user.Click(IDC_COMPUTE).AnswerBox(ExpectNotice).Click(IDC_NEXT).AnswerBox(ExpectNotice);
}

// Runs the main window as the start-up does; the chain never comes back.
void RunMainWindow(ScriptedUser& user, CCriteriaDlg& dlg) {
    dialogtest::AsMainWindow asMain(dlg);
    dialogtest::FailExitUnlessScriptDone(user);
    dlg.DoModal();
    std::_Exit(3);
}

// The scripted run inside the death test.
void WholeRun() {
    CCriteriaDlg dlg;
    ScriptedUser user;
    TypeHalvingJudgements(user, 3);
    user.Click(IDC_COMPUTE)
        .AnswerBox(ExpectNotice)
        .Check([](CWnd& w) {
            EXPECT_EQ(FieldText(w, IDC_STATUS_CRITERIA), "验证成功。");
            ExpectWeights(Node::Criteria, {4.0 / 7, 2.0 / 7, 1.0 / 7});
            ExpectEmpty(Node::Education);
        })
        .Click(IDC_NEXT)
        .AnswerBox(ExpectNotice);

    // Education: equal weights.
    user.Check([&dlg](CWnd& page) {
        EXPECT_EQ(CaptionOf(page), "教育学习");
        EXPECT_FALSE(dlg.IsWindowEnabled());
    });
    TypeEqualJudgements(user, 3);
    user.Click(IDC_COMPUTE)
        .Check([](CWnd& page) {
            EXPECT_EQ(FieldText(page, IDC_STATUS_EDUCATION), "验证成功。");
            ExpectWeights(Node::Education, {1.0 / 3, 1.0 / 3, 1.0 / 3});
            ExpectWeights(Node::Criteria, {4.0 / 7, 2.0 / 7, 1.0 / 7});
        })
        .Click(IDOK)
        .AnswerBox(ExpectNotice);

    // Practice: halving, 16/31 down to 1/31.
    user.Check([](CWnd& page) {
        EXPECT_EQ(CaptionOf(page), "实践经历");
        ExpectEmpty(Node::Practice);
    });
    TypeHalvingJudgements(user, 5);
    user.Click(IDC_COMPUTE)
        .Check([](CWnd& page) {
            EXPECT_EQ(FieldText(page, IDC_STATUS_PRACTICE), "验证成功。");
            ExpectWeights(Node::Practice, {16.0 / 31, 8.0 / 31, 4.0 / 31, 2.0 / 31, 1.0 / 31});
        })
        .Click(IDOK)
        .AnswerBox(ExpectNotice);

    // Appraisal: equal weights.
    user.Check([](CWnd& page) { EXPECT_EQ(CaptionOf(page), "获得评价"); });
    TypeEqualJudgements(user, 4);
    user.Click(IDC_COMPUTE)
        .Check([](CWnd& page) {
            EXPECT_EQ(FieldText(page, IDC_STATUS_APPRAISAL), "验证成功。");
            ExpectWeights(Node::Appraisal, {0.25, 0.25, 0.25, 0.25});
        })
        .Click(IDOK)
        .AnswerBox(ExpectNotice);

    // Result: 7 on every education measure gives 4/7 x 7 = 4; 31 on the
    // first practice measure 2/7 x 16/31 x 31 = 32/7; 28 on the last
    // appraisal measure 1/7 x 1/4 x 28 = 1. A measure taken from the
    // wrong place or weighed with the wrong weight shows in the total.
    user.Check([](CWnd& page) { EXPECT_EQ(CaptionOf(page), "结果"); });
    const char* scores[kMeasureCount] = {"7", "7", "7", "31", "0", "0",
                                         "0", "0", "0", "0",  "0", "28"};
    for (int n = 1; n <= kMeasureCount; ++n)
        user.Type(ScoreControlId(n), scores[n - 1]);
    user.Click(IDC_COMPUTE)
        .Check([&user](CWnd& page) {
            EXPECT_EQ(FieldText(page, IDC_RESULT), "优秀（9.57）");
            EXPECT_EQ(user.Boxes().size(), 5u);
            for (const BoxRecord& box : user.Boxes())
                EXPECT_TRUE(box.expected);
        })
        .Click(IDOK);
    RunMainWindow(user, dlg);
}

} // namespace

TEST(EvaluationDeathTest, WholeRunFromCriteriaToGrade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WholeRun(), ::testing::ExitedWithCode(0), "");
}

// Every way out of the chain ends the process at once with status 0: there
// is no way back to an earlier page or to the main window.
namespace {

struct Way {
    const char* name;
    int pagesPassed; // measure pages left with Next before the way out
    void (*leave)(ScriptedUser&);
};

void CloseByButton(ScriptedUser& u) {
    u.Click(IDCANCEL);
}

const Way kWays[] = {
    {"Close on the education page", 0, CloseByButton},
    {"Close on the practice page", 1, CloseByButton},
    {"Close on the appraisal page", 2, CloseByButton},
    {"End on the result page", 3, [](ScriptedUser& u) { u.Click(IDOK); }},
    {"close box of the result page", 3, [](ScriptedUser& u) { u.CloseWindow(); }},
    {"Esc on the result page", 3, [](ScriptedUser& u) { u.PressEscape(); }},
};

void LeaveBy(const Way& way) {
    CCriteriaDlg dlg;
    ScriptedUser user;
    StartChain(user);
    const int orders[] = {3, 5, 4};
    for (int p = 0; p < way.pagesPassed; ++p) {
        TypeEqualJudgements(user, orders[p]);
        user.Click(IDC_COMPUTE).Click(IDOK).AnswerBox(ExpectNotice);
    }
    way.leave(user);
    RunMainWindow(user, dlg);
}

// A page that cannot be built at all counts as left: the practice page's
// notice comes, then the page fails to open.
void PracticePageMissing() {
    dialogtest::TableWithout table(dialogtest::TableWithout::Dialog{IDD_PRACTICE});
    CCriteriaDlg dlg;
    ScriptedUser user;
    StartChain(user);
    TypeEqualJudgements(user, 3);
    user.Click(IDC_COMPUTE).Click(IDOK).AnswerBox(ExpectNotice);
    RunMainWindow(user, dlg);
}

} // namespace

TEST(EvaluationDeathTest, EveryWayOutEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        EXPECT_EXIT(LeaveBy(way), ::testing::ExitedWithCode(0), "");
    }
    EXPECT_EXIT(PracticePageMissing(), ::testing::ExitedWithCode(0), "");
}

// While the chain runs the main window is disabled under each page, and a
// press that reaches it all the same (here sent straight to it) neither opens
// a second chain nor clears the model. Between two pages, while a notice is
// open, the window is not disabled: the notice has no owner.
TEST(EvaluationDeathTest, MainWindowStartsNothingWhileItsChainRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CCriteriaDlg dlg;
            dialogtest::AsMainWindow asMain(dlg);
            ScriptedUser user;
            dialogtest::FailExitUnlessScriptDone(user);
            double weights[3] = {};
            auto pressNextAndCompute = [&dlg] {
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEXT, BN_CLICKED), 0);
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMPUTE, BN_CLICKED), 0);
            };
            auto modelUnchanged = [&weights] {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(theApp.m_model.m_criteriaWeights[i], weights[i]);
            };
            TypeHalvingJudgements(user, 3);
            user.Click(IDC_COMPUTE)
                .AnswerBox(ExpectNotice)
                .Check([&](CWnd&) {
                    std::copy_n(theApp.m_model.m_criteriaWeights, 3, weights);
                    EXPECT_NEAR(weights[0], 4.0 / 7, 1e-12);
                })
                .Click(IDC_NEXT)
                .AnswerBox(ExpectNotice)
                .Check([&](CWnd& page) {
                    EXPECT_EQ(CaptionOf(page), "教育学习");
                    EXPECT_FALSE(dlg.IsWindowEnabled());
                    pressNextAndCompute();
                    EXPECT_EQ(afxtest::InnermostWindow(), &page);
                    modelUnchanged();
                })
                // Next waits for a consistent matrix on this page too.
                .Type(CellControlId(3, 0, 1), "1")
                .Type(CellControlId(3, 0, 2), "1")
                .Type(CellControlId(3, 1, 2), "1")
                .Click(IDC_COMPUTE)
                .Click(IDOK)
                .AnswerBox([&](const BoxRecord& box) {
                    ExpectNotice(box);
                    EXPECT_TRUE(dlg.IsWindowEnabled());
                    pressNextAndCompute();
                    modelUnchanged();
                })
                .Check([&](CWnd& page) {
                    EXPECT_EQ(CaptionOf(page), "实践经历");
                    EXPECT_EQ(user.Boxes().size(), 3u);
                })
                .Click(IDCANCEL);
            dlg.DoModal();
            std::_Exit(3); // the chain never comes back
        },
        ::testing::ExitedWithCode(0), "");
}
