// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the four comparison pages have in common: their default grids, the
// steps of a Compute that need no window, the data exchange of the grid and
// the Compute cycle itself. Each page is a class of its own, derived straight
// from CDialog; its DoDataExchange and OnCompute call the templates here, so
// the cycle is written once and every page runs exactly the same steps.
//
// A page keeps its grid as `double m_cells[n][n + 1]`: cell (i, j) with j < n
// is the judgement a(i, j) of element i against element j, column n holds
// weight i. The templates take the node (and from it the order n) as their
// template argument, so a grid of the wrong shape does not compile.
#pragma once

#include "appobject/EvalApp.h"
#include "dialogs/JudgementsFiles.h"
#include "engine/Advice.h"
#include "engine/AhpModel.h"
#include "engine/ConsistencyText.h"
#include "engine/Hierarchy.h"
#include "engine/NumberText.h"
#include "engine/ResultText.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "res/resource.h"

#include <string>
#include <vector>

template <Node kNode> inline constexpr int kOrderOf = NodeInfoOf(kNode).order;

// Every grid field has the same bounds, the read-only ones included, so a
// reciprocal or weight that has left them stops every later read of the page.
inline constexpr double kCellMin = kJudgementMin;
inline constexpr double kCellMax = kJudgementMax;

// ---------------------------------------------------------------------------
// Default grids: diagonal 1, judgements above it, 0.1 in the cells the first
// Compute overwrites (the reciprocals below the diagonal and the weights).

inline constexpr double kCriteriaDefaultGrid[3][4] = {
    {1, 2, 3, 0.1},
    {0.1, 1, 4, 0.1},
    {0.1, 0.1, 1, 0.1},
};
// The education page starts from the same judgements as the criteria page.
inline constexpr const double (&kEducationDefaultGrid)[3][4] = kCriteriaDefaultGrid;

// 5 stands twice, at (0, 4) and (1, 2).
// clang-format off
inline constexpr double kPracticeDefaultGrid[5][6] = {
    {1,   2,   3,   4,   5,  0.1},
    {0.1, 1,   5,   6,   7,  0.1},
    {0.1, 0.1, 1,   8,   9,  0.1},
    {0.1, 0.1, 0.1, 1,   10, 0.1},
    {0.1, 0.1, 0.1, 0.1, 1,  0.1},
};
// clang-format on

inline constexpr double kAppraisalDefaultGrid[4][5] = {
    {1, 2, 3, 4, 0.1},
    {0.1, 1, 5, 6, 0.1},
    {0.1, 0.1, 1, 7, 0.1},
    {0.1, 0.1, 0.1, 1, 0.1},
};

template <int N> void LoadGrid(double (&cells)[N][N + 1], const double (&from)[N][N + 1]) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= N; ++j)
            cells[i][j] = from[i][j];
}

template <Node kNode> constexpr const auto& DefaultGridOf() {
    if constexpr (kNode == Node::Criteria)
        return kCriteriaDefaultGrid;
    else if constexpr (kNode == Node::Education)
        return kEducationDefaultGrid;
    else if constexpr (kNode == Node::Practice)
        return kPracticeDefaultGrid;
    else
        return kAppraisalDefaultGrid;
}

// ---------------------------------------------------------------------------
// The steps of a Compute that touch no window.

// The node's n x n row-major matrix from the grid: the diagonal and the upper
// triangle as shown, each lower entry the reciprocal of its mirrored upper
// cell. The lower cells themselves never reach the model; they only show
// what the last Compute put there.
template <int N> void AssembleMatrix(const double (&cells)[N][N + 1], double* matrix) {
    static_assert(N >= AHP_MIN_ORDER && N <= AHP_MAX_ORDER);
    for (int i = 0; i < N; ++i)
        for (int j = i; j < N; ++j)
            matrix[i * N + j] = cells[i][j];
    ReciprocalFromUpper(N, matrix);
}

// The status text of a result code. Any code that is neither success nor a
// bad matrix reads as a failed consistency test.
inline const char* StatusTextFor(int result) {
    if (result == AHP_OK || result == AHP_BAD_MATRIX)
        return ResultStatusText(result);
    return ResultStatusText(AHP_INCONSISTENT);
}

