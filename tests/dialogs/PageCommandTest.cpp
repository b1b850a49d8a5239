// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// 班级评分… on the pages: the program's command in the system menu of every
// page, above Close, and its opener called with the page's own window while
// the page stays open. The opener here only counts; the class window itself
// is tested in tests/desktop.
#include "DialogTesting.h"

#include "dialogs/CriteriaDlg.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/ResultDlg.h"
#include "framework/PageCommands.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>

using afxtest::ScriptedUser;

namespace {

class PageCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxAddPageCommand(IDM_CLASSWINDOW, "班级评分…", "Ctrl+G", [this](QWidget* owner) {
            ++m_opened;
            m_owner = owner;
        });
    }
    void TearDown() override { AfxRemovePageCommands(); }

    // The entry is there, with its key, and the window's Close after it.
    static void ExpectEntry(CWnd& page) {
        CMenu* menu = page.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        const auto& items = menu->Items();
        std::size_t at = items.size();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].id == IDM_CLASSWINDOW)
                at = i;
        ASSERT_LT(at, items.size());
        EXPECT_EQ(items[at].text, "班级评分…\tCtrl+G");
        bool closeAfter = false;
        for (std::size_t i = at + 1; i < items.size(); ++i)
            closeAfter = closeAfter || items[i].id == SC_CLOSE;
        EXPECT_TRUE(closeAfter);
    }

    template <class Page> void OpensFrom() {
        Page page;
        ScriptedUser user;
        user.Check([](CWnd& w) { ExpectEntry(w); })
            .SystemCommand(IDM_CLASSWINDOW)
            .Check([this](CWnd&) {
                // Back on the page, which is still open, once the window
                // the command opened has gone.
                EXPECT_EQ(m_opened, 1);
                EXPECT_NE(m_owner, nullptr);
            })
            .CloseWindow();
        EXPECT_EQ(page.DoModal(), IDCANCEL);
    }

    int m_opened = 0;
    QWidget* m_owner = nullptr;
};

TEST_F(PageCommandTest, OpensFromTheMainWindow) {
    OpensFrom<CCriteriaDlg>();
}

TEST_F(PageCommandTest, OpensFromAMeasurePage) {
    OpensFrom<CEducationDlg>();
}

TEST_F(PageCommandTest, OpensFromTheResultPage) {
    OpensFrom<CResultDlg>();
}

} // namespace
