// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and the program's run: InitInstance once, then
// the exit.
#include "framework/WinApp.h"

#include "framework/Internal.h"

#include <filesystem>

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(LPCSTR appName) {
    if (appName) {
        m_appName = appName;
    } else {
        // The platform's choice: the program's file name.
        m_appName = std::filesystem::path(afx::ExecutablePath()).stem().string();
        if (m_appName.IsEmpty())
            m_appName = "Ostrel";
    }
    m_pszAppName = m_appName;
    g_app = this;
    // The toolkit starts for this object soon after (in AfxWinMain at the
    // latest), and its fonts are what it waits on longest.
    afx::StartFontconfig();
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

// Every window here is modal and runs its own loop inside InitInstance, so
// nothing is left for a main loop to run.
int CWinApp::Run() {
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::OnHelp() {}

BOOL CWinApp::Enable3dControls() {
    return TRUE;
}

CWinApp* AfxGetApp() {
    return g_app;
}

void AfxEnableControlContainer(void*) {}

int AfxWinMain(HINSTANCE, HINSTANCE, char*, int) {
    AfxEnsureToolkit();
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
