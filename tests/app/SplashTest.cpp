// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The splash screen: how it ends (timer, click), that its timer goes with its
// window, and what it paints. Runs in a folder that holds st.jpg, so theApp
// holds the real start-up picture as it does in the program.
#include "app/SplashDlg.h"
#include "appobject/EvalApp.h"
#include "framework/Framework.h"
#include "framework/ImageDC.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kData = OSTREL_APP_TEST_DATA;
const fs::path kOutput = OSTREL_APP_TEST_OUTPUT;

int Channel(DWORD rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

bool Near(DWORD a, DWORD b, int tolerance = 24) {
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return false;
    return true;
}

// The window's client size as the splash itself sees it.
CRect ClientOf(CWnd& window) {
    CRect client;
    window.GetClientRect(&client);
    return client;
}

// A PNG written by a snapshot, read back pixel for pixel.
class Snapshot {
public:
    Snapshot(const fs::path& png, int width, int height) : m_dc(width, height, 0x000000) {
        m_loaded = m_picture.Load(png.string().c_str()) &&
                   m_picture.Draw(&m_dc, CRect(0, 0, width, height));
    }
    bool Loaded() const { return m_loaded; }
    DWORD At(int x, int y) { return m_dc.PixelAt(x, y); }

private:
    CPicture m_picture;
    CImageDC m_dc;
    bool m_loaded = false;
};

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file("st.jpg")) << "the tests run beside the start-up picture";
        // As the program does once it has read its command line.
        if (!theApp.m_picture.m_pPicture)
            theApp.LoadStartupPicture();
        ASSERT_NE(theApp.m_picture.m_pPicture, nullptr) << "theApp loaded ./st.jpg";
    }
    void TearDown() override {
        // Tests that swap the picture put the program's own back.
        if (m_swapped)
            theApp.m_picture.Load("./st.jpg");
    }
    void UsePicture(const fs::path& path) {
        m_swapped = true;
        ASSERT_TRUE(theApp.m_picture.Load(path.string().c_str()));
    }
    void UseNoPicture() {
        m_swapped = true;
        theApp.m_picture.FreePicture();
    }

    bool m_swapped = false;
};

// Records whether the timer was still there once the splash's own destroy
// handling had run: KillTimer answers TRUE only for a live timer.
class CWatchedSplash : public CSplashDlg {
public:
    int destroys = 0;
    BOOL timerLeftAfterDestroy = FALSE;

protected:
    afx_msg void OnDestroy() {
        CSplashDlg::OnDestroy();
        ++destroys;
        timerLeftAfterDestroy = KillTimer(CSplashDlg::kTimerId);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWatchedSplash, CSplashDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(SplashTest, EndsExactlyWhenItsTimerComesDue) {
    afxtest::ScriptedUser user;
    CSplashDlg splash;
    user.Check([&](CWnd& window) {
            EXPECT_EQ(&window, &splash);
            EXPECT_EQ(splash.GetTemplateId(), static_cast<UINT>(IDD_SPLASH));
            EXPECT_EQ(splash.m_nTimer, 1u);
        })
        .AdvanceClock(2999)
        .Check([&](CWnd& window) { EXPECT_EQ(&window, &splash) << "still open at 2999 ms"; })
        .AdvanceClock(1);
    EXPECT_EQ(splash.DoModal(), 0);
    EXPECT_EQ(user.StepsLeft(), 0u);
    EXPECT_TRUE(user.Boxes().empty());
}

// A picture that cannot be drawn: the box comes from the paint handler, a
// repaint while it is open raises no second one, and a timer that came due
// meanwhile ends the splash as soon as the box is answered.
TEST_F(SplashTest, FailedDrawingShowsOneBoxAndTheTimerStillEndsTheSplash) {
    const afxtest::PictureServiceFailure noDrawing(afxtest::PictureServiceFailure::Render);
    afxtest::ScriptedUser user;
    CSplashDlg splash;
    user.Check([](CWnd& window) { window.UpdateWindow(); })
        .AnswerBox([&](const afxtest::BoxRecord& box) {
            EXPECT_EQ(box.caption, "CPicture Error");
            EXPECT_EQ(box.text, "Can not allocate enough memory\t");
            // The toolkit does not paint a window again inside its own
            // paint, but a window manager's expose may come as a drawing of
            // the picture all the same.
            CImageDC dc(20, 20);
            EXPECT_FALSE(theApp.m_picture.Draw(&dc, CRect(0, 0, 20, 20)));
            afxtest::AdvanceClock(CSplashDlg::kShowMilliseconds);
        });
    EXPECT_EQ(splash.DoModal(), 0);
    EXPECT_EQ(user.StepsLeft(), 0u);
    EXPECT_EQ(user.Boxes().size(), 1u);
}

TEST_F(SplashTest, LeftClickAnywhereEndsItAtOnce) {
    const CPoint points[] = {{0, 0}, {5, 300}, {400, 120}, {700, 20}};
    for (const CPoint& at : points) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        afxtest::ScriptedUser user;
        CSplashDlg splash;
        user.AdvanceClock(1000).LeftClick(at.x, at.y);
        EXPECT_EQ(splash.DoModal(), 0);
        EXPECT_EQ(user.StepsLeft(), 0u);
    }
}

TEST_F(SplashTest, KeyboardEndsItThroughTheDefaultOkAndCancel) {
    for (bool enter : {true, false}) {
        afxtest::ScriptedUser user;
        CSplashDlg splash;
        if (enter)
            user.PressEnter();
        else
            user.PressEscape();
        EXPECT_EQ(splash.DoModal(), enter ? IDOK : IDCANCEL);
    }
}

TEST_F(SplashTest, DestroyKillsTheTimerAfterAClick) {
    afxtest::ScriptedUser user;
    CWatchedSplash splash;
    user.LeftClick(10, 10);
    EXPECT_EQ(splash.DoModal(), 0);
    EXPECT_EQ(splash.destroys, 1);
    EXPECT_FALSE(splash.timerLeftAfterDestroy) << "the timer outlived the splash's OnDestroy";
}

TEST_F(SplashTest, TimerKilledOnDestroyNeverEndsTheSplash) {
    // OnDestroy on an open splash: its timer is gone, so only a click ends it.
    afxtest::ScriptedUser user;
    CSplashDlg splash;
    user.Check([](CWnd& window) { window.SendMessage(WM_DESTROY); })
        .AdvanceClock(10000)
        .Check([&](CWnd& window) { EXPECT_EQ(&window, &splash); })
        .LeftClick(1, 1);
    EXPECT_EQ(splash.DoModal(), 0);
}

TEST_F(SplashTest, PaintsThePictureStretchedOverTheClientArea) {
    afxtest::ScriptedUser user;
    CSplashDlg splash;
    CRect client;
    const fs::path png = kOutput / "splash.png";
    const fs::path again = kOutput / "splash-again.png";
    user.Check([&](CWnd& window) { client = ClientOf(window); })
        .Snapshot(png.string())
        .Snapshot(again.string()) // every paint draws it, not only the first
        .LeftClick(1, 1);
    EXPECT_EQ(splash.DoModal(), 0);
    ASSERT_GT(client.Width(), 0);
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);

