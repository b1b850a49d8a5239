// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tests of the program's pages share: the look of a notice
// box, field texts, resource tables with one entry taken out, and the check
// that a run which ends the process with exit(0) ended it at the right point.
#pragma once

#include "appobject/EvalApp.h"
#include "dialogs/DisplayStrings.h"
#include "engine/Hierarchy.h"
#include "framework/Resources.h"
#include "framework/Wnd.h"
#include "framework/testing/ScriptedUser.h"
#include "res/ResourceTable.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace dialogtest {

// Every notice looks the same: the title with its trailing blank, the notice
// text, the information icon, one OK button and no owner window.
inline void ExpectNotice(const afxtest::BoxRecord& box) {
    EXPECT_EQ(box.caption, APP_TITLE.Str());
    EXPECT_EQ(box.text, APP_NOTICE.Str());
    EXPECT_EQ(box.icon, MB_ICONINFORMATION);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.buttonText, "确定");
}

inline std::string FieldText(CWnd& window, int id) {
    CString text;
    if (CWnd* item = window.GetDlgItem(id))
        item->GetWindowText(text);
    else
        ADD_FAILURE() << "no control " << id;
    return text.Str();
}

// Sets all 74 numbers of the model to `value`.
inline void FillModel(double value) {
    for (const NodeInfo& info : kNodes) {
        const NodeArrays node = NodeArraysOf(theApp.m_model, info.node);
        std::fill(node.matrix, node.matrix + node.order * node.order, value);
        std::fill(node.weights, node.weights + node.order, value);
    }
}

// All 74 numbers of the model, to see that nothing moved.
inline std::vector<double> ModelContents() {
    std::vector<double> all;
    for (const NodeInfo& info : kNodes) {
        const NodeArrays a = NodeArraysOf(theApp.m_model, info.node);
        all.insert(all.end(), a.matrix, a.matrix + a.order * a.order);
        all.insert(all.end(), a.weights, a.weights + a.order);
    }
    return all;
}

// Every matrix all ones: each criterion weighs 1/3, each measure 1/3, 1/5 or
// 1/4 within its criterion.
inline void EqualWeights() {
    CAhpModel& model = theApp.m_model;
    model.Reset();
    for (const NodeInfo& info : kNodes) {
        NodeArrays node = NodeArraysOf(model, info.node);
        for (int k = 0; k < node.order * node.order; ++k)
            node.matrix[k] = 1.0;
        double ratio = 0.0;
        ASSERT_EQ(CAhpModel::ComputeWeights(node.order, node.matrix, node.weights, &ratio), AHP_OK);
    }
}

inline std::string CaptionOf(CWnd& window) {
    CString text;
    window.GetWindowText(text);
    return text.Str();
}

// The program's resource table with one dialog template or one string left
// out, installed for the life of the object.
class TableWithout {
public:
    struct Dialog {
        int id;
    };
    struct String {
        UINT id;
    };
    explicit TableWithout(Dialog dialog) : TableWithout(dialog.id, 0) {}
    explicit TableWithout(String string) : TableWithout(0, string.id) {}
    ~TableWithout() { AfxSetResourceTable(m_previous); }
    TableWithout(const TableWithout&) = delete;
    TableWithout& operator=(const TableWithout&) = delete;

private:
    TableWithout(int dialogId, UINT stringId) {
        const ResourceTable& full = OstrelResourceTable();
        for (const DialogTemplate& t : full.dialogs)
            if (t.id != dialogId)
                m_dialogs.push_back(t);
        for (const StringResource& s : full.strings)
            if (s.id != stringId)
                m_strings.push_back(s);
        m_table = ResourceTable{m_dialogs, m_strings, full.icons};
        m_previous = AfxSetResourceTable(&m_table);
    }

    std::vector<DialogTemplate> m_dialogs;
    std::vector<StringResource> m_strings;
    ResourceTable m_table{};
    const ResourceTable* m_previous = nullptr;
};

// The main window is the application's main window while it runs, as the
// start-up makes it: later pages are owned by it and disable it.
class AsMainWindow {
public:
    explicit AsMainWindow(CWnd& window) { theApp.m_pMainWnd = &window; }
    ~AsMainWindow() { theApp.m_pMainWnd = nullptr; }
    AsMainWindow(const AsMainWindow&) = delete;
    AsMainWindow& operator=(const AsMainWindow&) = delete;
};

// Inside a death test the expectations of the child never reach the parent,
// and the program ends the child itself with exit(0). This collects the
// child's failures and, at that exit, writes them to standard error (which
// the parent shows) and turns the status into 1 when there were any, or when
// the process ended before the script ran out; so the parent's check on
// status 0 sees both.
struct ExitCheck {
    const afxtest::ScriptedUser* user = nullptr;
    ::testing::TestPartResultArray failures;
    ::testing::ScopedFakeTestPartResultReporter* reporter = nullptr;
};

inline ExitCheck& TheExitCheck() {
    static ExitCheck check;
    return check;
}

inline void FailExitUnlessScriptDone(const afxtest::ScriptedUser& user) {
    ExitCheck& check = TheExitCheck();
    check.user = &user;
    // Left alive on purpose: it has to catch failures up to the exit.
    check.reporter = new ::testing::ScopedFakeTestPartResultReporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &check.failures);
    std::atexit([] {
        ExitCheck& c = TheExitCheck();
        bool failed = false;
        for (int i = 0; i < c.failures.size(); ++i) {
            const ::testing::TestPartResult& r = c.failures.GetTestPartResult(i);
            if (!r.failed())
                continue;
            failed = true;
            std::fputs(r.file_name() ? r.file_name() : "?", stderr);
            std::fputs(": ", stderr);
            std::fputs(r.message(), stderr);
            std::fputs("\n", stderr);
        }
        if (c.user && c.user->StepsLeft() != 0) {
            std::fputs("the process ended before the script ran out\n", stderr);
            failed = true;
        }
        if (failed)
            std::_Exit(1);
    });
}

} // namespace dialogtest
