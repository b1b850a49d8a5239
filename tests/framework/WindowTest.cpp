// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Message maps, timers, the system menu, painting, icons and the end of the
// process from inside modal runs.
#include "TestDialogs.h"

#include "framework/QtBridge.h"
#include "framework/testing/ScriptedUser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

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

namespace {

QLineEdit* EditOf(CWnd& window, int id) {
    return qobject_cast<QLineEdit*>(AfxWidgetOf(window.GetDlgItem(id)));
}

void SendKey(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &release);
}

// The entries of the popup menu that is open now, without their '&'.
std::vector<std::string> OpenPopupEntries() {
    std::vector<std::string> entries;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries.push_back(action->text().remove(QLatin1Char('&')).toStdString());
    return entries;
}

bool Has(const std::vector<std::string>& entries, const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// Opens what `key` opens on the focused field of `window` and gives the
// entries of the popup that came, closing it; empty when none came.
std::vector<std::string> PopupFromKey(CWnd& window, int key, Qt::KeyboardModifiers mods) {
    std::vector<std::string> entries;
    // The system menu runs a loop of its own until it closes, so it is read
    // from inside that loop; the context menu is open once the key is in.
    QTimer reader; // goes with this frame, so it never outlives `entries`
    reader.setSingleShot(true);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            entries = OpenPopupEntries();
            popup->close();
        }
    });
    reader.start(0);
    QWidget* focus = AfxWidgetOf(&window)->focusWidget();
    SendKey(focus ? focus : AfxWidgetOf(&window), key, mods);
    if (QWidget* popup = QApplication::activePopupWidget()) {
        entries = OpenPopupEntries();
        popup->close();
    }
    QCoreApplication::processEvents();
    return entries;
}

} // namespace

// A read-only field shows its value on the window's face colour, unlike a
// field that takes input, and its text is still selected and copied.
TEST_F(WindowTest, ReadOnlyFieldHasTheFaceColourAndCopies) {
    CFormDlg dlg;
    dlg.m_text = "0.25";
    ScriptedUser user;
    user.Check([](CWnd& w) {
            QLineEdit* shown = EditOf(w, IDC_TEXT);
            QLineEdit* typed = EditOf(w, IDC_FIRST);
            ASSERT_TRUE(shown && typed);
            const QColor face = AfxWidgetOf(&w)->palette().color(QPalette::Window);
            const QImage picture = shown->grab().toImage();
            EXPECT_EQ(picture.pixelColor(picture.width() - 4, picture.height() / 2), face);
            const QImage other = typed->grab().toImage();
            EXPECT_NE(other.pixelColor(other.width() - 4, other.height() / 2), face);

            shown->setFocus(Qt::MouseFocusReason);
            shown->selectAll();
            EXPECT_EQ(afxtest::SelectedText(w, IDC_TEXT), "0.25");
            shown->copy();
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "0.25");
        })
        .Click(IDCANCEL);
    dlg.DoModal();
}

// F10 opens the system menu, as Alt+Space does; Shift+F10 opens the field's
// own context menu, whose entries are the toolkit's, in Chinese.
TEST_F(WindowTest, F10OpensTheSystemMenuAndShiftF10TheFieldsMenu) {
    CFormDlg dlg;
    ScriptedUser user;
    user.Type(IDC_FIRST, "3")
        .Check([](CWnd& w) {
            for (const auto& [key, mods] : {std::pair{Qt::Key_F10, Qt::NoModifier},
                                            std::pair{Qt::Key_Space, Qt::AltModifier}}) {
                SCOPED_TRACE(key);
                const std::vector<std::string> entries = PopupFromKey(w, key, mods);
                EXPECT_TRUE(Has(entries, "移动(M)"));
                EXPECT_TRUE(Has(entries, "关闭(C)"));
            }
            const std::vector<std::string> field = PopupFromKey(w, Qt::Key_F10, Qt::ShiftModifier);
            EXPECT_FALSE(Has(field, "移动(M)"));
            EXPECT_TRUE(Has(field, "复制(C)\tCtrl+C") || Has(field, "复制(C)")) << field.size();
            EXPECT_TRUE(Has(field, "全选\tCtrl+A") || Has(field, "全选")) << field.size();
            // The Menu key is the toolkit's, never the system menu.
            EXPECT_FALSE(Has(PopupFromKey(w, Qt::Key_Menu, Qt::NoModifier), "移动(M)"));
        })
        .Click(IDCANCEL);
    dlg.DoModal();
    EXPECT_TRUE(dlg.m_sysCommands.empty());
}

