#include "appobject/EvalApp.h"

#include "framework/Types.h"

BEGIN_MESSAGE_MAP(CEvalApp, CWinApp)
// The program has no help text of its own; F1 ends in the framework's handler.
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CEvalApp::CEvalApp() : CWinApp(nullptr) {}

void CEvalApp::LoadStartupPicture() {
    // Before any window, so a box about the picture has no owner. The splash
    // copes with no picture.
    m_picture.Load("./st.jpg");
}

CEvalApp::~CEvalApp() = default;
