// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/EducationDlg.h"

#include "dialogs/ComparisonPage.h"

// Next is the dialog's OK button: CDialog::OnOK reads every field and ends
// the page only when they all pass.
BEGIN_MESSAGE_MAP(CEducationDlg, CDialog)
ON_MEASURE_PAGE_MENUS(Node::Education, IDOK)
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
ON_CONTROL_RANGE(EN_CHANGE, IDC_CELL_FIRST, LastCellControlId(3), OnCellEdited)
END_MESSAGE_MAP()

CEducationDlg::CEducationDlg(CWnd* pParent) : CDialog(IDD_EDUCATION, pParent) {
    LoadOpeningGrid<Node::Education>(m_cells);
}

void CEducationDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    ExchangeComparisonFields<Node::Education>(pDX, m_cells, m_status);
}

void CEducationDlg::OnCompute() {
    RunComputeCycle<Node::Education>(*this, m_cells, m_status, m_result, IDOK);
}

void CEducationDlg::OnCellEdited(UINT) {
    ForgetComputeResult(*this, m_status, StatusControlId(3), IDOK);
}

BOOL CEducationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AppendJudgementsMenu(*this, PageIndexOf(Node::Education));
    return TRUE;
}
