// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the program does once the framework runs, and the one application
// object. Both live here, above the windows they start, so that the
// application object's own layer stays below the pages that reach its model.
#include "appobject/EvalApp.h"

#include "app/SplashDlg.h"
#include "app/StartOptions.h"
#include "desktop/ClassWindowStart.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/JudgementsFiles.h"
#include "framework/PageCommands.h"
#include "res/resource.h"

BOOL CEvalApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();

    // 班级评分… on every page: the class window, modal over the page, with
    // the judgements the pages hold. Once, however often this runs.
    static const bool added = [this] {
        AfxAddPageCommand(IDM_CLASSWINDOW, "班级评分…", "Ctrl+G", [this](QWidget* owner) {
            RunClassWindow(owner, {&m_model, {}, {}, {}});
        });
        return true;
    }();
    (void)added;

    CSplashDlg splash;
    splash.DoModal();

    const StartOptions& options = TheStartOptions();
    if (options.classWindow) {
        // The class window alone: closing it ends the program.
        RunClassWindow(nullptr,
                       {nullptr, options.teamFiles, options.sheetFile, options.teamWeights});
        return FALSE;
    }

    // A judgements file named on the command line: the pages open with it,
    // or, when the reader refuses it, after its box with their defaults.
    if (const std::string& file = options.judgementsFile; !file.empty())
        OpenJudgementsFile(file, PageIndexOf(Node::Criteria), nullptr);

    CCriteriaDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The main window object goes with this frame; nothing may reach it after.
    m_pMainWnd = nullptr;

    // Every window has run its own modal loop, so there is no message loop
    // left to start: FALSE ends the program.
    return FALSE;
}

CEvalApp theApp;
