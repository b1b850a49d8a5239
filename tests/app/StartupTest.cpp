// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up sequence: the splash first, then the main window as the
// application's main window, and FALSE once that closes.
#include "app/SplashDlg.h"
#include "app/StartOptions.h"
#include "appobject/EvalApp.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/JudgementsFiles.h"
#include "framework/Framework.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// `ostrel FILE`: the pages open with the file's judgements; a file the
// reader refuses gives its box after the splash, and the pages their
// defaults. The options are read before anything else (ReadStartOptions).
TEST(Startup, JudgementsFileOnTheCommandLine) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(OSTREL_APP_TEST_OUTPUT) / "startup-file";
    fs::create_directories(dir);
    const fs::path good = dir / "good.json";
    std::ofstream(good) << R"({"format": "ostrel-judgements", "version": 1, "name": "g",
        "criteria": [1, 7, 0.5], "education": [1, 1, 1],
        "practice": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1], "appraisal": [1, 1, 1, 1, 1, 1]})";
    const struct {
        fs::path file;
        const char* cell01;
        bool refused;
    } cases[] = {{good, "1", false}, {dir / "missing.json", "2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        StartOptions options;
        const std::string file = c.file.string();
        const char* argv[] = {"ostrel", file.c_str()};
        ASSERT_EQ(ReadStartOptions(2, argv, options, stdout, stderr), -1);
        EXPECT_EQ(options.judgementsFile, file);
        TheStartOptions() = options;
        afxtest::ScriptedUser user;
        user.AdvanceClock(3000);
        if (c.refused)
            user.AnswerBox([](const afxtest::BoxRecord& box) {
                EXPECT_EQ(box.text.rfind("无法打开判断文件：", 0), 0u) << box.text;
                EXPECT_EQ(box.owner, nullptr);
            });
        user.Check([&](CWnd& window) {
                CString text;
                window.GetDlgItem(CellControlId(3, 0, 1))->GetWindowText(text);
                EXPECT_EQ(text.Str(), c.cell01);
                window.GetDlgItem(CellControlId(3, 0, 2))->GetWindowText(text);
                EXPECT_EQ(text.Str(), c.refused ? "3" : "7");
            })
            .CloseWindow();
        EXPECT_FALSE(theApp.InitInstance());
        EXPECT_EQ(user.Boxes().size(), c.refused ? 1u : 0u);
        TheStartOptions() = StartOptions{};
        ForgetOpenedJudgements();
    }
}

} // namespace

// `ostrel --class` with a teaching team: every --judgements in order and
// the --weights as given, for the class window; neither goes with the pages.
TEST(Startup, ClassWindowWithATeam) {
    StartOptions options;
    const char* team[] = {"ostrel", "--class",   "--judgements", "a.json",   "--judgements",
                          "b.json", "--weights", "2,1",          "class.csv"};
    ASSERT_EQ(ReadStartOptions(9, team, options, stdout, stderr), -1);
    EXPECT_TRUE(options.classWindow);
    EXPECT_EQ(options.teamFiles, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_EQ(options.teamWeights, "2,1");
    EXPECT_EQ(options.sheetFile, "class.csv");
    EXPECT_TRUE(options.judgementsFile.empty());

    for (const char* option : {"--judgements", "--weights"}) {
        SCOPED_TRACE(option);
        StartOptions pages;
        const char* argv[] = {"ostrel", option, "x"};
        EXPECT_EQ(ReadStartOptions(3, argv, pages, stdout, stderr), 2);
        const char* bare[] = {"ostrel", "--class", option};
        EXPECT_EQ(ReadStartOptions(3, bare, pages, stdout, stderr), 2);
    }
}
