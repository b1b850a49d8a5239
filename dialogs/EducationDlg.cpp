#include "dialogs/EducationDlg.h"

#include "dialogs/ComparisonPage.h"

// Next is the dialog's OK button: CDialog::OnOK reads every field and ends
// the page only when they all pass.
BEGIN_MESSAGE_MAP(CEducationDlg, CDialog)
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
END_MESSAGE_MAP()

CEducationDlg::CEducationDlg(CWnd* pParent) : CDialog(IDD_EDUCATION, pParent) {
    LoadGrid(m_cells, kEducationDefaultGrid);
}

void CEducationDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    ExchangeComparisonFields<Node::Education>(pDX, m_cells, m_status);
}

void CEducationDlg::OnCompute() {
    RunComputeCycle<Node::Education>(*this, m_cells, m_status, m_result, IDOK);
}
