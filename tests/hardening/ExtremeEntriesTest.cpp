// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Entries at the ends of the double range in a matrix that passes every test
// of the engine: positive, 1 on the diagonal, each pair's product 1. Five
// elements each preferred 1e308 times to two others overflow every column
// sum, so every normalised entry, row sum and the total become 0, and the
// weights 0 / 0. Not one page can type such a matrix (its fields take 0.001
// to 1000), but ostrel-cli takes it: it used to answer AHP_OK, "验证成功。",
// with not-a-number weights and exit status 0.
//
// The engine refuses such a matrix (AHP_BAD_MATRIX before any output is
// written); the fuzz target of the weight computation checks the same
// property on any matrix.
#include "cli/RunCli.h"
#include "engine/AhpModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Element i is preferred 1e308 times to i+1 and i+2 (mod 5).
std::vector<double> EveryColumnOverflows() {
    const int n = 5;
    std::vector<double> a(25, 1.0);
    for (int i = 0; i < n; ++i)
        for (int d = 1; d <= 2; ++d) {
            const int j = (i + d) % n;
            a[static_cast<std::size_t>(j * n + i)] = 1e308;
            a[static_cast<std::size_t>(i * n + j)] = 1e-308;
        }
    return a;
}

TEST(ExtremeEntries, NeverReportSuccessWithWeightsThatAreNotNumbers) {
    const std::vector<double> a = EveryColumnOverflows();
    double weights[5] = {7, 7, 7, 7, 7};
    double ratio = 7;
    const int result = CAhpModel::ComputeWeights(5, a.data(), weights, &ratio);
    if (result == AHP_BAD_MATRIX) {
        for (double w : weights)
            EXPECT_EQ(w, 7.0);
        EXPECT_EQ(ratio, 7.0);
    } else {
        double sum = 0.0;
        for (double w : weights) {
            EXPECT_TRUE(std::isfinite(w)) << w;
            sum += w;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }

    // The same matrix typed into ostrel-cli.
    std::vector<std::string> text = {"weights", "--matrix"};
    for (double v : a)
        text.push_back(v == 1e308 ? "1e308" : v == 1e-308 ? "1e-308" : "1");
    const std::vector<std::string_view> args(text.begin(), text.end());
    std::string out, err;
    const int status = RunCli(args, out, err);
    EXPECT_FALSE(status == kCliSuccess && out.find("NaN") != std::string::npos) << out;
}

} // namespace
