// Message maps, timers, the system menu, painting, icons and the end of the
// process from inside modal runs.
#include "TestDialogs.h"

#include "framework/QtBridge.h"
#include "framework/Testing.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

using afxtest::ScriptedUser;

namespace {

std::vector<std::string> g_calls;

class CHelpApp : public CWinApp {
public:
    int m_helps = 0;

protected:
    afx_msg void OnHelpCounted() { ++m_helps; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelpCounted)
END_MESSAGE_MAP()

// The program's own form of the entry: the base class's handler.
class CPlainHelpApp : public CWinApp {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPlainHelpApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

class CBaseDlg : public CDialog {
public:
    CBaseDlg() : CDialog(IDD_FORM) {}

protected:
    afx_msg void OnCompute() { g_calls.push_back("base compute"); }
    afx_msg void OnBaseOk() {
        g_calls.push_back("base ok");
        CDialog::OnOK();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseDlg, CDialog)
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
ON_COMMAND(IDOK, OnBaseOk)
END_MESSAGE_MAP()

class CDerivedDlg : public CBaseDlg {
protected:
    afx_msg void OnCompute() { g_calls.push_back("derived compute"); }
    afx_msg void OnPaint() {
        g_calls.push_back("paint");
        Default(); // the framework's background
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedDlg, CBaseDlg)
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
ON_WM_PAINT()
END_MESSAGE_MAP()

// A splash-like window: a timer, a click, a picture painted over the client.
class CTimedDlg : public CDialog {
public:
    CTimedDlg() : CDialog(IDD_BARE) {}
    UINT_PTR m_timer = 0;
    std::vector<UINT_PTR> m_ticks;
    CPoint m_click{-1, -1};
    BOOL m_killedOnDestroy = -1;
    HICON m_icon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_TEST));

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_timer = SetTimer(1, 3000, nullptr);
        return TRUE;
    }

protected:
    afx_msg void OnTimer(UINT_PTR id) {
        m_ticks.push_back(id);
        KillTimer(m_timer);
        EndDialog(0);
        Default();
    }
    afx_msg void OnLButtonDown(UINT flags, CPoint point) {
        EXPECT_TRUE(flags & 0x0001);
        m_click = point;
        EndDialog(5);
        Default();
    }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        QPainter* painter = AfxPainterOf(&dc);
        ASSERT_NE(painter, nullptr);
        painter->fillRect(QRect(0, 0, client.Width(), client.Height()), Qt::green);
        dc.DrawIcon(10, 10, m_icon);
    }
    afx_msg void OnDestroy() {
        CWnd::OnDestroy();
        m_killedOnDestroy = KillTimer(m_timer);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimedDlg, CDialog)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    TestResources m_resources;
};

} // namespace

TEST_F(WindowTest, MapsRouteDerivedFirstThenBaseThenTheApplication) {
    CHelpApp app;
    CDerivedDlg dlg;
    ScriptedUser user;
    user.Click(IDC_COMPUTE).PressHelp().Click(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(app.m_helps, 1);
    std::erase(g_calls, "paint"); // offscreen windows may or may not paint
    EXPECT_EQ(g_calls, (std::vector<std::string>{"derived compute", "base ok"}));

    // WM_PAINT reaches the handler, whose Default() paints the background.
    CDerivedDlg painted;
    ScriptedUser painter;
    painter
        .Check([&](CWnd& w) {
            g_calls.clear();
            QImage image = AfxWidgetOf(&w)->grab().toImage();
            EXPECT_EQ(g_calls, std::vector<std::string>{"paint"});
            EXPECT_EQ(image.pixelColor(2, 2), AfxWidgetOf(&w)->palette().window().color());
        })
        .Click(IDCANCEL);
    painted.DoModal();

    CPlainHelpApp plain; // CWinApp::OnHelp: nothing to show, nothing happens
    EXPECT_TRUE(plain.OnCmdMsg(ID_HELP, 0));
    EXPECT_EQ(AfxGetApp(), &plain);
}

TEST_F(WindowTest, TimerFiresOnTheTestClockAndDestroyRunsLast) {
    CTimedDlg dlg;
    ScriptedUser user;
    user.AdvanceClock(2999)
        .Check([&](CWnd&) {
            EXPECT_EQ(dlg.m_timer, 1u);
            EXPECT_TRUE(dlg.m_ticks.empty());
            EXPECT_EQ(dlg.SetTimer(0, 10, nullptr), 0u);
        })
        .AdvanceClock(1);
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(dlg.m_ticks, std::vector<UINT_PTR>{1});
    EXPECT_EQ(dlg.m_killedOnDestroy, FALSE); // OnTimer had killed it
}

TEST_F(WindowTest, ClickEndsTheRunAndPaintDrawsIntoTheClient) {
    CTimedDlg dlg;
    ScriptedUser user;
    const std::string path = std::string(OSTREL_TEST_OUTPUT) + "/timed.png";
    user.Check([&](CWnd& w) {
            EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
            EXPECT_EQ(w.GetSystemMenu(FALSE), nullptr); // no WS_SYSMENU
            ASSERT_TRUE(AfxSaveWindowImage(&w, path.c_str()));
            QImage image(QString::fromStdString(path));
            ASSERT_EQ(image.size(), QSize(175, 81)); // 100 x 50 DU at 10-pt 宋体's 7 x 13
            EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::green));
            EXPECT_EQ(image.pixelColor(20, 20), QColor(200, 0, 0)); // the icon's 32 x 32
            EXPECT_EQ(image.pixelColor(45, 45), QColor(Qt::green));
        })
        .LeftClick(30, 40);
    EXPECT_EQ(dlg.DoModal(), 5);
    EXPECT_EQ(dlg.m_click, CPoint(30, 40));
    EXPECT_EQ(dlg.m_killedOnDestroy, TRUE);
}