// Shows what the model now holds: the lower triangle from the node's matrix
// (the reciprocals just stored) and the weight column from its weights. The
// diagonal and the user's judgements are left alone.
template <int N>
void WriteBackResults(const double* matrix, const double* weights, double (&cells)[N][N + 1]) {
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < i; ++j)
            cells[i][j] = matrix[i * N + j];
        cells[i][N] = weights[i];
    }
}

// The last cell field of an order-n page, for the message maps' ranges.
constexpr int LastCellControlId(int order) {
    return CellControlId(order, order - 1, order);
}

// After the user's own edit of a cell, what the last Compute showed no
// longer stands for what the fields hold: its status and tooltip go, and
// Next waits for a Compute of the new judgements. Nothing is read or
// written back, so the user's typing stays as it is.
inline void ForgetComputeResult(CDialog& page, CString& status, int statusId, int nextId) {
    status.Empty();
    if (CWnd* statusField = page.GetDlgItem(statusId)) {
        statusField->SetWindowText("");
        statusField->SetToolTip("");
    }
    if (CWnd* next = page.GetDlgItem(nextId))
        next->EnableWindow(FALSE);
}

// ---------------------------------------------------------------------------
// Judgements from a file.

// The grid a page opens with from the judgements `upper` (its strict upper
// triangle, row by row): those judgements, each lower cell its reciprocal
// as a Compute shows it, and the diagonal and weights as the defaults have
// them.
template <Node kNode>
void GridFromJudgements(const std::vector<double>& upper,
                        double (&cells)[kOrderOf<kNode>][kOrderOf<kNode> + 1]) {
    constexpr int n = kOrderOf<kNode>;
    LoadGrid(cells, DefaultGridOf<kNode>());
    std::size_t k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n && k < upper.size(); ++j)
            cells[i][j] = upper[k++];
    double matrix[n * n];
    AssembleMatrix(cells, matrix);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            cells[i][j] = matrix[i * n + j];
}

// A page's constructor: the defaults, unless a file has given judgements.
template <Node kNode> void LoadOpeningGrid(double (&cells)[kOrderOf<kNode>][kOrderOf<kNode> + 1]) {
    if (const std::vector<double>* opened = OpenedJudgements(kNode))
        GridFromJudgements<kNode>(*opened, cells);
    else
        LoadGrid(cells, DefaultGridOf<kNode>());
}

// The upper cells alone, read and bounded as a Compute reads them, into
// `upper` and not into the page: what Save writes of the open page. A
// failed read has shown its message and put the focus on the field.
template <Node kNode> bool ReadJudgementCells(CDialog& page, std::vector<double>& upper) {
    constexpr int n = kOrderOf<kNode>;
    CDataExchange dx(&page, TRUE);
    upper.clear();
    try {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                double value = 0.0;
                DDX_Text(&dx, CellControlId(n, i, j), value);
                DDV_MinMaxDouble(&dx, value, kCellMin, kCellMax);
                upper.push_back(value);
            }
    } catch (const CDataExchange::Failure&) {
        return false;
    }
    return true;
}

// The judgements-file commands of a comparison page's system menu; false
// for any other command. Opening shows the file's judgements as the page
// would have opened with them, and Next waits for a Compute of them.
template <Node kNode>
bool RunJudgementsCommand(CDialog& page, UINT id,
                          double (&cells)[kOrderOf<kNode>][kOrderOf<kNode> + 1], CString& status,
                          int nextId) {
    constexpr int index = PageIndexOf(kNode);
    if (id == IDM_SAVE_JUDGEMENTS) {
        std::vector<double> upper;
        if (!ReadJudgementCells<kNode>(page, upper))
            return true;
        const std::string path = ChooseJudgementsFile(page, true);
        if (!path.empty())
            SaveJudgementsFile(path, PagesJudgements(index, upper), page.GetSafeHwnd());
        return true;
    }
    if (id != IDM_OPEN_JUDGEMENTS && id != IDM_OPEN_LAST_JUDGEMENTS)
        return false;
    const std::string path =
        id == IDM_OPEN_JUDGEMENTS ? ChooseJudgementsFile(page, false) : LastJudgementsPath();
    if (path.empty() || !OpenJudgementsFile(path, index, page.GetSafeHwnd()))
        return true;
    GridFromJudgements<kNode>(*OpenedJudgements(kNode), cells);
    status.Empty();
    page.UpdateData(FALSE);
    if (CWnd* statusField = page.GetDlgItem(StatusControlId(kOrderOf<kNode>)))
        statusField->SetToolTip("");
    if (CWnd* next = page.GetDlgItem(nextId))
        next->EnableWindow(FALSE);
    return true;
}

