// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every window and box of the program carries the program's icon (resource
// 128), so that the taskbar shows it rather than a generic one: each page,
// the start-up picture, the about box, a message box and the class window,
// and whatever other top-level window is open beside them.
#include "DialogTesting.h"

#include "app/SplashDlg.h"
#include "desktop/ClassWindow.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/AppraisalDlg.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/PracticeDlg.h"
#include "dialogs/ResultDlg.h"
#include "framework/Gdi.h"
#include "framework/MessageBox.h"
#include "framework/QtBridge.h"
#include "framework/WinApp.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using afxtest::BoxRecord;
using afxtest::ScriptedUser;

namespace {

QImage ImageOf(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// `window` and every other visible top-level window show icon 128, at the
// sizes a taskbar and a title bar ask for.
void ExpectProgramIcon(QWidget* window, const char* what) {
    ASSERT_NE(window, nullptr) << what;
    EXPECT_TRUE(window->isWindow()) << what;
    const QIcon program =
        AfxIconOf(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME)));
    ASSERT_FALSE(program.isNull());
    QWidgetList windows = QApplication::topLevelWidgets();
    windows.removeAll(window);
    windows.prepend(window);
    int seen = 0;
    for (QWidget* w : windows) {
        if (w != window && !w->isVisible())
            continue;
        ++seen;
        const QIcon icon = w->windowIcon();
        ASSERT_FALSE(icon.isNull()) << what << ": " << w->metaObject()->className();
        for (const int size : {16, 32, 128})
            EXPECT_EQ(ImageOf(icon, size), ImageOf(program, size))
                << what << ": " << w->metaObject()->className() << " at " << size;
    }
    EXPECT_GE(seen, 1);
}

template <class Page> void PageCarriesIcon(const char* what) {
    Page page;
    ScriptedUser user;
    user.Check([what](CWnd& w) { ExpectProgramIcon(AfxWidgetOf(&w)->window(), what); })
        .CloseWindow();
    page.DoModal();
}

TEST(WindowIconTest, EveryPage) {
    PageCarriesIcon<CCriteriaDlg>("main window");
    PageCarriesIcon<CEducationDlg>("education page");
    PageCarriesIcon<CPracticeDlg>("practice page");
    PageCarriesIcon<CAppraisalDlg>("appraisal page");
    PageCarriesIcon<CResultDlg>("result page");
    PageCarriesIcon<CAboutDlg>("about box");
    PageCarriesIcon<CSplashDlg>("start-up picture");
}

TEST(WindowIconTest, NoticeBox) {
    ScriptedUser user;
    bool checked = false;
    user.AnswerBox([&checked](const BoxRecord&) {
        ExpectProgramIcon(QApplication::activeModalWidget(), "message box");
        checked = true;
    });
    AfxMessageBox("一个提示", MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(checked);
}

TEST(WindowIconTest, ClassWindow) {
    AfxEnsureToolkit(); // as the program has it before the class window opens
    CClassWindow window(nullptr);
    window.show();
    ExpectProgramIcon(&window, "class window");
}

} // namespace