TEST_F(WindowTest, SystemMenuCarriesWindowCommandsAndAppendedEntries) {
    CFormDlg dlg;
    ScriptedUser user;
    user.Check([&](CWnd& w) {
            CMenu* menu = CMenu::FromHandle(w.GetSystemMenu(FALSE)->GetSafeHmenu());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->GetMenuItemCount(), 3); // Move, separator, Close
            EXPECT_EQ(menu->GetMenuItemID(0), SC_MOVE);
            EXPECT_EQ(menu->GetMenuState(SC_MINIMIZE), static_cast<UINT>(-1));
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, 0x0010, "关于 Ostrel(&A)...");
            EXPECT_EQ(menu->GetMenuItemCount(), 5);
            EXPECT_EQ(w.GetSystemMenu(FALSE), menu);
        })
        .SystemCommand(0x0010)
        .Check([&](CWnd&) { EXPECT_EQ(dlg.m_sysCommands, std::vector<UINT>{0x0010}); })
        .SystemCommand(SC_CLOSE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_sysCommands, (std::vector<UINT>{0x0010, SC_CLOSE}));
    EXPECT_EQ(dlg.m_sysCommands.size(), 2u);

    // With a minimize box: Minimize and Restore follow the window's state.
    CFormDlg plain(nullptr, IDD_PLAIN);
    ScriptedUser second;
    second.SystemCommand(SC_MINIMIZE)
        .Check([](CWnd& w) { EXPECT_TRUE(w.IsIconic()); })
        .SystemCommand(SC_RESTORE)
        .Check([](CWnd& w) { EXPECT_FALSE(w.IsIconic()); })
        .CloseWindow();
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
}

TEST_F(WindowTest, IconsLoadOnceAndBecomeTheWindowIcon) {
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(IDI_TEST), RT_GROUP_ICON);
    HICON icon = LoadIconA(module, MAKEINTRESOURCE(IDI_TEST));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(IDI_TEST)), icon);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(IDI_TEST + 1)), nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);

    CFormDlg dlg(nullptr, IDD_PLAIN);
    ScriptedUser user;
    user.Check([&](CWnd& w) {
            EXPECT_EQ(w.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
            EXPECT_EQ(w.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)),
                      reinterpret_cast<LRESULT>(icon));
            EXPECT_FALSE(AfxWidgetOf(&w)->windowIcon().isNull());
        })
        .Snapshot(std::string(OSTREL_TEST_OUTPUT) + "/plain.png")
        .CloseWindow();
    dlg.DoModal();
}

TEST(WindowDeathTest, ExitFromInsideNestedRunsEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static CHelpApp app; // destroyed by the exit, as a global would be
            TestResources resources;
            CFormDlg outer;
            app.m_pMainWnd = &outer;
            CFormDlg inner;
            ScriptedUser user;
            // Two dialogs and a box open when the process ends.
            user.Check([&](CWnd&) { inner.DoModal(); })
                .Check([&](CWnd&) { MessageBoxA(nullptr, "last", "box", MB_OK); })
                .AnswerBox([](const afxtest::BoxRecord&) { std::exit(0); });
            outer.DoModal();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}
