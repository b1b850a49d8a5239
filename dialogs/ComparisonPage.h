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
#include "engine/VerbalScale.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/Wnd.h"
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
// What the cells say beside their numbers.

// What a weight says while it is not the weight of the judgements shown.
inline constexpr const char* kStaleWeightDescription = "已过期，请重新计算";

// The row and column of grid field `id` of an order-n page; false for an id
// that is no cell of it.
inline bool CellOfControl(int order, int id, int& row, int& col) {
    for (int i = 0; i < order; ++i)
        for (int j = 0; j <= order; ++j)
            if (CellControlId(order, i, j) == id) {
                row = i;
                col = j;
                return true;
            }
    return false;
}

// An upper cell's tooltip, which a screen reader reads as its description:
// what its value means for its pair, in words.
template <Node kNode> void DescribeCell(CWnd& page, int i, int j) {
    CWnd* cell = page.GetDlgItem(CellControlId(kOrderOf<kNode>, i, j));
    if (!cell)
        return;
    CString text;
    cell->GetWindowText(text);
    cell->SetToolTip(JudgementDescription(kNode, i, j, AfxNumberFieldText(text)).c_str());
}

// The weights as shown stand for the last Compute (`stale` false) or no
// longer do: greyed, and saying so to a screen reader. Their text stays a
// number, so the next Compute reads them as it reads every field.
template <Node kNode> void MarkWeightsStale(CWnd& page, bool stale) {
    constexpr int n = kOrderOf<kNode>;
    for (int i = 0; i < n; ++i)
        if (CWnd* weight = page.GetDlgItem(CellControlId(n, i, n))) {
            weight->SetGrayText(stale ? TRUE : FALSE);
            weight->SetAccessibleDescription(stale ? kStaleWeightDescription : "");
        }
}

// The user's own edit of cell `id` (typed, pasted, chosen from its menu):
// the last Compute's status goes, the cell says what its new value means,
// its mirror shows the reciprocal a Compute would put there (when the text
// reads as a judgement; otherwise the mirror keeps its text) and the
// weights are marked as stale until the next Compute.
template <Node kNode> void CellEdited(CDialog& page, UINT id, CString& status, int nextId) {
    constexpr int n = kOrderOf<kNode>;
    ForgetComputeResult(page, status, StatusControlId(n), nextId);
    int i = 0, j = 0;
    if (!CellOfControl(n, static_cast<int>(id), i, j) || j <= i || j == n)
        return;
    DescribeCell<kNode>(page, i, j);
    CWnd* cell = page.GetDlgItem(static_cast<int>(id));
    CWnd* mirror = page.GetDlgItem(CellControlId(n, j, i));
    if (cell && mirror) {
        CString text;
        cell->GetWindowText(text);
        const NumberReading value = ReadNumberOrFraction(AfxNumberFieldText(text));
        if (value.status == NumberStatus::Number && value.value >= kCellMin &&
            value.value <= kCellMax)
            mirror->SetWindowText(FormatNumber(1.0 / value.value).c_str());
    }
    MarkWeightsStale<kNode>(page, true);
}

// The context menu of an upper cell: the seventeen values of the scale with
// their words for the cell's pair, above the field's own entries. A value
// chosen is typed into the cell, as the user would type it. False for any
// other field, whose menu is its own.
template <Node kNode> bool TrackCellMenu(CWnd* field, CPoint at) {
    constexpr int n = kOrderOf<kNode>;
    int i = 0, j = 0;
    if (!field || !CellOfControl(n, field->GetDlgCtrlID(), i, j) || j <= i || j == n)
        return false;
    const auto labels = NodeElementLabels(kNode);
    CString text;
    field->GetWindowText(text);
    const NumberReading current = ReadNumberOrFraction(AfxNumberFieldText(text));
    CMenu menu;
    menu.CreatePopupMenu();
    for (std::size_t k = 0; k < kScaleSteps.size(); ++k) {
        const int step = kScaleSteps[k];
        const bool shown =
            current.status == NumberStatus::Number && current.value == ScaleStepValue(step);
        // The words, and at the right, where a menu shows an entry's key,
        // the value they type.
        const std::string entry =
            ScaleStepWords(labels[i], labels[j], step) + "\t" + ScaleStepText(step);
        menu.AppendMenu(MF_STRING | (shown ? MF_CHECKED : 0), k + 1, entry.c_str());
    }
    const UINT chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, at.x, at.y, field);
    if (chosen == 0 || chosen > kScaleSteps.size())
        return true;
    field->SetFocus();
    field->SetSel(0, -1);
    field->ReplaceSel(ScaleStepText(kScaleSteps[chosen - 1]).c_str());
    return true;
}

// The focus a page opens with: its first cell that takes input, so that
// the first thing typed is a judgement. For a page's OnInitDialog to return.
template <Node kNode> BOOL FocusFirstCell(CDialog& page) {
    page.GotoDlgCtrl(page.GetDlgItem(CellControlId(kOrderOf<kNode>, 0, 1)));
    return FALSE;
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
    // Every field now shows a member: the words follow the judgements, and
    // the weights are those the members hold.
    if (!pDX->m_bSaveAndValidate && pDX->m_pDlgWnd) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                DescribeCell<kNode>(*pDX->m_pDlgWnd, i, j);
        MarkWeightsStale<kNode>(*pDX->m_pDlgWnd, false);
    }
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
