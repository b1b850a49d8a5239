// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AppraisalDlg.h"

#include "dialogs/ComparisonPage.h"

// Next is the dialog's OK button: CDialog::OnOK reads every field and ends
// the page only when they all pass.
BEGIN_MESSAGE_MAP(CAppraisalDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_INITMENU()
ON_WM_CONTEXTMENU()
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

void CAppraisalDlg::OnCellEdited(UINT id) {
    CellEdited<Node::Appraisal>(*this, id, m_status, IDOK);
}

BOOL CAppraisalDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AppendJudgementsMenu(*this, PageIndexOf(Node::Appraisal));
    return FocusFirstCell<Node::Appraisal>(*this);
}

void CAppraisalDlg::OnSysCommand(UINT nID, LPARAM) {
    if (!RunJudgementsCommand<Node::Appraisal>(*this, nID & 0xFFF0, m_cells, m_status, IDOK))
        Default();
}

void CAppraisalDlg::OnInitMenu(CMenu* pMenu) {
    RefreshJudgementsMenu(pMenu);
}

void CAppraisalDlg::OnContextMenu(CWnd* pWnd, CPoint point) {
    if (!TrackCellMenu<Node::Appraisal>(pWnd, point))
        Default();
}
