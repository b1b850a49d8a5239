#include "app/EvalApp.h"

#include "app/SplashDlg.h"
#include "dialogs/CriteriaDlg.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CEvalApp, CWinApp)
// The program has no help text of its own; F1 ends in the framework's handler.
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CEvalApp::CEvalApp() : CWinApp(nullptr) {
    // This runs during static construction, so a box about the picture comes
    // before any window and has no owner. The splash copes with no picture.
    m_picture.Load("./st.jpg");
}

CEvalApp::~CEvalApp() = default;

BOOL CEvalApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();

    CSplashDlg splash;
    splash.DoModal();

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
