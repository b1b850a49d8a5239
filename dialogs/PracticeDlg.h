// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The practice page: the user's comparison of the measures under "实践经历".
#pragma once

#include "framework/Dialog.h"

class CDataExchange;
class CMenu;

class CPracticeDlg : public CDialog {
public:
    explicit CPracticeDlg(CWnd* pParent = nullptr);

    double m_cells[5][6];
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
