// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The result page: twelve measure scores in, the total with its grade out.
#pragma once

#include "engine/Hierarchy.h"
#include "framework/Dialog.h"

class CDataExchange;

class CResultDlg : public CDialog {
public:
    explicit CResultDlg(CWnd* pParent = nullptr);
    ~CResultDlg() override;

    // In the hierarchy's measure order: score n (1 to 12) is m_scores[n - 1],
    // shown in field 1001 + n beside its measure's label.
    double m_scores[kMeasureCount];
    CString m_resultText;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnCompute();
    afx_msg void OnScoreEdited(UINT id);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void ClearResult();
};
