// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "appobject/EvalApp.h"

#include "framework/Types.h"

#include <filesystem>
#include <system_error>

namespace {

bool NotFound(LPCSTR path) {
    std::error_code error;
    return std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found;
}

// The start-up picture is "./st.jpg", in the folder the program was started
// in. Only when there is no such file at all is the installed copy read, so
// that `ostrel` typed in any folder still shows its picture; a ./st.jpg that
// is there but cannot be read or decoded gets its error box as before. With
// neither, the box names ./st.jpg.
CString StartupPicturePath() {
    const CString local = "./st.jpg";
    if (!NotFound(local))
        return local;
    const CString installed = AfxGetInstalledDataPath("st.jpg");
    if (installed.IsEmpty() || NotFound(installed))
        return local;
    return installed;
}

} // namespace

BEGIN_MESSAGE_MAP(CEvalApp, CWinApp)
// The program has no help text of its own; F1 ends in the framework's handler.
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CEvalApp::CEvalApp() : CWinApp(nullptr) {}

void CEvalApp::LoadStartupPicture() {
    // Before any window, so a box about the picture has no owner. The splash
    // copes with no picture.
    m_picture.Load(StartupPicturePath());
}

CEvalApp::~CEvalApp() = default;
