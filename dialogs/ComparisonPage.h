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
#include "engine/Advice.h"
#include "engine/AhpModel.h"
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

// The status field's tooltip after a Compute of the node's `matrix`: the
// ratio that decided the result, to four decimals, and when the matrix
// failed the test, the judgement whose change on the Saaty scale lowers the
// ratio most, by the page's labels, with the ratio it gives. A reciprocal is
// given as the user types it and as the fraction it stands for. Empty after
// a bad matrix, which has no ratio.
inline std::string ConsistencyToolTip(Node node, const double* matrix, int result, double ratio) {
    if (result == AHP_BAD_MATRIX)
        return {};
    std::string tip = "一致性比率 CR = ";
    tip += FormatFixed(ratio, 4);
    if (result == AHP_OK)
        return tip;
    std::vector<CellChange> changes;
    double cr = 0.0;
    if (RankSingleChanges(NodeInfoOf(node).order, matrix, {}, &changes, &cr) != AHP_INCONSISTENT ||
        changes.empty())
        return tip;
    const CellChange& best = changes.front();
    // Appended piece by piece: GCC 12 at -O3 warns (falsely) of overlapping
    // copies in a literal + std::string.
    tip += "\n最佳单项修改：";
    tip += CellName(NodeElementLabels(node), best.row, best.col);
    tip += " 由 ";
    tip += FormatNumber(best.from);
    tip += " 改为 ";
    tip += FormatNumber(best.to);
    if (JudgementText(best.to) != FormatNumber(best.to)) {
        tip += "（";
        tip += JudgementText(best.to);
        tip += "）";
    }
    tip += "，改后 CR = ";
    tip += FormatFixed(best.crAfter, 4);
    return tip;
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
