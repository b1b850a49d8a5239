// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a comparison shows of its consistency: the ratio and, when it fails,
// the one judgement to change. The pages show it in their status field's
// tooltip and the class window under its judgements.
#pragma once

#include "engine/Advice.h"
#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"
#include "engine/NumberText.h"

#include <string>
#include <vector>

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
