// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocCounter.h"

#include "engine/AhpModel.h"
#include "engine/Score.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

TEST(Allocation, CounterSeesAllocations) {
    const long before = AllocationCount();
    auto p = std::make_unique<std::vector<int>>(100);
    EXPECT_GE(AllocationCount() - before, 2);
    if (MallocIsCounted()) {
        const long beforeMalloc = AllocationCount();
        // volatile: the compiler may drop a malloc whose block is never used.
        void* volatile raw = std::malloc(64);
        EXPECT_EQ(AllocationCount() - beforeMalloc, 1);
        std::free(raw);
    }
}

TEST(Allocation, WeightsAndScoreAllocateNothing) {
    std::vector<double> ones(15 * 15, 1.0);
    std::vector<double> bad(15 * 15, 1.0);
    bad[1] = 5.0;
    const double upper3[9] = {1, 2, 3, 0.5, 1, 4, 1.0 / 3, 0.25, 1};
    double w[15];
    double ratio = 0.0;
    AhpDetail detail;
    CAhpModel model;
    const double scores[12] = {8, 7, 9, 5, 6, 7, 4, 6, 3, 5, 2, 1};

    const long before = AllocationCount();
    EXPECT_EQ(CAhpModel::ComputeWeights(3, upper3, w, &ratio), AHP_INCONSISTENT);
    EXPECT_EQ(CAhpModel::ComputeWeights(15, ones.data(), w, &ratio), AHP_OK);
    EXPECT_EQ(CAhpModel::ComputeWeights(15, bad.data(), w, &ratio), AHP_BAD_MATRIX);
    EXPECT_EQ(CAhpModel::ComputeWeights(16, ones.data(), w, &ratio), AHP_BAD_MATRIX);
    EXPECT_EQ(CAhpModel::ComputeWeightsDetailed(15, ones.data(), w, &detail), AHP_OK);
    volatile double total = ComputeTotalScore(model, scores);
    (void)total;
    EXPECT_EQ(AllocationCount(), before);
}

} // namespace
