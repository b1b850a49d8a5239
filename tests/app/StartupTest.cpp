// The start-up sequence: the splash first, then the main window as the
// application's main window, and FALSE once that closes.
#include "app/SplashDlg.h"
#include "appobject/EvalApp.h"
#include "dialogs/CriteriaDlg.h"
#include "framework/Framework.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

namespace {

UINT TemplateOf(CWnd& window) {
    auto* dialog = dynamic_cast<CDialog*>(&window);
    return dialog ? dialog->GetTemplateId() : 0;
}

TEST(Startup, SplashThenMainWindowThenFalse) {
    // How the splash ends does not change what follows it.
    enum class End { Timer, Click };
    for (End end : {End::Timer, End::Click}) {
        SCOPED_TRACE(end == End::Timer ? "timer" : "click");
        afxtest::ScriptedUser user;
        CWnd* splash = nullptr;
        user.Check([&](CWnd& window) {
            splash = &window;
            EXPECT_EQ(TemplateOf(window), static_cast<UINT>(IDD_SPLASH));
            EXPECT_NE(dynamic_cast<CSplashDlg*>(&window), nullptr);
            EXPECT_EQ(theApp.m_pMainWnd, nullptr) << "no main window while the splash shows";
        });
        if (end == End::Timer)
            user.AdvanceClock(3000);
        else
            user.LeftClick(20, 20);
        user.Check([&](CWnd& window) {
                EXPECT_NE(&window, splash);
                EXPECT_EQ(TemplateOf(window), static_cast<UINT>(IDD_CRITERIA));
                EXPECT_NE(dynamic_cast<CCriteriaDlg*>(&window), nullptr);
                EXPECT_EQ(theApp.m_pMainWnd, &window);
                EXPECT_EQ(theApp.GetMainWnd(), &window);
            })
            .CloseWindow();
        EXPECT_FALSE(theApp.InitInstance());
        EXPECT_EQ(user.StepsLeft(), 0u);
        EXPECT_TRUE(user.Boxes().empty());
        EXPECT_EQ(theApp.m_pMainWnd, nullptr) << "left pointing at a window object that is gone";
    }
}

} // namespace
