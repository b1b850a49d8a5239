// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its caption, icons and About entry, the drawing while
// minimised, its Compute with the notice and the reset of the whole model,
// and that it starts nothing while its page chain runs.
#include "DialogTesting.h"

#include "dialogs/CriteriaDlg.h"
#include "dialogs/DisplayStrings.h"
#include "engine/Hierarchy.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>

using afxtest::BoxRecord;
using afxtest::ScriptedUser;
using dialogtest::CaptionOf;
using dialogtest::ExpectNotice;
using dialogtest::FieldText;

namespace {

using dialogtest::FillModel;

constexpr int Cell(int row, int col) {
    return CellControlId(3, row, col);
}

const std::string kMainCaption = (APP_TITLE + APP_VERSION).Str();

// A value no Compute ever writes, in all 74 places of the model.
constexpr double kSentinel = 7.0;

bool NodeIs(Node which, double value) {
    NodeArrays node = NodeArraysOf(theApp.m_model, which);
    auto is = [value](double x) { return x == value; };
    return std::all_of(node.matrix, node.matrix + node.order * node.order, is) &&
           std::all_of(node.weights, node.weights + node.order, is);
}

// A consistent judgement: element 0 twice as important as 1, 1 twice as 2.
void TypeConsistentCriteria(ScriptedUser& user) {
    user.Type(Cell(0, 1), "2").Type(Cell(0, 2), "4").Type(Cell(1, 2), "2");
}

class MainWindowTest : public ::testing::Test {
protected:
    void TearDown() override { theApp.m_model.Reset(); }
};

} // namespace

TEST(IconPlacementTest, CentredWithTruncationTowardZero) {
    struct Case {
        RECT client;
        int cx, cy;
        LONG x, y;
    };
    const Case cases[] = {
        {{0, 0, 36, 36}, 32, 32, 2, 2},
        {{0, 0, 20, 36}, 32, 32, -5, 2},  // -11 / 2 is -5, not -6
        {{0, 0, 33, 35}, 32, 32, 1, 2},   // odd room rounds up
        {{10, 20, 46, 56}, 32, 32, 2, 2}, // only the size counts
    };
    for (const Case& c : cases) {
        const POINT at = CenteredIconOrigin(c.client, c.cx, c.cy);
        EXPECT_EQ(at.x, c.x) << c.client.right - c.client.left;
        EXPECT_EQ(at.y, c.y) << c.client.bottom - c.client.top;
    }
}

TEST_F(MainWindowTest, OpensWithCaptionIconsAboutEntryAndDefaults) {
    CCriteriaDlg dlg;
    ASSERT_NE(dlg.m_hIcon, nullptr);
    ScriptedUser user;
    user.Check([&](CWnd& w) {
            EXPECT_EQ(CaptionOf(w), kMainCaption);
            // Both icons were set to the loaded one: each setting hands it back.
            const LPARAM icon = reinterpret_cast<LPARAM>(dlg.m_hIcon);
            EXPECT_EQ(w.SendMessage(WM_SETICON, ICON_BIG, icon), icon);
            EXPECT_EQ(w.SendMessage(WM_SETICON, ICON_SMALL, icon), icon);
            EXPECT_EQ(w.SendMessage(WM_QUERYDRAGICON), icon);

            CMenu* menu = w.GetSystemMenu(FALSE);
            ASSERT_NE(menu, nullptr);
            const auto& items = menu->Items();
            ASSERT_GE(items.size(), 2u);
            EXPECT_EQ(items[items.size() - 2].flags & MF_SEPARATOR, MF_SEPARATOR);
            EXPECT_EQ(items.back().id, IDM_ABOUTBOX);
            EXPECT_EQ(items.back().text, "关于 Ostrel(&A)...");

            EXPECT_FALSE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled());
            EXPECT_EQ(FieldText(w, IDC_STATUS_CRITERIA), "");
            EXPECT_EQ(FieldText(w, Cell(0, 1)), "2");
            EXPECT_EQ(FieldText(w, Cell(1, 0)), "0.1");
            EXPECT_EQ(afxtest::FocusedControlId(), Cell(0, 1));
        })
        .Snapshot("main-window.png")
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(user.Boxes().empty());
}

