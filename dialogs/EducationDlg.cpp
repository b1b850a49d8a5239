// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/EducationDlg.h"

#include "dialogs/ComparisonPage.h"

// Next is the dialog's OK button: CDialog::OnOK reads every field and ends
// the page only when they all pass.
BEGIN_MESSAGE_MAP(CEducationDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_INITMENU()
ON_WM_CONTEXTMENU()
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

void CEducationDlg::OnCellEdited(UINT id) {
    CellEdited<Node::Education>(*this, id, m_status, IDOK);
}

BOOL CEducationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AppendJudgementsMenu(*this, PageIndexOf(Node::Education));
    return FocusFirstCell<Node::Education>(*this);
}

void CEducationDlg::OnSysCommand(UINT nID, LPARAM) {
    if (!RunJudgementsCommand<Node::Education>(*this, nID & 0xFFF0, m_cells, m_status, IDOK))
        Default();
}

void CEducationDlg::OnInitMenu(CMenu* pMenu) {
    RefreshJudgementsMenu(pMenu);
}

void CEducationDlg::OnContextMenu(CWnd* pWnd, CPoint point) {
    if (!TrackCellMenu<Node::Education>(pWnd, point))
        Default();
}
