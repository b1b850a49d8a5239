// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every window of the program, and the boxes it shows, to PNG files
// and compares each with its reference in tests/dialogs/reference/, so that a
// change in how a window looks fails here and shows where. The windows are
// driven as a user would drive them, so each picture shows a real state (the
// defaults, a computed page, a refused read). scripts/screenshots runs this
// and lists the files; scripts/screenshots --update makes the new renderings
// the references, for a change of look made on purpose.
#include "DialogTesting.h"
#include "ImageCompare.h"

#include "app/SplashDlg.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/AppraisalDlg.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/JudgementsFiles.h"
#include "dialogs/PracticeDlg.h"
#include "dialogs/ResultDlg.h"
#include "engine/Hierarchy.h"
#include "framework/Screenshot.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

using afxtest::ScriptedUser;

namespace {

// The windows are drawn offscreen with the project's fonts, and a build draws
// the same pixels run after run, as the normal and the sanitizer builds draw
// the same. A shade of difference at a text edge is let through (a channel
// moving by up to 16 of 255), and up to 0.005 % of a window's pixels (6 in the
// main window, 10 in the result page) may change by more: a score one digit
// off, with the total it gives, changes 88 pixels of the result page.
constexpr imagecompare::Tolerance kTolerance{16, 0.00005};

// Where a rendering goes: screenshots/, whose every picture scripts/screenshots
// --update keeps as a reference, or another folder for one that is not.
std::string ShotPath(const std::string& name, const char* folder = "screenshots") {
    const std::filesystem::path dir = std::filesystem::current_path() / folder;
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

std::string ReferencePath(const std::string& name) {
    return (std::filesystem::path(OSTREL_SCREENSHOT_REFERENCES) / (name + ".png")).string();
}

void ExpectShot(const std::string& name) {
    const std::string failure =
        imagecompare::CheckAgainstReference(ReferencePath(name), ShotPath(name), kTolerance);
    if (!failure.empty())
        ADD_FAILURE() << name << ": " << failure;
}

class ScreenshotsTest : public ::testing::Test {
protected:
    void TearDown() override {
        afxtest::SetPalette(afxtest::TestPalette::Standard);
        theApp.m_model.Reset();
    }
};

} // namespace

TEST_F(ScreenshotsTest, Splash) {
    // As the program loads it once it has read its command line.
    if (!theApp.m_picture.m_pPicture)
        theApp.LoadStartupPicture();
    CSplashDlg splash;
    ScriptedUser user;
    user.Snapshot(ShotPath("splash")).LeftClick(10, 10);
    splash.DoModal();
    ExpectShot("splash");
}

TEST_F(ScreenshotsTest, MainWindowWithNoticeAndComputedWeights) {
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Snapshot(ShotPath("main-window"))
        .Click(IDC_COMPUTE)
        .Snapshot(ShotPath("notice"))
        .AnswerBox()
        .Snapshot(ShotPath("main-window-computed"))
        .Type(CellControlId(3, 0, 1), "abc")
        .Click(IDC_COMPUTE)
        .AnswerBox()
        .Snapshot(ShotPath("field-not-a-number"))
        .AnswerBox()
        .Click(IDCANCEL);
    dlg.DoModal();
    ExpectShot("main-window");
    ExpectShot("notice");
    ExpectShot("main-window-computed");
    ExpectShot("field-not-a-number");
}

template <typename Page> void ShootPage(const std::string& name) {
    Page page;
    ScriptedUser user;
    user.Click(IDC_COMPUTE).Snapshot(ShotPath(name)).Click(IDCANCEL);
    page.DoModal();
    ExpectShot(name);
}

TEST_F(ScreenshotsTest, MeasurePagesComputed) {
    ShootPage<CEducationDlg>("education");
    ShootPage<CPracticeDlg>("practice");
    ShootPage<CAppraisalDlg>("appraisal");
}

// The practice page after Compute on its defaults, with the status field's
// tooltip shown: the ratio and the best single change.
TEST_F(ScreenshotsTest, PracticePageStatusToolTip) {
    CPracticeDlg dlg;
    ScriptedUser user;
    user.Click(IDC_COMPUTE)
        .Check([](CWnd& page) {
            EXPECT_TRUE(AfxSaveWindowImageWithToolTip(&page, IDC_STATUS_PRACTICE,
                                                      ShotPath("practice-status-tooltip").c_str()));
        })
        .Click(IDCANCEL);
    dlg.DoModal();
    ExpectShot("practice-status-tooltip");
}

// The result page's first two scores typed and computed, on equal weights
// everywhere (as after four pages of all-ones judgements).
ScriptedUser& ComputeTwoScores(ScriptedUser& user, const char* second) {
    dialogtest::EqualWeights();
    return user.Type(ScoreControlId(1), "85").Type(ScoreControlId(2), second).Click(IDC_COMPUTE);
}

TEST_F(ScreenshotsTest, ResultPageComputedAndOutOfRange) {
    CResultDlg dlg;
    ScriptedUser user;
    ComputeTwoScores(user, "90")
        .Snapshot(ShotPath("result"))
        .Type(ScoreControlId(3), "1000.5")
        .Click(IDC_COMPUTE)
        .Snapshot(ShotPath("field-out-of-range"))
        .AnswerBox()
        .PressEscape();
    dlg.DoModal();
    ExpectShot("result");
    ExpectShot("field-out-of-range");
}

// A judgement's tooltip: what it means in words, for its own pair.
TEST_F(ScreenshotsTest, JudgementToolTip) {
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Type(CellControlId(3, 0, 2), "1/5")
        .Check([](CWnd& page) {
            EXPECT_TRUE(AfxSaveWindowImageWithToolTip(&page, CellControlId(3, 0, 2),
                                                      ShotPath("judgement-tooltip").c_str()));
        })
        .Click(IDCANCEL);
    dlg.DoModal();
    ExpectShot("judgement-tooltip");
}

// A judgement's context menu: the scale's values with their words above the
// field's own entries.
TEST_F(ScreenshotsTest, ContextMenuOfAField) {
    CEducationDlg page;
    ScriptedUser user;
    user.SnapshotContextMenu(CellControlId(3, 0, 1), ShotPath("context-menu")).Click(IDCANCEL);
    page.DoModal();
    ExpectShot("context-menu");
}

TEST_F(ScreenshotsTest, AboutBox) {
    CAboutDlg about;
    ScriptedUser user;
    user.Snapshot(ShotPath("about")).Click(IDOK);
    about.DoModal();
    ExpectShot("about");
}

// The main window's system menu with the judgements files above About, and
// the file chooser of 打开判断文件 in a folder of fixed files, sizes and
// dates, shown in UTC. The folder has a fixed name, since the chooser shows
// its path; a lock keeps two builds' runs from sharing it, whoever runs
// them (it is read-only to the others, which is all flock needs).
TEST_F(ScreenshotsTest, SystemMenuAndFileChooser) {
    namespace fs = std::filesystem;
    const fs::path folder = "/tmp/ostrel-判断文件";
    const int lock = ::open("/tmp/ostrel-判断文件.lock", O_CREAT | O_RDONLY | O_CLOEXEC, 0644);
    if (lock < 0 && errno == EACCES)
        GTEST_SKIP()
            << "/tmp/ostrel-判断文件.lock is another user's, who may be showing the folder";
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    std::error_code removed;
    fs::remove_all(folder, removed);
    if (removed)
        GTEST_SKIP() << folder << " is another user's: " << removed.message();
    fs::create_directories(folder / "往年");
    const struct {
        const char* name;
        std::size_t size;
    } files[] = {{"2026 秋 程序设计.json", 311}, {"2026 秋 (草稿).json", 320}, {"说明.txt", 64}};
    for (const auto& f : files)
        std::ofstream(folder / f.name) << std::string(f.size, 'x');
    // 2026-09-01 08:30 UTC, for every entry.
    const timespec when[2] = {{1788251400, 0}, {1788251400, 0}};
    for (const auto& entry : fs::directory_iterator(folder))
        ::utimensat(AT_FDCWD, entry.path().c_str(), when, 0);
    const char* oldHome = std::getenv("HOME");
    const std::string home = oldHome ? oldHome : "";
    setenv("HOME", folder.c_str(), 1);
    // No last judgements kept yet: that entry is greyed.
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string state = oldState ? oldState : "";
    setenv("XDG_STATE_HOME", (folder / ".state").c_str(), 1);
    setenv("TZ", "UTC", 1);
    ::tzset();
    ForgetOpenedJudgements();

    CCriteriaDlg dlg;
    ScriptedUser user;
    user.SnapshotSystemMenu(ShotPath("system-menu"))
        .PressKey("Ctrl+O")
        .Wait(1500) // the chooser lists the folder on a thread of its own
        .Snapshot(ShotPath("file-chooser"))
        .CancelChooser()
        .Click(IDCANCEL);
    dlg.DoModal();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    fs::remove_all(folder);
    ::close(lock);
    ExpectShot("system-menu");
    ExpectShot("file-chooser");
}

// Under a black high-contrast palette, chosen while the windows are open, the
// read-only fields still differ from the input fields by their flat, dotted
// frame, and every frame still shows.
TEST_F(ScreenshotsTest, HighContrastPalette) {
    auto highContrast = [](CWnd&) { afxtest::SetPalette(afxtest::TestPalette::HighContrastBlack); };
    {
        CCriteriaDlg dlg;
        ScriptedUser user;
        user.Click(IDC_COMPUTE)
            .AnswerBox()
            .Check(highContrast)
            .Snapshot(ShotPath("high-contrast-main-window"))
            .Click(IDCANCEL);
        dlg.DoModal();
    }
    {
        CResultDlg dlg;
        ScriptedUser user;
        user.Check(highContrast)
            .Type(ScoreControlId(1), "90")
            .Click(IDC_COMPUTE)
            .Snapshot(ShotPath("high-contrast-result"))
            .PressEscape();
        dlg.DoModal();
    }
    ExpectShot("high-contrast-main-window");
    ExpectShot("high-contrast-result");
}

// The tolerance lets shades through, not changes: the result page with one
// score a digit off (91 for 90, and so its total) fails against the reference
// and leaves its difference image beside the new one.
TEST_F(ScreenshotsTest, OneChangedDigitIsAChange) {
    const std::string shot = ShotPath("result-one-digit-off", "not-references");
    CResultDlg dlg;
    ScriptedUser user;
    ComputeTwoScores(user, "91").Snapshot(shot).PressEscape();
    dlg.DoModal();
    const std::string failure =
        imagecompare::CheckAgainstReference(ReferencePath("result"), shot, kTolerance);
    EXPECT_NE(failure.find("differ by more than"), std::string::npos) << failure;
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(shot).replace_extension(".diff.png")));
}