TEST_F(MainWindowTest, EmptyAboutTextAddsNoMenuItems) {
    dialogtest::TableWithout table(dialogtest::TableWithout::String{IDS_ABOUTBOX});
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Check([](CWnd& w) {
            CMenu* menu = w.GetSystemMenu(FALSE);
            ASSERT_NE(menu, nullptr);
            for (const CMenu::Item& item : menu->Items())
                EXPECT_NE(item.id, IDM_ABOUTBOX);
            // The judgements files end the menu, with neither About's
            // separator nor its entry after them.
            ASSERT_FALSE(menu->Items().empty());
            EXPECT_EQ(menu->Items().back().id, IDM_OPEN_LAST_JUDGEMENTS);
            // The rest of the opening still happens.
            EXPECT_EQ(CaptionOf(w), kMainCaption);
        })
        .Click(IDCANCEL);
    dlg.DoModal();
}

// The low four bits of a system command are masked off, so all sixteen
// commands from 0x0010 open the About box; others get the window's own
// handling, which has nothing to do for most of them and ends the main
// window's run for close.
TEST_F(MainWindowTest, SystemCommandsOpenAboutOrGoToDefaultHandling) {
    CCriteriaDlg dlg;
    ScriptedUser user;
    const std::string about = "关于" + APP_TITLE.Str();
    // The commands go to the main window itself, whatever is innermost: a
    // step may run while a box that has just been closed is still unwinding.
    auto send = [&dlg](UINT id) { dlg.SendMessage(WM_SYSCOMMAND, id, 0); };
    for (UINT id : {0x0000u, 0x000Fu, 0x0020u, 0x0110u, SC_MAXIMIZE}) {
        user.Check([=](CWnd&) { send(id); }).Check([id](CWnd& w) {
            EXPECT_EQ(CaptionOf(w), kMainCaption) << id;
        });
    }
    // Through the menu, as a user chooses it.
    user.SystemCommand(IDM_ABOUTBOX)
        .Check([&](CWnd& w) { EXPECT_EQ(CaptionOf(w), about); })
        .Click(IDOK);
    for (UINT id = 0x0010; id <= 0x001F; ++id) {
        user.Check([=](CWnd&) { send(id); })
            .Check([&, id](CWnd& w) { EXPECT_EQ(CaptionOf(w), about) << id; })
            .PressEscape();
    }
    user.Check([=](CWnd&) { send(SC_CLOSE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(user.Boxes().empty());
}

// Minimised, the window paints its icon over the erased background; the
// placement arithmetic is IconPlacementTest's.
TEST_F(MainWindowTest, MinimisedWindowPaintsItsIcon) {
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Check([](CWnd& w) {
            w.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            EXPECT_TRUE(w.IsIconic());
        })
        .Snapshot("main-window-minimised.png")
        .Check([](CWnd& w) {
            w.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
            EXPECT_FALSE(w.IsIconic());
        })
        .Click(IDCANCEL);
    dlg.DoModal();
}

// The notice comes on every press and before the read: a bad field then
// reports itself, and the model, status and Next stay as they were.
TEST_F(MainWindowTest, NoticeBeforeTheReadAndNothingChangesAfterAFailedRead) {
    FillModel(kSentinel);
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Type(Cell(0, 2), "abc")
        .Click(IDC_COMPUTE)
        .AnswerBox(ExpectNotice)
        .AnswerBox([](const BoxRecord& box) {
            EXPECT_EQ(box.text, "请输入一个数字。");
            EXPECT_EQ(box.icon, MB_ICONWARNING);
        })
        .Check([](CWnd& w) {
            EXPECT_EQ(afxtest::FocusedControlId(), Cell(0, 2));
            EXPECT_EQ(FieldText(w, IDC_STATUS_CRITERIA), "");
            EXPECT_FALSE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled());
            for (const NodeInfo& info : kNodes)
                EXPECT_TRUE(NodeIs(info.node, kSentinel));
        })
        .Click(IDCANCEL);
    dlg.DoModal();
    EXPECT_EQ(user.Boxes().size(), 2u);
}

// Every Compute that gets past the read starts afresh: the measure nodes are
// cleared, whatever the result. The default judgements are inconsistent.
TEST_F(MainWindowTest, ComputeClearsTheWholeModelAndNextFollowsTheResult) {
    FillModel(kSentinel);
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Click(IDC_COMPUTE)
        .AnswerBox(ExpectNotice)
        .Check([](CWnd& w) {
            EXPECT_EQ(FieldText(w, IDC_STATUS_CRITERIA), "不满足一致性。");
            EXPECT_FALSE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled());
            EXPECT_EQ(FieldText(w, Cell(1, 0)), "0.5");
            EXPECT_EQ(FieldText(w, Cell(2, 1)), "0.25");
            EXPECT_NEAR(theApp.m_model.m_criteriaWeights[0], 0.51, 0.01);
            for (Node n : {Node::Education, Node::Practice, Node::Appraisal})
                EXPECT_TRUE(NodeIs(n, 0.0));
        })
        .Check([](CWnd&) { FillModel(kSentinel); });
    TypeConsistentCriteria(user);
    user.Click(IDC_COMPUTE)
        .AnswerBox(ExpectNotice)
        .Check([](CWnd& w) {
            EXPECT_EQ(FieldText(w, IDC_STATUS_CRITERIA), "验证成功。");
            EXPECT_TRUE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled());
            const CAhpModel& m = theApp.m_model;
            EXPECT_EQ(m.m_criteriaMatrix[3], 0.5);
            EXPECT_EQ(m.m_criteriaMatrix[6], 0.25);
            EXPECT_NEAR(m.m_criteriaWeights[0], 4.0 / 7, 1e-12);
            EXPECT_NEAR(m.m_criteriaWeights[2], 1.0 / 7, 1e-12);
            for (Node n : {Node::Education, Node::Practice, Node::Appraisal})
                EXPECT_TRUE(NodeIs(n, 0.0));
        })
        // The user's edit after it: the status, its tooltip and Next go (or
        // Next would go on with the judgements before the edit), while the
        // model keeps what the Compute left; a Compute whose read then fails
        // brings nothing back.
        .Type(Cell(0, 1), "0")
        .Check([](CWnd& w) {
            EXPECT_EQ(FieldText(w, IDC_STATUS_CRITERIA), "");
            EXPECT_EQ(afxtest::ToolTipOf(w, IDC_STATUS_CRITERIA), "");
            EXPECT_FALSE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled());
            EXPECT_EQ(FieldText(w, Cell(0, 1)), "0");
            EXPECT_EQ(theApp.m_model.m_criteriaMatrix[1], 2);
        })
        .Click(IDC_COMPUTE)
        .AnswerBox(ExpectNotice)
        .AnswerBox()
        .Check([](CWnd& w) { EXPECT_FALSE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled()); })
        .Type(Cell(0, 1), "2")
        .Click(IDC_COMPUTE)
        .AnswerBox(ExpectNotice)
        .Check([](CWnd& w) { EXPECT_TRUE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled()); })
        .Click(IDCANCEL);
    dlg.DoModal();
}

