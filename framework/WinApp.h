// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and the program entry.
#pragma once

#include "framework/CString.h"
#include "framework/MessageMap.h"
#include "framework/Types.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // The one application object, normally a global constructed before main.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // Runs the toolkit's event loop until the main window is gone.
    virtual int Run();
    virtual int ExitInstance();

    CWnd* GetMainWnd() const { return m_pMainWnd; }

    // The program has no help text, so F1 and ID_HELP do nothing.
    afx_msg void OnHelp();
    // The toolkit draws its controls in its own style; there is no 2-D look to
    // switch away from. Kept so the start-up reads as written; returns TRUE.
    BOOL Enable3dControls();

    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName;

    DECLARE_MESSAGE_MAP()

private:
    CString m_appName;
};

CWinApp* AfxGetApp();

// Dialogs hold no embedded controls of another component model here, so
// there is no container to enable. Kept for the start-up's sake.
void AfxEnableControlContainer(void* manager = nullptr);

// The path of `name` in the program's installed data folder, <exe>/../share/ostrel,
// found from the program's own file wherever it was installed; "" when that
// file cannot be read. Whether `name` exists there is the caller's question.
CString AfxGetInstalledDataPath(LPCSTR name);

// Starts the toolkit if it has not started yet. Anything that shows a window
// calls this first, so a message box during static construction works; the
// toolkit then lives until the process ends.
void AfxEnsureToolkit();

// The program entry: starts the toolkit, calls InitInstance once; FALSE ends
// the program without a message loop.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
