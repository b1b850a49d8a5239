#include "dialogs/ResultDlg.h"

#include "appobject/EvalApp.h"
#include "engine/Hierarchy.h"
#include "engine/Score.h"
#include "framework/DataExchange.h"
#include "res/resource.h"

// End is the dialog's OK button: CDialog::OnOK reads every score and ends the
// page only when they all pass; the close box and Esc end it without a read.
BEGIN_MESSAGE_MAP(CResultDlg, CDialog)
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
END_MESSAGE_MAP()

CResultDlg::CResultDlg(CWnd* pParent) : CDialog(IDD_RESULT, pParent) {
    for (double& score : m_scores)
        score = 0.0;
}

CResultDlg::~CResultDlg() = default;

void CResultDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Each score is read and range-tested before the next field is touched,
    // so a failed read leaves the later scores as they were.
    for (int n = 1; n <= kMeasureCount; ++n) {
        DDX_Text(pDX, ScoreControlId(n), m_scores[n - 1]);
        DDV_MinMaxDouble(pDX, m_scores[n - 1], kScoreMin, kScoreMax);
    }
    DDX_Text(pDX, IDC_RESULT, m_resultText);
}

void CResultDlg::OnCompute() {
    // The outcome of the read is deliberately not looked at: the user has
    // already been told about the bad field, and the total is computed from
    // whatever the read managed to store (an out-of-range number included).
    UpdateData(TRUE);
    const double total = ComputeTotalScore(theApp.m_model, m_scores);
    m_resultText = FormatGrade(total);
    // Puts every score back, so a field whose text was not a number shows
    // the value that counted.
    UpdateData(FALSE);
}