    CImageDC expected(client.Width(), client.Height(), 0x000000);
    ASSERT_TRUE(theApp.m_picture.Draw(&expected, client));
    for (const fs::path& file : {png, again}) {
        SCOPED_TRACE(file.string());
        Snapshot shot(file, client.Width(), client.Height());
        ASSERT_TRUE(shot.Loaded());
        int off = 0;
        for (int y = 0; y < client.Height(); y += 3)
            for (int x = 0; x < client.Width(); x += 3)
                if (!Near(shot.At(x, y), expected.PixelAt(x, y), 6))
                    ++off;
        EXPECT_EQ(off, 0) << "pixels that differ from the picture drawn over the client area";
    }
}

TEST_F(SplashTest, PictureOfAnotherShapeFillsTheWholeWindow) {
    UsePicture(kData / "quarters.png");
    afxtest::ScriptedUser user;
    CSplashDlg splash;
    CRect client;
    const fs::path png = kOutput / "splash-quarters.png";
    user.Check([&](CWnd& window) { client = ClientOf(window); })
        .Snapshot(png.string())
        .LeftClick(1, 1);
    EXPECT_EQ(splash.DoModal(), 0);

    Snapshot shot(png, client.Width(), client.Height());
    ASSERT_TRUE(shot.Loaded());
    const int w = client.Width();
    const int h = client.Height();
    struct Probe {
        int x, y;
        DWORD want;
    };
    // Near each corner and each quarter's middle: the 40 x 20 picture reaches
    // every edge of the window, upright.
    const Probe probes[] = {
        {2, 2, 0xFF0000},         {w / 4, h / 4, 0xFF0000},
        {w - 3, 2, 0x00FF00},     {3 * w / 4, h / 4, 0x00FF00},
        {2, h - 3, 0x0000FF},     {w / 4, 3 * h / 4, 0x0000FF},
        {w - 3, h - 3, 0xFFFF00}, {3 * w / 4, 3 * h / 4, 0xFFFF00},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(shot.At(p.x, p.y), p.want))
            << p.x << "," << p.y << " is " << std::hex << shot.At(p.x, p.y);
}

TEST_F(SplashTest, WithoutAPictureTheWindowKeepsItsPlainBackground) {
    UseNoPicture();
    afxtest::ScriptedUser user;
    CSplashDlg splash;
    CRect client;
    const fs::path png = kOutput / "splash-blank.png";
    user.Check([&](CWnd& window) { client = ClientOf(window); })
        .Snapshot(png.string())
        .AdvanceClock(3000);
    EXPECT_EQ(splash.DoModal(), 0) << "a blank splash still ends on its timer";

    Snapshot shot(png, client.Width(), client.Height());
    ASSERT_TRUE(shot.Loaded());
    const DWORD background = shot.At(client.Width() / 2, client.Height() / 2);
    for (const CPoint& p : {CPoint(1, 1), CPoint(client.Width() - 2, client.Height() - 2),
                            CPoint(client.Width() / 3, 2 * client.Height() / 3)})
        EXPECT_EQ(shot.At(p.x, p.y), background) << p.x << "," << p.y;
}

TEST_F(SplashTest, HelpKeyReachesTheApplicationAndLeavesTheSplashOpen) {
    // The application's map answers ID_HELP and nothing else a window sends.
    EXPECT_TRUE(theApp.OnCmdMsg(ID_HELP, 0));
    EXPECT_FALSE(theApp.OnCmdMsg(IDOK, 0));

    afxtest::ScriptedUser user;
    CSplashDlg splash;
    user.Check([](CWnd& window) {
            // The splash has no handler of its own; the command goes on to theApp.
            EXPECT_TRUE(window.OnCommand(MAKEWPARAM(ID_HELP, 0), 0));
        })
        .PressHelp()
        .Check([&](CWnd& window) { EXPECT_EQ(&window, &splash); })
        .LeftClick(1, 1);
    EXPECT_EQ(splash.DoModal(), 0);
    EXPECT_TRUE(user.Boxes().empty()) << "the program has no help text to show";
}

} // namespace
