// What the program does once the framework runs, and the one application
// object. Both live here, above the windows they start, so that the
// application object's own layer stays below the pages that reach its model.
#include "appobject/EvalApp.h"

#include "app/SplashDlg.h"
#include "app/StartOptions.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/JudgementsFiles.h"

BOOL CEvalApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();

    CSplashDlg splash;
    splash.DoModal();

    // A judgements file named on the command line: the pages open with it,
    // or, when the reader refuses it, after its box with their defaults.
    if (const std::string& file = TheStartOptions().judgementsFile; !file.empty())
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
