// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a Compute that need no window: assembling the node's matrix
// from the grid, the status text of a result code, and writing the model's
// reciprocals and weights back into the grid.
#include "dialogs/ComparisonPage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// A grid whose lower triangle holds values that must never reach the matrix.
template <int N> void PoisonLowerTriangle(double (&cells)[N][N + 1]) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < i; ++j)
            cells[i][j] = NAN;
}

template <int N> void ExpectAssembledFrom(const double (&defaults)[N][N + 1]) {
    double cells[N][N + 1];
    LoadGrid(cells, defaults);
    PoisonLowerTriangle(cells);
    double matrix[N * N];
    AssembleMatrix(cells, matrix);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            SCOPED_TRACE("n = " + std::to_string(N) + ", entry (" + std::to_string(i) + ", " +
                         std::to_string(j) + ")");
            if (i <= j)
                EXPECT_EQ(matrix[i * N + j], cells[i][j]);
            else
                EXPECT_EQ(matrix[i * N + j], 1.0 / cells[j][i]);
        }
}

} // namespace

TEST(AssembleMatrix, TakesDiagonalAndUpperAsShownAndReciprocalsBelowOnEveryOrder) {
    ExpectAssembledFrom<3>(kEducationDefaultGrid);
    ExpectAssembledFrom<4>(kAppraisalDefaultGrid);
    ExpectAssembledFrom<5>(kPracticeDefaultGrid);
}

TEST(AssembleMatrix, ExtremeJudgementsMirrorToTheOtherBound) {
    double cells[3][4] = {{1, 0.001, 1000, 0.1}, {0.1, 1, 1, 0.1}, {0.1, 0.1, 1, 0.1}};
    double matrix[9];
    AssembleMatrix(cells, matrix);
    // Both reciprocals land exactly on the bounds the fields are read with,
    // so the values shown after Compute pass the next read.
    EXPECT_EQ(matrix[1 * 3 + 0], kCellMax);
    EXPECT_EQ(matrix[2 * 3 + 0], kCellMin);
    EXPECT_EQ(matrix[2 * 3 + 1], 1.0);
}

TEST(StatusTextFor, KnownCodesAndAnyOtherAsInconsistent) {
    const struct {
        int result;
        std::string text;
    } cases[] = {
        {AHP_OK, "验证成功。"},
        {AHP_BAD_MATRIX, "输入矩阵错误。"},
        {AHP_INCONSISTENT, "不满足一致性。"},
        {1, "不满足一致性。"},
        {-3, "不满足一致性。"},
        {INT_MIN, "不满足一致性。"},
        {INT_MAX, "不满足一致性。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusTextFor(c.result), c.text) << "result " << c.result;
}

TEST(WriteBackResults, FillsLowerTriangleAndWeightsOnlyOnEveryOrder) {
    // Distinct values everywhere, so a cell written from the wrong place or
    // written at all when it should not be shows up.
    double cells[4][5];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= 4; ++j)
            cells[i][j] = 100 + 10 * i + j;
    double matrix[16];
    for (int k = 0; k < 16; ++k)
        matrix[k] = 0.5 + k;
    const double weights[4] = {0.4, 0.3, 0.2, 0.1};

    WriteBackResults(matrix, weights, cells);

    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE("cell (" + std::to_string(i) + ", " + std::to_string(j) + ")");
            if (i > j)
                EXPECT_EQ(cells[i][j], matrix[i * 4 + j]);
            else
                EXPECT_EQ(cells[i][j], 100 + 10 * i + j);
        }
        EXPECT_EQ(cells[i][4], weights[i]);
    }
}

TEST(WriteBackResults, AfterComputeShowsTheReciprocalsAndWeightsTheModelHolds) {
    double cells[5][6];
    LoadGrid(cells, kPracticeDefaultGrid);
    double matrix[25];
    double weights[5] = {};
    double ratio = 0;
    AssembleMatrix(cells, matrix);
    EXPECT_EQ(CAhpModel::ComputeWeights(5, matrix, weights, &ratio), AHP_INCONSISTENT);

    WriteBackResults(matrix, weights, cells);

    EXPECT_EQ(cells[1][0], 1.0 / 2);
    EXPECT_EQ(cells[4][3], 1.0 / 10);
    EXPECT_EQ(cells[2][1], 1.0 / 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cells[i][5], weights[i]);
    // Assembling again from what is now shown gives the same matrix: the
    // lower cells only echo the model.
    double again[25];
    AssembleMatrix(cells, again);
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(again[k], matrix[k]) << "entry " << k;
}

// The tooltip's text for each kind of result. The best change of the cycle
// 9, 1/9, 9 is a reciprocal: it is given as typed and as the fraction.
TEST(ConsistencyToolTip, RatioAndBestChangeByResult) {
    double cycle[3][4] = {{1, 9, 1.0 / 9, 0}, {0, 1, 9, 0}, {0, 0, 1, 0}};
    double matrix[9];
    AssembleMatrix(cycle, matrix);
    double weights[3];
    double ratio = 0.0;
    ASSERT_EQ(CAhpModel::ComputeWeights(3, matrix, weights, &ratio), AHP_INCONSISTENT);
    EXPECT_EQ(ConsistencyToolTip(Node::Criteria, matrix, AHP_INCONSISTENT, ratio),
              "一致性比率 CR = 6.9053\n最佳单项修改：教育学习 : 实践经历 由 9 改为 "
              "0.1111111111111111（1/9），改后 CR = 0.6091");

    double consistent[3][4] = {{1, 2, 4, 0}, {0, 1, 2, 0}, {0, 0, 1, 0}};
    AssembleMatrix(consistent, matrix);
    ASSERT_EQ(CAhpModel::ComputeWeights(3, matrix, weights, &ratio), AHP_OK);
    EXPECT_EQ(ConsistencyToolTip(Node::Education, matrix, AHP_OK, ratio), "一致性比率 CR = 0.0000");
    EXPECT_EQ(ConsistencyToolTip(Node::Education, matrix, AHP_BAD_MATRIX, 0.0), "");
}
