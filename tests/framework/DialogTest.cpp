// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Modal runs, data exchange and message boxes, driven through the scripted user.
#include "TestDialogs.h"

#include "framework/testing/ScriptedUser.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using afxtest::ScriptedUser;

namespace {

CString FieldText(CWnd& dlg, int id) {
    CString text;
    dlg.GetDlgItem(id)->GetWindowText(text);
    return text;
}

class DialogTest : public ::testing::Test {
protected:
    TestResources m_resources;
};

} // namespace

TEST_F(DialogTest, DoModalReturnsTheEndValueOrMinusOneWithoutTemplate) {
    CFormDlg missing(nullptr, IDD_MISSING);
    EXPECT_EQ(missing.DoModal(), -1);

    CFormDlg dlg;
    ScriptedUser user;
    user.Check([&](CWnd& w) {
        EXPECT_EQ(&w, &dlg);
        EXPECT_NE(dlg.GetSafeHwnd(), nullptr);
        EXPECT_EQ(CWnd::FromHandle(dlg.GetSafeHwnd()), &dlg);
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(caption, "表单");
        dlg.EndDialog(1234);
    });
    EXPECT_EQ(dlg.DoModal(), 1234);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.m_destroys, 1);
}

TEST_F(DialogTest, OpensWithMembersShownFocusOnFirstTabStopAndTemplateStyles) {
    CFormDlg dlg;
    dlg.m_first = 0.1;
    dlg.m_second = 1.0 / 3.0;
    ScriptedUser user;
    user.Check([&](CWnd& w) {
        EXPECT_EQ(FieldText(w, IDC_FIRST), "0.1");
        EXPECT_EQ(FieldText(w, IDC_SECOND), "0.3333333333333333");
        EXPECT_EQ(FieldText(w, IDC_TEXT), "文字");
        EXPECT_EQ(afxtest::FocusedControlId(), IDCANCEL);
        EXPECT_FALSE(w.GetDlgItem(IDC_LOCKED)->IsWindowEnabled());
        EXPECT_TRUE(w.GetDlgItem(IDC_COMPUTE)->IsWindowEnabled());
        EXPECT_EQ(w.GetDlgItem(IDC_STATIC)->GetDlgCtrlID(), IDC_STATIC);
        EXPECT_EQ(w.GetDlgItem(4242), nullptr);
        CRect client;
        w.GetClientRect(&client);
        EXPECT_EQ(client, CRect(0, 0, 300, 135)); // 200 x 90 DU at 6 x 12
    });
    // Tab order is template order: Close, OK, Compute, then the fields.
    user.PressTab().Check([](CWnd&) { EXPECT_EQ(afxtest::FocusedControlId(), IDOK); });
    user.PressTab().PressTab().Check(
        [](CWnd&) { EXPECT_EQ(afxtest::FocusedControlId(), IDC_FIRST); });
    user.Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, UserCannotTypeIntoReadOnlyFieldsOrClickDisabledButtons) {
    struct Case {
        std::function<void(ScriptedUser&)> act;
        const char* failure;
    };
    const Case cases[] = {
        {[](ScriptedUser& u) { u.Type(IDC_TEXT, "x"); }, "read-only"},
        {[](ScriptedUser& u) { u.Click(IDC_LOCKED); }, "disabled"},
        {[](ScriptedUser& u) { u.Click(4242); }, "no control 4242"},
        {[](ScriptedUser& u) { u.AnswerBox(); }, "no message box is open"},
    };
    for (const Case& c : cases) {
        CFormDlg dlg;
        EXPECT_NONFATAL_FAILURE(
            {
                ScriptedUser user;
                c.act(user);
                user.Click(IDCANCEL);
                EXPECT_EQ(dlg.DoModal(), IDCANCEL);
            },
            c.failure);
        EXPECT_EQ(dlg.m_text, "文字");
    }
}

