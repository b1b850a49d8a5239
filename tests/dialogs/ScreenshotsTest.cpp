// Renders every window of the program, and the boxes it shows, to PNG files
// so that a person can look at them: scripts/screenshots runs this and lists
// the files. The windows are driven as a user would drive them, so each
// picture shows a real state (the defaults, a computed page, a refused read).
#include "DialogTesting.h"

#include "app/SplashDlg.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/AppraisalDlg.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/PracticeDlg.h"
#include "dialogs/ResultDlg.h"
#include "engine/Hierarchy.h"
#include "framework/Screenshot.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using afxtest::ScriptedUser;

namespace {

std::string ShotPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

void ExpectShot(const std::string& name) {
    EXPECT_TRUE(std::filesystem::exists(ShotPath(name))) << name;
}

class ScreenshotsTest : public ::testing::Test {
protected:
    void TearDown() override { theApp.m_model.Reset(); }
};

} // namespace

TEST_F(ScreenshotsTest, Splash) {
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

TEST_F(ScreenshotsTest, ResultPageComputedAndOutOfRange) {
    // Equal weights everywhere, as after four pages of all-ones judgements.
    dialogtest::EqualWeights();
    CResultDlg dlg;
    ScriptedUser user;
    user.Type(ScoreControlId(1), "85")
        .Type(ScoreControlId(2), "90")
        .Click(IDC_COMPUTE)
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