// The menu handlers of the three measure pages (education, practice,
// appraisal), written once for all of them: a page's message map lists
// ON_MEASURE_PAGE_MENUS(node, nextId) for its system menu's commands, so a
// change to those commands is made here alone. A page keeps its grid and
// status as the public m_cells and m_status. The criteria page, whose menu
// also holds About and which refuses the commands while its chain runs,
// has handlers of its own that call RunJudgementsCommand.
template <class Page, Node kNode, int kNextId> struct CMeasurePageMenus {
    // WM_SYSCOMMAND: the judgements-file commands, and the window's own
    // handling for the rest. The low four bits of the id are the system's.
    static LRESULT OnSysCommand(CCmdTarget* target, WPARAM wParam, LPARAM) {
        Page& page = *static_cast<Page*>(target);
        if (!RunJudgementsCommand<kNode>(page, static_cast<UINT>(wParam) & 0xFFF0, page.m_cells,
                                         page.m_status, kNextId))
            page.Default();
        return 0;
    }
    // WM_INITMENU: the recent file's entry as it stands now.
    static LRESULT OnInitMenu(CCmdTarget*, WPARAM wParam, LPARAM) {
        RefreshJudgementsMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
        return 0;
    }
};

#define ON_MEASURE_PAGE_MENUS(node, nextId)                                                        \
    {WM_SYSCOMMAND, 0, 0, &CMeasurePageMenus<ThisClass, node, nextId>::OnSysCommand},              \
        {WM_INITMENU, 0, 0, &CMeasurePageMenus<ThisClass, node, nextId>::OnInitMenu},

// ---------------------------------------------------------------------------
// The data exchange every page shares: each grid cell in field order with its
// bounds, then the status field.
template <Node kNode>
void ExchangeComparisonFields(CDataExchange* pDX,
                              double (&cells)[kOrderOf<kNode>][kOrderOf<kNode> + 1],
                              CString& status) {
    constexpr int n = kOrderOf<kNode>;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= n; ++j) {
            DDX_Text(pDX, CellControlId(n, i, j), cells[i][j]);
            DDV_MinMaxDouble(pDX, cells[i][j], kCellMin, kCellMax);
        }
    DDX_Text(pDX, StatusControlId(n), status);
}

// The Compute cycle on the node's matrix and weights in the application's
// model. `beforeAssemble`, when given, runs after the result code is set and
// before the matrix is assembled (the criteria page clears the whole model
// there).
template <Node kNode>
void RunComputeCycle(CDialog& page, double (&cells)[kOrderOf<kNode>][kOrderOf<kNode> + 1],
                     CString& status, int& result, int nextId, void (*beforeAssemble)() = nullptr) {
    constexpr int n = kOrderOf<kNode>;

    // 1. Read and check every field; a failed read has already told the user
    //    and leaves everything as it was.
    if (!page.UpdateData(TRUE))
        return;

    // 2.
    result = AHP_OK;
    double ratio = 0.0;

    if (beforeAssemble)
        beforeAssemble();

    const NodeArrays node = NodeArraysOf(theApp.m_model, kNode);

    // 3.
    AssembleMatrix(cells, node.matrix);

    // 4. The ratio decides the result; it is not kept, and shown only in the
    //    status field's tooltip.
    result = CAhpModel::ComputeWeights(n, node.matrix, node.weights, &ratio);

    // 5. Next waits for a consistent matrix.
    CWnd* next = page.GetDlgItem(nextId);
    if (next)
        next->EnableWindow(FALSE);

    // 6.
    status = StatusTextFor(result);
    if (result == AHP_OK && next)
        next->EnableWindow(TRUE);
    // Kept, so that closing the window or a crash loses no more than the
    // edits since.
    if (result == AHP_OK)
        KeepLastJudgements(PageIndexOf(kNode));

    // 7. Whatever the result: after a bad matrix the weights are the ones the
    //    model held before.
    WriteBackResults(node.matrix, node.weights, cells);

    // 8.
    page.UpdateData(FALSE);

    // The status field's tooltip, from the matrix just computed; the advice
    // works on a copy of it.
    if (CWnd* statusField = page.GetDlgItem(StatusControlId(n)))
        statusField->SetToolTip(ConsistencyToolTip(kNode, node.matrix, result, ratio).c_str());
}
