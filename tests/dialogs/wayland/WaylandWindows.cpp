// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows under a Wayland compositor (weston's headless one, run by
// wayland-test.sh), which places windows itself and whose title bars the
// toolkit draws: each page and box says which window it belongs over, and an
// About box is wide enough for its whole caption. The compositor has no
// input seat, so the scripted user drives the windows in the process, and
// the screen is read with weston-screenshooter.
#include "../DialogTesting.h"
#include "../ImageCompare.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/DisplayStrings.h"
#include "dialogs/Notice.h"
#include "framework/WinApp.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using afxtest::BoxRecord;
using afxtest::ScriptedUser;

namespace {

// weston-screenshooter writes the screen after the compositor's next
// repaint, into the folder it runs in. It runs beside the windows, which
// keep running (and repainting) meanwhile.
class ScreenCapture {
public:
    explicit ScreenCapture(const std::string& name)
        : m_dir(fs::path(std::getenv("OSTREL_SCREEN_DIR")) / name) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void Start() {
        const std::string command =
            "cd '" + m_dir.string() + "' && { timeout 10 weston-screenshooter >/dev/null 2>&1 & }";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::optional<imagecompare::Image> Picture() const {
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path().extension() == ".png")
                return imagecompare::ReadPng(entry.path().string());
        return std::nullopt;
    }

private:
    fs::path m_dir;
};

struct Rgb {
    int r, g, b;
};

Rgb At(const imagecompare::Image& image, int x, int y) {
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

bool Black(Rgb c) {
    return c.r < 8 && c.g < 8 && c.b < 8;
}

int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// How wide the title's text stands in the title bar of the topmost window
// on a black screen: from its first to its last pixel of text, between the
// window icon at the left and the buttons at the right.
int TitleTextExtent(const imagecompare::Image& screen) {
    int top = -1;
    for (int y = 0; y < screen.height && top < 0; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (!Black(At(screen, x, y))) {
                top = y;
                break;
            }
    if (top < 0 || top + 24 >= screen.height)
        return -1;
    // The title bar's row through its middle, from the window's left edge
    // for as long as it is not black.
    const int barY = top + 12;
    int left = 0;
    while (left < screen.width && Black(At(screen, left, barY)))
        ++left;
    int right = left;
    while (right + 1 < screen.width && !Black(At(screen, right + 1, barY)))
        ++right;
    const Rgb bar = At(screen, left + 6, barY);
    constexpr int kIconRoom = 34, kButtonsRoom = 76;
    int first = -1, last = -1;
    for (int x = left + kIconRoom; x < right - kButtonsRoom; ++x)
        for (int y = top + 4; y < top + 24; ++y)
            if (Distance(At(screen, x, y), bar) > 60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The title as the toolkit draws it there: the program's font at 14 pixels.
int DrawnTitleWidth(const std::string& title) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    std::string trimmed = title;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    return QFontMetrics(font).boundingRect(QString::fromUtf8(trimmed)).width();
}

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxEnsureToolkit();
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            GTEST_SKIP() << "not on a Wayland compositor";
    }
    void TearDown() override { theApp.m_model.Reset(); }
};

} // namespace

// Every page and box tells the compositor the window it opens over: a page
// and the About box their owner, the main window; the notice box, which has
// no owner and leaves the main window enabled, the window it comes over.
TEST_F(WaylandTest, PagesAndBoxesSayWhichWindowTheyBelongOver) {
    CCriteriaDlg dlg;
    dialogtest::AsMainWindow asMain(dlg);
    ScriptedUser user;
    HWND main = nullptr, aboutOver = nullptr, noticeOver = nullptr;
    user.Check([&](CWnd& w) {
            main = w.GetSafeHwnd();
            EXPECT_EQ(afxtest::InnermostTransientParent(), nullptr);
        })
        .SystemCommand(IDM_ABOUTBOX)
        .Check([&](CWnd&) { aboutOver = afxtest::InnermostTransientParent(); })
        .Click(IDOK)
        .Click(IDC_COMPUTE)
        .AnswerBox([&](const BoxRecord& box) {
            EXPECT_EQ(box.owner, nullptr);
            noticeOver = afxtest::InnermostTransientParent();
            EXPECT_TRUE(dlg.IsWindowEnabled());
        })
        .Click(IDCANCEL);
    dlg.DoModal();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(aboutOver, main);
    EXPECT_EQ(noticeOver, main);
}

// The toolkit draws the title centred and cuts it where the buttons begin;
// the About box's caption is long for its template and the notice's for its
// text, so each is made wide enough for all of its caption.
TEST_F(WaylandTest, AboutAndNoticeCaptionsAreWhole) {
    {
        const std::string caption = ("关于" + APP_TITLE).Str();
        int extent = -1;
        ScreenCapture capture("about");
        CAboutDlg about;
        ScriptedUser user;
        user.Wait(500)
            .Check([&](CWnd&) { capture.Start(); })
            .Wait(200)
            .Check([&](CWnd& w) { w.UpdateWindow(); }) // something to repaint
            .Wait(1000)
            .Check([&](CWnd&) {
                const auto screen = capture.Picture();
                ASSERT_TRUE(screen.has_value()) << "weston-screenshooter gave no picture";
                extent = TitleTextExtent(*screen);
            })
            .Click(IDOK);
        about.DoModal();
        EXPECT_GE(extent, DrawnTitleWidth(caption) - 4)
            << "About: the title bar shows " << extent << " pixels of a title "
            << DrawnTitleWidth(caption) << " wide";
    }
    {
        // The capture waits for the compositor's next repaint: the box's.
        ScreenCapture capture("notice");
        capture.Start();
        ScriptedUser user;
        user.Wait(1500).AnswerBox();
        ShowNotice(APP_NOTICE);
        const auto screen = capture.Picture();
        ASSERT_TRUE(screen.has_value()) << "weston-screenshooter gave no picture";
        const int extent = TitleTextExtent(*screen);
        EXPECT_GE(extent, DrawnTitleWidth(APP_TITLE.Str()) - 4)
            << "notice: the title bar shows " << extent << " pixels of a title "
            << DrawnTitleWidth(APP_TITLE.Str()) << " wide";
    }
}
