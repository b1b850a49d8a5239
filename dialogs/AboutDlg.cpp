// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AboutDlg.h"

#include "dialogs/DisplayStrings.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

// No parent: whoever opens it gets the framework's choice of owner, the main
// window.
CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

// The box shows fixed texts only; there is nothing to exchange.
void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Before the box is shown, so the template's caption is never seen. No
    // blank after "关于": the title brings its own at the end.
    SetWindowText("关于" + APP_TITLE);
    return TRUE;
}
