// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The education page: the user's comparison of the measures under "教育学习".
#pragma once

#include "framework/Dialog.h"

class CDataExchange;
class CMenu;

class CEducationDlg : public CDialog {
public:
    explicit CEducationDlg(CWnd* pParent = nullptr);

    double m_cells[3][4];
    CString m_status;
    int m_result; // set by each Compute, before anything reads it

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnCompute();
    afx_msg void OnCellEdited(UINT id);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);

    DECLARE_MESSAGE_MAP()
};