// A box is as wide as its caption needs, not only its text.
TEST_F(WindowTest, MessageBoxIsWideEnoughForItsCaption) {
    const std::string caption(60, 'W');
    ScriptedUser user;
    user.AnswerBox();
    MessageBoxA(nullptr, "短", caption.c_str(), MB_OK);
    ASSERT_EQ(user.Boxes().size(), 1u);
    const QFontMetrics metrics(QApplication::font());
    EXPECT_GE(user.Boxes()[0].width, metrics.horizontalAdvance(QString::fromStdString(caption)));
}

// The window manager's buttons are the template's: minimise and maximise
// only with their style bits, and the size is fixed.
TEST_F(WindowTest, WindowHintsFollowTheTemplateStyle) {
    struct Case {
        int id;
        bool minimize, maximize;
    };
    for (const Case c :
         {Case{IDD_FORM, false, false}, Case{IDD_PLAIN, true, false}, Case{IDD_HUGE, true, true}}) {
        SCOPED_TRACE(c.id);
        CFormDlg dlg(nullptr, static_cast<UINT>(c.id));
        ScriptedUser user;
        user.Check([&](CWnd& w) {
                const QWidget* widget = AfxWidgetOf(&w);
                const Qt::WindowFlags flags = widget->windowFlags();
                EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimize);
                EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximize);
                EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
                EXPECT_EQ(widget->minimumSize(), widget->maximumSize());
            })
            .CloseWindow();
        dlg.DoModal();
    }
}

// A window opens within the screen's available area: one larger than the
// area at its top-left corner, one whose owner sits at the screen's edge
// pulled back inside.
TEST_F(WindowTest, WindowsOpenWithinTheAvailableScreenArea) {
    AfxEnsureToolkit();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    {
        CFormDlg huge(nullptr, IDD_HUGE);
        ScriptedUser user;
        user.Check([&](CWnd& w) {
                const QWidget* widget = AfxWidgetOf(&w);
                ASSERT_GT(widget->width(), room.width());
                EXPECT_EQ(widget->pos(), room.topLeft());
            })
            .CloseWindow();
        huge.DoModal();
    }
    CFormDlg owner(nullptr, IDD_PLAIN);
    ScriptedUser user;
    user.Check([&](CWnd& w) {
            QWidget* widget = AfxWidgetOf(&w);
            widget->move(room.right() - widget->width() / 2, room.bottom() - widget->height() / 2);
            CFormDlg page(&w, IDD_FORM);
            page.DoModal();
        })
        .Check([&](CWnd& page) {
            const QRect r = AfxWidgetOf(&page)->geometry();
            EXPECT_TRUE(room.contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
                << room.width() << "x" << room.height() << " frame at "
                << AfxWidgetOf(&page)->frameGeometry().y();
        })
        .Click(IDCANCEL)
        .CloseWindow();
    owner.DoModal();
}

// A click on a window that a modal page keeps disabled, or its activation,
// brings the page forward, restored when it was minimised.
TEST_F(WindowTest, ClickOrActivationOfTheOwnerBringsTheModalPageForward) {
    CFormDlg owner(nullptr, IDD_PLAIN);
    QWidget* ownerWidget = nullptr;
    ScriptedUser user;
    user.Check([&](CWnd& w) {
            ownerWidget = AfxWidgetOf(&w);
            CFormDlg page(&w, IDD_FORM);
            page.DoModal();
        })
        .Check([&](CWnd& page) {
            QWidget* pageWidget = AfxWidgetOf(&page);
            pageWidget->showMinimized();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                              ownerWidget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(ownerWidget, &press);
            QCoreApplication::processEvents();
            EXPECT_FALSE(pageWidget->isMinimized());
            EXPECT_EQ(QApplication::activeWindow(), pageWidget);

            pageWidget->showMinimized();
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(ownerWidget, &activate);
            QCoreApplication::processEvents();
            EXPECT_FALSE(pageWidget->isMinimized());
            EXPECT_EQ(QApplication::activeWindow(), pageWidget);
        })
        .Click(IDCANCEL)
        .CloseWindow();
    owner.DoModal();
}

// Enter held down: only the press acts; the keyboard's repeats that follow
// end no window (a box, then the next window, would otherwise go one after
// the other).
TEST_F(WindowTest, RepeatsOfAHeldEnterOrEscEndNoWindow) {
    CFormDlg dlg;
    ScriptedUser user;
    user.Type(IDC_FIRST, "5")
        .Check([](CWnd& w) {
            QWidget* focus = AfxWidgetOf(&w)->focusWidget();
            for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(focus ? focus : AfxWidgetOf(&w), &repeat);
            }
            EXPECT_EQ(afxtest::InnermostWindow(), &w);
        })
        .PressEnter();
    EXPECT_EQ(dlg.DoModal(), IDOK);
}
