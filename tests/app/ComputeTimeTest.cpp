// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Compute on every page answers within a millisecond: the handler timed from
// the press to its return, median of repeated presses. The main window's
// Compute first shows a notice that waits for the user; there the bar holds
// for the cycle after the notice, and the time from the notice's OK to the
// return (which adds taking the box down) is shown beside it.
#include "appobject/EvalApp.h"
#include "dialogs/AppraisalDlg.h"
#include "dialogs/ComparisonPage.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/PracticeDlg.h"
#include "dialogs/ResultDlg.h"
#include "engine/NumberText.h"
#include "framework/Framework.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPresses = 21;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTimed = false; // the sanitizer's checks are not the program's speed
#else
constexpr bool kTimed = true;
#endif

double Microseconds(Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) /
           1000.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Press(CWnd& page) {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMPUTE, BN_CLICKED), 0);
}

// The main window's Compute after its notice: the same cycle it runs.
void CriteriaCycle(CWnd& window) {
    auto& page = dynamic_cast<CCriteriaDlg&>(window);
    RunComputeCycle<Node::Criteria>(page, page.m_cells, page.m_status, page.m_result, IDC_NEXT,
                                    [] { theApp.m_model.Reset(); });
}

void Report(const std::string& what, const std::vector<double>& times) {
    std::fputs(("[ figures  ] " + what + ": median " + FormatNumber(Median(times)) + " us, worst " +
                FormatNumber(*std::max_element(times.begin(), times.end())) + " us\n")
                   .c_str(),
               stdout);
}

struct Page {
    const char* name;
    std::function<std::unique_ptr<CDialog>()> make;
    bool notice; // Compute shows the notice before it reads anything
};

// Times `act` on the open page kPresses times; `notice`: each act shows the
// notice, and the time counts from its OK.
std::vector<double> TimeOnPage(CDialog& dlg, const std::function<void(CWnd&)>& act, bool notice) {
    std::vector<double> times;
    afxtest::ScriptedUser user;
    Clock::time_point from{};
    for (int i = 0; i < kPresses; ++i) {
        user.Check([&](CWnd& window) {
            from = Clock::now();
            act(window);
            times.push_back(Microseconds(Clock::now() - from));
        });
        if (notice)
            user.AnswerBox([&](const afxtest::BoxRecord&) { from = Clock::now(); });
    }
    user.CloseWindow();
    dlg.DoModal();
    return times;
}

TEST(ComputeTime, EveryPageAnswersWithinAMillisecond) {
    if (!kTimed)
        GTEST_SKIP() << "the sanitizer's checks are not the program's speed: not timed in this "
                        "build";
    const Page pages[] = {
        {"criteria", [] { return std::make_unique<CCriteriaDlg>(); }, true},
        {"education", [] { return std::make_unique<CEducationDlg>(); }, false},
        {"practice", [] { return std::make_unique<CPracticeDlg>(); }, false},
        {"appraisal", [] { return std::make_unique<CAppraisalDlg>(); }, false},
        {"result", [] { return std::make_unique<CResultDlg>(); }, false},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        std::unique_ptr<CDialog> dlg = page.make();
        const std::string what = "Compute on the " + std::string(page.name) + " page";
        std::vector<double> times = TimeOnPage(*dlg, Press, page.notice);
        ASSERT_EQ(times.size(), static_cast<std::size_t>(kPresses));
        if (page.notice) {
            Report(what + ", from the notice's OK", times);
            times = TimeOnPage(*dlg, CriteriaCycle, false);
            ASSERT_EQ(times.size(), static_cast<std::size_t>(kPresses));
            Report(what + ", after the notice", times);
        } else {
            Report(what, times);
        }
        EXPECT_LT(Median(times), 1000.0);
    }
}

} // namespace