// The main window has no IDOK button (its Next is a command of its own), so
// Enter in a field does what it does on the measure pages: nothing while
// Next is disabled (no read, no box, the window stays), and Next once a
// Compute has enabled it. It never ends the window with what was typed.
TEST_F(MainWindowTest, EnterInAFieldIsNextOnceNextIsEnabled) {
    FillModel(kSentinel);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CCriteriaDlg dlg;
            dialogtest::AsMainWindow asMain(dlg);
            ScriptedUser user;
            dialogtest::FailExitUnlessScriptDone(user);
            user.Type(Cell(1, 2), "abc")
                .PressEnter()
                .Type(Cell(1, 2), "0.5")
                .PressEnter()
                .Check([](CWnd& w) {
                    EXPECT_TRUE(w.IsWindowVisible());
                    EXPECT_EQ(afxtest::InnermostWindow(), &w);
                    for (const NodeInfo& info : kNodes)
                        EXPECT_TRUE(NodeIs(info.node, kSentinel));
                });
            TypeConsistentCriteria(user);
            user.Click(IDC_COMPUTE)
                .AnswerBox(ExpectNotice)
                .PressTab() // into the grid, with nothing edited
                .PressEnter()
                .AnswerBox(ExpectNotice)
                .Check([&](CWnd& page) {
                    EXPECT_EQ(CaptionOf(page), "教育学习");
                    EXPECT_EQ(user.Boxes().size(), 2u);
                })
                .Click(IDCANCEL);
            dlg.DoModal();
            std::_Exit(3); // the chain never comes back
        },
        ::testing::ExitedWithCode(0), "");
}
