// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ResultDlg.h"

#include "appobject/EvalApp.h"
#include "dialogs/JudgementsFiles.h"
#include "engine/Hierarchy.h"
#include "engine/Score.h"
#include "framework/DataExchange.h"
#include "res/resource.h"

// End is the dialog's OK button: CDialog::OnOK reads every score and ends the
// page only when they all pass; the close box and Esc end it without a read.
// Enter anywhere but on End is Compute: typed scores and a grade not yet
// seen are never thrown away by a key that means "done with this field".
BEGIN_MESSAGE_MAP(CResultDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
ON_CONTROL_RANGE(EN_CHANGE, IDC_SCORE_FIRST, IDC_SCORE_LAST, OnScoreEdited)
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
    // A score that failed the read has been reported; a total computed all
    // the same (from a number the range test has just refused, or from the
    // previous value of a field that held no number) would show a grade for
    // scores that are not the ones on the page. So nothing is computed, the
    // old grade goes, and what was typed stays for the user to put right.
    if (!UpdateData(TRUE)) {
        ClearResult();
        return;
    }
    const double total = ComputeTotalScore(theApp.m_model, m_scores);
    m_resultText = FormatGrade(total);
    UpdateData(FALSE);
    KeepLastJudgements(kResultPage);
}

BOOL CResultDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AppendJudgementsMenu(*this, kResultPage);
    SetDefID(IDC_COMPUTE);
    // The first score takes the first digit typed.
    GotoDlgCtrl(GetDlgItem(ScoreControlId(1)));
    return FALSE;
}

// Every comparison page is passed by now: Save writes the four as their
// Compute left them.
void CResultDlg::OnSysCommand(UINT nID, LPARAM) {
    if ((nID & 0xFFF0) != IDM_SAVE_JUDGEMENTS) {
        Default();
        return;
    }
    const std::string path = ChooseJudgementsFile(*this, true);
    if (!path.empty())
        SaveJudgementsFile(path, PagesJudgements(kResultPage, {}), GetSafeHwnd());
}

// A grade stands for the scores it was computed from; once the user changes
// one, it goes until the next Compute.
void CResultDlg::OnScoreEdited(UINT) {
    ClearResult();
}

void CResultDlg::ClearResult() {
    m_resultText.Empty();
    if (CWnd* field = GetDlgItem(IDC_RESULT))
        field->SetWindowText("");
}
