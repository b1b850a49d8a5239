// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in fields under a comma-decimal C locale (made for the test with
// localedef, found through LOCPATH): the exchange must not notice.
#include "TestDialogs.h"

#include "framework/testing/ScriptedUser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

TEST(LocaleTest, FieldsShowAndReadPointDecimalsWhateverTheLocale) {
    TestResources resources;
    CFormDlg dlg;
    dlg.m_first = 0.5;
    dlg.m_second = 0.001;
    afxtest::ScriptedUser user;
    user.Check([&](CWnd& w) {
            // After the toolkit's start, which sets the locale as it likes.
            setenv("LOCPATH", OSTREL_TEST_LOCALES, 1);
            ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
            dlg.UpdateData(FALSE);
            CString text;
            w.GetDlgItem(IDC_FIRST)->GetWindowText(text);
            EXPECT_EQ(text, "0.5");
            w.GetDlgItem(IDC_SECOND)->GetWindowText(text);
            EXPECT_EQ(text, "0.001");
        })
        .Type(IDC_FIRST, "0.25")
        .Type(IDC_SECOND, "0,5")
        .Click(IDOK)
        .AnswerBox([](const afxtest::BoxRecord& box) { EXPECT_EQ(box.text, "请输入一个数字。"); })
        .Type(IDC_SECOND, "1000")
        .Click(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_first, 0.25);
    EXPECT_EQ(dlg.m_second, 1000);
    std::setlocale(LC_ALL, "C");
}