TEST_F(DialogTest, EachWayOutEndsWithItsResult) {
    struct Case {
        const char* name;
        std::function<void(ScriptedUser&)> act;
        int expected;
        double second; // OK reads the fields; every other way out does not
    };
    const Case cases[] = {
        {"OK button", [](ScriptedUser& u) { u.Type(IDC_SECOND, "4").Click(IDOK); }, IDOK, 4},
        {"Close button", [](ScriptedUser& u) { u.Type(IDC_SECOND, "4").Click(IDCANCEL); }, IDCANCEL,
         2},
        {"Enter in a field: default button",
         [](ScriptedUser& u) { u.Type(IDC_SECOND, "5").PressEnter(); }, IDOK, 5},
        {"Enter on a focused button: that button", [](ScriptedUser& u) { u.PressEnter(); },
         IDCANCEL, 2}, // the first focus is on Close
        {"Esc", [](ScriptedUser& u) { u.Type(IDC_SECOND, "3").PressEscape(); }, IDCANCEL, 2},
        {"close box", [](ScriptedUser& u) { u.CloseWindow(); }, IDCANCEL, 2},
        {"system menu Close", [](ScriptedUser& u) { u.SystemCommand(SC_CLOSE); }, IDCANCEL, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFormDlg dlg;
        ScriptedUser user;
        c.act(user);
        EXPECT_EQ(dlg.DoModal(), c.expected);
        EXPECT_EQ(dlg.m_second, c.second);
        EXPECT_EQ(dlg.m_destroys, 1);
    }
}

TEST_F(DialogTest, DialogWithoutDefaultButtonTakesEnterAsOk) {
    CFormDlg dlg(nullptr, IDD_PLAIN);
    ScriptedUser user;
    user.Type(IDC_FIRST, "8").PressEnter();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_first, 8);
}

TEST_F(DialogTest, OwnerIsDisabledDuringTheRunAndEnabledAfter) {
    struct CApp : CWinApp {
    } app;
    CFormDlg main;
    app.m_pMainWnd = &main;
    CFormDlg page; // no parent: the main window owns it
    bool ranInside = false;
    ScriptedUser user;
    user.Check([&](CWnd&) {
            EXPECT_TRUE(main.IsWindowEnabled());
            EXPECT_EQ(page.DoModal(), IDCANCEL);
            EXPECT_TRUE(main.IsWindowEnabled());
        })
        .Check([&](CWnd& w) {
            ranInside = true;
            EXPECT_EQ(&w, &page);
            EXPECT_FALSE(main.IsWindowEnabled());
            EXPECT_EQ(page.GetParent(), &main);
        })
        .Click(IDCANCEL) // the page
        .Click(IDOK);    // the main window
    EXPECT_EQ(main.DoModal(), IDOK);
    EXPECT_TRUE(ranInside);
}

TEST_F(DialogTest, ReadStopsAtFirstFailingFieldWithMessageAndFocus) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* first;
        const char* second;
        int failingField;
        const char* message;
        double first_after, second_after;
    };
    // Members start at 1 and 2. A number is stored before its range test; a
    // field after the failing one is not read.
    const Case cases[] = {
        {"abc", "7", IDC_FIRST, "请输入一个数字。", 1, 2},
        {" 12 ", "1,5", IDC_SECOND, "请输入一个数字。", 12, 2},
        {"2000", "7", IDC_FIRST, "请输入一个介于 0.001 和 1000 之间的数。", 2000, 2},
        {"0", "7", IDC_FIRST, "请输入一个介于 0.001 和 1000 之间的数。", 0, 2},
        {"5", "-1", IDC_SECOND, "请输入一个介于 0.001 和 1000 之间的数。", 5, -1},
        {"nan", "7", IDC_FIRST, "请输入一个数字。", 1, 2},
        // A number no double holds is a number out of range, stored as the
        // infinity it tends to; so is a fraction over 0.
        {"1e400", "7", IDC_FIRST, "请输入一个介于 0.001 和 1000 之间的数。", kInf, 2},
        {"4", "1/0", IDC_SECOND, "请输入一个介于 0.001 和 1000 之间的数。", 4, kInf},
        {"1／3", "1/5000", IDC_SECOND, "请输入一个介于 0.001 和 1000 之间的数。", 1.0 / 3,
         1.0 / 5000},
        {"1/", "7", IDC_FIRST, "请输入一个数字。", 1, 2},
        {"1/2/3", "7", IDC_FIRST, "请输入一个数字。", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        CFormDlg dlg;
        ScriptedUser user;
        user.Type(IDC_FIRST, c.first)
            .Type(IDC_SECOND, c.second)
            .Click(IDC_COMPUTE)
            .AnswerBox([&](const afxtest::BoxRecord& box) {
                EXPECT_EQ(box.text, c.message);
                EXPECT_EQ(box.icon, MB_ICONWARNING);
                EXPECT_EQ(box.owner, dlg.GetSafeHwnd());
                EXPECT_EQ(box.buttonText, "确定");
            })
            .Check([&](CWnd& w) {
                EXPECT_EQ(dlg.m_lastRead, FALSE);
                EXPECT_EQ(afxtest::FocusedControlId(), c.failingField);
                EXPECT_EQ(afxtest::SelectedText(w, c.failingField),
                          c.failingField == IDC_FIRST ? c.first : c.second);
            })
            .Click(IDOK) // OK reads again, fails again, stays open
            .AnswerBox()
            .Click(IDCANCEL);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_first, c.first_after);
        EXPECT_EQ(dlg.m_second, c.second_after);
        EXPECT_EQ(user.Boxes().size(), 2u);
    }
}

