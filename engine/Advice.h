// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Which judgement to change, and to what, when a matrix fails the consistency
// test: every single change ranked by the ratio it gives, and a path of such
// changes that reaches a consistent matrix. Each candidate matrix is the
// matrix given with one upper cell (i, j) set to v and (j, i) to 1.0 / v, as a
// page assembles it when the user types v into that cell, and it is computed
// by the same call a page makes, so a suggestion gives on the page exactly the
// ratio it promises.
#pragma once

#include "engine/AhpModel.h"
#include "engine/Weighting.h"

#include <array>
#include <span>
#include <string>
#include <vector>

enum class AdviceScale {
    Saaty, // the 17 values 1/9, 1/8, ..., 1/2, 1, 2, ..., 9
    Free,  // any value from 0.001 to 1000 with 3 significant digits
};

// The Saaty scale in ascending order; the reciprocals are 1.0 / k.
extern const std::array<double, 17> kSaatyScale;

struct AdviceOptions {
    WeightingOptions weighting; // the method and table every candidate is computed with
    AdviceScale scale = AdviceScale::Saaty;
};

// One judgement changed: upper cell (row, col), row < col, both from 0.
struct CellChange {
    int row = 0;
    int col = 0;
    double from = 0.0;    // the cell's value before the change
    double to = 0.0;      // the value suggested; cell (col, row) becomes 1.0 / to
    double crAfter = 0.0; // the ratio of the matrix with this change
    int resultAfter = AHP_BAD_MATRIX;
};

struct Advice {
    int result = AHP_BAD_MATRIX; // of the matrix as given
    double cr = 0.0;             // its ratio (written unless AHP_BAD_MATRIX)
    // Empty unless the matrix is inconsistent. One entry per upper cell, best
    // first: the lowest ratio after; a tie goes to the smaller change
    // (|log to - log from|), then to the cell first in row-major order. A
    // cell is left out when no value of the scale other than its own passes
    // the matrix tests, or (free scale) when its best value is its own.
    std::vector<CellChange> changes;
    // The best single change, applied, and again on the cells not yet
    // changed, until the matrix is consistent; each step's crAfter is the
    // ratio after it. At most n(n-1)/2 steps.
    std::vector<CellChange> path;
    // Whether the path ends in a consistent matrix (true, with no steps, for
    // a matrix that is consistent already).
    bool reaches = false;
};

// The ranked single changes of the n x n row-major matrix (no path). Returns
// the result of the matrix as given; `changes` is filled only when that is
// AHP_INCONSISTENT, `cr` written unless it is AHP_BAD_MATRIX.
int RankSingleChanges(int n, const double* matrix, const AdviceOptions& options,
                      std::vector<CellChange>* changes, double* cr);

// A lower bound of the ratio that any value from 0.001 to 1000 in upper cell
// (row, col) gives, by the eigen or the geometric method, from the samples
// the free-scale path takes of the cell, refined as it refines them against a
// best ratio of `threshold`; -infinity for another method, or when there is
// no bound. What the path skips cells by, for its tests.
double FreeRatioLowerBound(int n, const double* matrix, const WeightingOptions& weighting, int row,
                           int col, double threshold);

// The single changes and the path. Returns advice->result.
int AdviseMatrix(int n, const double* matrix, const AdviceOptions& options, Advice* advice);

// "作业成绩 : 考试成绩" by the elements' labels, or "(1,2)" (from 1) when
// there are none.
std::string CellName(std::span<const char* const> labels, int row, int col);

// A value as a judgement reads: "1/3" for a reciprocal of the Saaty scale,
// the shortest round-trip text otherwise ("3", "0.3", "2.47").
std::string JudgementText(double value);
