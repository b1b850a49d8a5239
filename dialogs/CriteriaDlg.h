// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The criteria page, which is also the program's main window: its icon,
// caption and About entry, and the Next button that runs the rest of the
// evaluation page after page.
#pragma once

#include "framework/Dialog.h"

class CDataExchange;
class CMenu;

// Where an icon of cx x cy goes to stand in the middle of `client`: half the
// spare room on each side, rounded up, in signed arithmetic truncated toward
// zero, so an icon wider than the area starts left of it.
POINT CenteredIconOrigin(const RECT& client, int cx, int cy);

class CCriteriaDlg : public CDialog {
public:
    explicit CCriteriaDlg(CWnd* pParent = nullptr);

    double m_cells[3][4];
    CString m_status;
    int m_result; // set by each Compute, before anything reads it
    HICON m_hIcon;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnNext();
    afx_msg void OnCompute();
    afx_msg void OnCellEdited(UINT id);
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    // Enter in a field: Next when it is enabled, as on the other pages.
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

private:
    // True while Next or Compute is inside a box or a later page. The
    // framework keeps input away from this window then; the flag makes sure
    // that a press which reaches it all the same starts no second chain and
    // clears no model under a running one.
    bool m_busy = false;
};
