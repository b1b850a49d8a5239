#include "appobject/EvalApp.h"

#include "framework/Types.h"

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
