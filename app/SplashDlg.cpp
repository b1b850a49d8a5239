// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SplashDlg.h"

#include "appobject/EvalApp.h"
#include "res/resource.h"

CSplashDlg::CSplashDlg(CWnd* pParent) : CDialog(IDD_SPLASH, pParent) {}

CSplashDlg::~CSplashDlg() = default;

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nTimer = static_cast<UINT>(SetTimer(kTimerId, kShowMilliseconds, nullptr));
    return TRUE;
}

void CSplashDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Without a picture nothing is drawn and the window keeps its plain
    // background; the base paint is deliberately not called, so the picture
    // is never painted over.
    theApp.m_picture.Draw(&dc, client);
}

void CSplashDlg::OnTimer(UINT_PTR) {
    // The stored id, not the one that arrived: this window sets one timer.
    KillTimer(m_nTimer);
    EndDialog(0);
    Default();
}

void CSplashDlg::OnLButtonDown(UINT, CPoint) {
    EndDialog(0);
    Default();
}

void CSplashDlg::OnDestroy() {
    CDialog::OnDestroy();
    // Gone already when the timer ended the splash; a click leaves it running.
    KillTimer(m_nTimer);
}