TEST_F(DialogTest, BoundsAreInclusiveAndShownValuesReadBack) {
    CFormDlg dlg;
    ScriptedUser user;
    user.Type(IDC_FIRST, "0.001")
        .Type(IDC_SECOND, "1000")
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& w) {
            EXPECT_EQ(dlg.m_lastRead, TRUE);
            EXPECT_EQ(dlg.m_first, 0.001);
            // A value shown by the write passes the read as the value does.
            dlg.m_first = 1.0 / 1002.0;
            dlg.m_second = 1000.0 / 1002.0;
            dlg.UpdateData(FALSE);
            EXPECT_EQ(FieldText(w, IDC_FIRST), "0.000998003992015968");
        })
        .Click(IDC_COMPUTE)
        .AnswerBox([](const afxtest::BoxRecord& box) {
            EXPECT_EQ(box.text, "请输入一个介于 0.001 和 1000 之间的数。");
        })
        .Check([&](CWnd&) { EXPECT_EQ(dlg.m_first, 1.0 / 1002.0); })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, MessageBoxesAreRecordedWithCaptionTextIconOwnerAndLanguage) {
    CFormDlg dlg;
    ScriptedUser user;
    user.AnswerBox().AnswerBox();
    EXPECT_EQ(MessageBoxA(nullptr, "示例程序", "Kestrova(x) ", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(MessageBoxExA(nullptr, "Can not allocate\t", "CPicture Error", MB_ICONERROR,
                            MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT)),
              IDOK);
    ASSERT_EQ(user.Boxes().size(), 2u);
    const afxtest::BoxRecord& notice = user.Boxes()[0];
    EXPECT_EQ(notice.caption, "Kestrova(x) ");
    EXPECT_EQ(notice.text, "示例程序");
    EXPECT_EQ(notice.icon, MB_ICONINFORMATION);
    EXPECT_EQ(notice.owner, nullptr);
    EXPECT_EQ(notice.buttonText, "确定");
    EXPECT_EQ(user.Boxes()[1].buttonText, "确定");
    EXPECT_EQ(user.Boxes()[1].icon, MB_ICONERROR);
    EXPECT_EQ(user.Boxes()[1].text, "Can not allocate\t");
}

TEST_F(DialogTest, UnexpectedBoxIsAFailureAndIsClosed) {
    ScriptedUser* user = nullptr;
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser u;
            user = &u;
            EXPECT_EQ(MessageBoxA(nullptr, "surprise", "cap", MB_OK), IDOK);
            EXPECT_FALSE(u.Boxes().at(0).expected);
            user = nullptr;
        },
        "did not expect");
    EXPECT_EQ(user, nullptr);
}

TEST_F(DialogTest, WatchdogEndsARunLeftOpenAfterTheScript) {
    CFormDlg dlg;
    int result = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            user.Type(IDC_FIRST, "3");
            result = dlg.DoModal();
        },
        "still open");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST_F(DialogTest, LongValuesInNarrowFieldsShowAsTooltip) {
    CFormDlg dlg;
    dlg.m_first = 0.5;
    dlg.m_second = 1.0 / 3.0;
    ScriptedUser user;
    user.Check([](CWnd& w) {
            EXPECT_EQ(afxtest::ToolTipOf(w, IDC_FIRST), "");
            EXPECT_EQ(afxtest::ToolTipOf(w, IDC_SECOND), "0.3333333333333333");
        })
        .Click(IDCANCEL);
    dlg.DoModal();
}
