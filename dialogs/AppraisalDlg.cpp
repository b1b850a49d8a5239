// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AppraisalDlg.h"

#include "dialogs/ComparisonPage.h"

// Next is the dialog's OK button: CDialog::OnOK reads every field and ends
// the page only when they all pass.
BEGIN_MESSAGE_MAP(CAppraisalDlg, CDialog)
ON_MEASURE_PAGE_MENUS(Node::Appraisal, IDOK)
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
ON_CONTROL_RANGE(EN_CHANGE, IDC_CELL_FIRST, LastCellControlId(4), OnCellEdited)
END_MESSAGE_MAP()

CAppraisalDlg::CAppraisalDlg(CWnd* pParent) : CDialog(IDD_APPRAISAL, pParent) {
    LoadOpeningGrid<Node::Appraisal>(m_cells);
}

void CAppraisalDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    ExchangeComparisonFields<Node::Appraisal>(pDX, m_cells, m_status);
}

void CAppraisalDlg::OnCompute() {
    RunComputeCycle<Node::Appraisal>(*this, m_cells, m_status, m_result, IDOK);
}

void CAppraisalDlg::OnCellEdited(UINT) {
    ForgetComputeResult(*this, m_status, StatusControlId(4), IDOK);
}

BOOL CAppraisalDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AppendJudgementsMenu(*this, PageIndexOf(Node::Appraisal));
    return TRUE;
}
