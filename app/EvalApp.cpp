#include "app/EvalApp.h"

BEGIN_MESSAGE_MAP(CEvalApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CEvalApp::CEvalApp() : CWinApp(nullptr) {
    // The picture sits in the current directory, as the splash expects.
    m_picture.Load("./st.jpg");
}

CEvalApp::~CEvalApp() = default;

BOOL CEvalApp::InitInstance() {
    // The splash and the main window come with the start-up sequence.
    return FALSE;
}

CEvalApp theApp;
