// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The splash screen: the start-up picture over the whole window, for three
// seconds or until the user clicks it.
#pragma once

#include "framework/Dialog.h"
#include "framework/Gdi.h"
#include "framework/Types.h"

class CSplashDlg : public CDialog {
public:
    // How long the splash stays without a click.
    static constexpr UINT kShowMilliseconds = 3000;
    static constexpr UINT_PTR kTimerId = 1;

    explicit CSplashDlg(CWnd* pParent = nullptr);
    ~CSplashDlg() override;

    BOOL OnInitDialog() override;

    // What SetTimer gave back: kTimerId, or 0 when no timer could be set.
    UINT m_nTimer = 0;

protected:
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
