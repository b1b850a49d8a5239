// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PracticeDlg.h"

#include "dialogs/ComparisonPage.h"

// Next is the dialog's OK button: CDialog::OnOK reads every field and ends
// the page only when they all pass.
BEGIN_MESSAGE_MAP(CPracticeDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_INITMENU()
ON_WM_CONTEXTMENU()
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
ON_CONTROL_RANGE(EN_CHANGE, IDC_CELL_FIRST, LastCellControlId(5), OnCellEdited)
END_MESSAGE_MAP()

CPracticeDlg::CPracticeDlg(CWnd* pParent) : CDialog(IDD_PRACTICE, pParent) {
    LoadOpeningGrid<Node::Practice>(m_cells);
}

void CPracticeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    ExchangeComparisonFields<Node::Practice>(pDX, m_cells, m_status);
}

void CPracticeDlg::OnCompute() {
    RunComputeCycle<Node::Practice>(*this, m_cells, m_status, m_result, IDOK);
}

void CPracticeDlg::OnCellEdited(UINT id) {
    CellEdited<Node::Practice>(*this, id, m_status, IDOK);
}

BOOL CPracticeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AppendJudgementsMenu(*this, PageIndexOf(Node::Practice));
    return FocusFirstCell<Node::Practice>(*this);
}

void CPracticeDlg::OnSysCommand(UINT nID, LPARAM) {
    if (!RunJudgementsCommand<Node::Practice>(*this, nID & 0xFFF0, m_cells, m_status, IDOK))
        Default();
}

void CPracticeDlg::OnInitMenu(CMenu* pMenu) {
    RefreshJudgementsMenu(pMenu);
}

void CPracticeDlg::OnContextMenu(CWnd* pWnd, CPoint point) {
    if (!TrackCellMenu<Node::Practice>(pWnd, point))
        Default();
}
