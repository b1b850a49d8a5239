// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The practice page: the user's comparison of the measures under "实践经历".
#pragma once

#include "framework/Dialog.h"

class CDataExchange;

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

    DECLARE_MESSAGE_MAP()
};
