// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The display strings, the notice box and the About box.
#include "DialogTesting.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/DisplayStrings.h"
#include "dialogs/Notice.h"
#include "framework/testing/ScriptedUser.h"

#include <gtest/gtest.h>

using afxtest::ScriptedUser;
using dialogtest::CaptionOf;

TEST(DisplayStringsTest, BlanksAndJoinsAreExact) {
    const std::string address = APP_WEB_ADDRESS.Str();
    // Only ever shown: a documentation-only domain can never be reached.
    ASSERT_GT(address.size(), 8u);
    EXPECT_EQ(address.substr(address.size() - 8), ".example");

    EXPECT_EQ(APP_TITLE, "Kestrova(" + address + ") ");
    EXPECT_EQ(APP_VERSION, " 1.0 ");
    EXPECT_EQ(APP_NOTICE, address + "示例程序");
    EXPECT_EQ((APP_TITLE + APP_VERSION).Str(), "Kestrova(www.kestrova.example)  1.0 ");
    EXPECT_EQ(("关于" + APP_TITLE).Str(), "关于Kestrova(www.kestrova.example) ");
}

TEST(NoticeTest, InformationBoxWithoutOwner) {
    ScriptedUser user;
    user.AnswerBox();
    EXPECT_EQ(ShowNotice(APP_NOTICE), IDOK);
    ASSERT_EQ(user.Boxes().size(), 1u);
    dialogtest::ExpectNotice(user.Boxes()[0]);
    // The text is whatever the caller passes; the caption stays the title.
    user.AnswerBox([](const afxtest::BoxRecord& box) {
        EXPECT_EQ(box.text, "其他");
        EXPECT_EQ(box.caption, APP_TITLE.Str());
    });
    ShowNotice("其他");
}

// Every way out of the box, and the same caption on each opening: the box
// keeps nothing between two runs.
TEST(AboutBoxTest, CaptionEachTimeAndEveryWayOut) {
    struct Way {
        const char* name;
        void (*leave)(ScriptedUser&);
        int result;
    };
    const Way ways[] = {
        {"OK", [](ScriptedUser& u) { u.Click(IDOK); }, IDOK},
        {"Enter", [](ScriptedUser& u) { u.PressEnter(); }, IDOK},
        {"Esc", [](ScriptedUser& u) { u.PressEscape(); }, IDCANCEL},
        {"close box", [](ScriptedUser& u) { u.CloseWindow(); }, IDCANCEL},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CAboutDlg dlg;
        ScriptedUser user;
        user.Check([](CWnd& w) {
            EXPECT_EQ(CaptionOf(w), "关于" + APP_TITLE.Str());
            EXPECT_EQ(afxtest::FocusedControlId(), IDOK);
        });
        way.leave(user);
        EXPECT_EQ(dlg.DoModal(), way.result);
        EXPECT_TRUE(user.Boxes().empty());
    }
}

TEST(AboutBoxTest, Snapshot) {
    CAboutDlg dlg;
    ScriptedUser user;
    user.Snapshot("about.png").Click(IDOK);
    dlg.DoModal();
}
