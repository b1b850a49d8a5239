// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CriteriaDlg.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/AppraisalDlg.h"
#include "dialogs/ComparisonPage.h"
#include "dialogs/DisplayStrings.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/JudgementsFiles.h"
#include "dialogs/Notice.h"
#include "dialogs/PracticeDlg.h"
#include "dialogs/ResultDlg.h"
#include "framework/Gdi.h"
#include "framework/Wnd.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CCriteriaDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_INITMENU()
ON_WM_CONTEXTMENU()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_NEXT, OnNext)
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
ON_CONTROL_RANGE(EN_CHANGE, IDC_CELL_FIRST, LastCellControlId(3), OnCellEdited)
END_MESSAGE_MAP()

POINT CenteredIconOrigin(const RECT& client, int cx, int cy) {
    const int x = (client.right - client.left - cx + 1) / 2;
    const int y = (client.bottom - client.top - cy + 1) / 2;
    return POINT{x, y};
}

namespace {

// Sets the busy flag for the life of a handler; Next never gets to clear it,
// since the process ends inside it.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};

// The main window's Compute starts every evaluation afresh.
void ResetWholeModel() {
    theApp.m_model.Reset();
}

} // namespace

CCriteriaDlg::CCriteriaDlg(CWnd* pParent) : CDialog(IDD_CRITERIA, pParent) {
    LoadOpeningGrid<Node::Criteria>(m_cells);
    // Icons are shared for the whole run; this one is never given back.
    m_hIcon = LoadIconA(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_MAINFRAME), RT_GROUP_ICON),
                        MAKEINTRESOURCE(IDR_MAINFRAME));
}

void CCriteriaDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    ExchangeComparisonFields<Node::Criteria>(pDX, m_cells, m_status);
}

BOOL CCriteriaDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The judgements files, then the About entry, after the window's own
    // commands. Without About's text there is nothing to offer, so not even
    // its separator is added.
    AppendJudgementsMenu(*this, PageIndexOf(Node::Criteria));
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenuA(MF_SEPARATOR);
            pSysMenu->AppendMenuA(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SendMessageA(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    SetWindowTextA(APP_TITLE + APP_VERSION);

    return FocusFirstCell<Node::Criteria>(*this);
}

void CCriteriaDlg::OnSysCommand(UINT nID, LPARAM) {
    // The low four bits are the system's own; only the rest names the entry.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else if (RunsJudgementsCommand(nID & 0xFFF0)) {
        // Not while the page chain runs: this window's judgements are passed.
        if (!m_busy)
            RunJudgementsCommand<Node::Criteria>(*this, nID & 0xFFF0, m_cells, m_status, IDC_NEXT);
    } else {
        Default(); // move, close and the rest: the window's own handling
    }
}

void CCriteriaDlg::OnInitMenu(CMenu* pMenu) {
    RefreshJudgementsMenu(pMenu);
}

void CCriteriaDlg::OnContextMenu(CWnd* pWnd, CPoint point) {
    if (!TrackCellMenu<Node::Criteria>(pWnd, point))
        Default();
}

void CCriteriaDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }

    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const POINT at = CenteredIconOrigin(rect, cxIcon, cyIcon);

    dc.DrawIcon(at.x, at.y, m_hIcon);
}

HCURSOR CCriteriaDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CCriteriaDlg::OnCompute() {
    if (m_busy)
        return;
    BusyScope busy(m_busy);

    // On every press, before anything is read.
    ShowNotice(APP_NOTICE);
    RunComputeCycle<Node::Criteria>(*this, m_cells, m_status, m_result, IDC_NEXT, &ResetWholeModel);
}

void CCriteriaDlg::OnCellEdited(UINT id) {
    CellEdited<Node::Criteria>(*this, id, m_status, IDC_NEXT);
}

// The window has no IDOK button, so IDOK comes only from Enter. Reading every
// field and ending the window there would end the program with all that was
// typed; on the measure pages Enter is Next, which waits for a consistent
// Compute, and so it is here.
void CCriteriaDlg::OnOK() {
    CWnd* next = GetDlgItem(IDC_NEXT);
    if (next && next->IsWindowEnabled())
        OnNext();
}

void CCriteriaDlg::OnNext() {
    if (m_busy)
        return;
    BusyScope busy(m_busy);

    // The chain runs on what the last Compute left in the model; the fields
    // are not read again. Every way out of it ends the process from here:
    // there is no going back to an earlier page or to this window.
    ShowNotice(APP_NOTICE);
    CEducationDlg education;
    if (education.DoModal() != IDOK)
        std::exit(0);

    ShowNotice(APP_NOTICE);
    CPracticeDlg practice;
    if (practice.DoModal() != IDOK)
        std::exit(0);

    ShowNotice(APP_NOTICE);
    CAppraisalDlg appraisal;
    if (appraisal.DoModal() != IDOK)
        std::exit(0);

    ShowNotice(APP_NOTICE);
    CResultDlg result;
    result.DoModal();
    std::exit(0);
}
