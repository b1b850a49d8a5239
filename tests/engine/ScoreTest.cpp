// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace {

CAhpModel ModelWith(std::array<double, 3> criteria, std::array<double, 3> education,
                    std::array<double, 5> practice, std::array<double, 4> appraisal) {
    CAhpModel model;
    std::copy(criteria.begin(), criteria.end(), model.m_criteriaWeights);
    std::copy(education.begin(), education.end(), model.m_educationWeights);
    std::copy(practice.begin(), practice.end(), model.m_practiceWeights);
    std::copy(appraisal.begin(), appraisal.end(), model.m_appraisalWeights);
    return model;
}

CAhpModel EqualWeights() {
    const double third = 1.0 / 3.0;
    const double fifth = 1.0 / 5.0;
    return ModelWith({third, third, third}, {third, third, third},
                     {fifth, fifth, fifth, fifth, fifth}, {0.25, 0.25, 0.25, 0.25});
}

std::array<double, 12> All(double score) {
    std::array<double, 12> s;
    s.fill(score);
    return s;
}

TEST(ComputeTotalScore, WorkedExample) {
    const CAhpModel model = ModelWith({0.5, 0.3, 0.2}, {0.5, 0.3, 0.2}, {0.4, 0.2, 0.2, 0.1, 0.1},
                                      {0.4, 0.3, 0.2, 0.1});
    const double scores[12] = {8, 7, 9, 5, 6, 7, 4, 6, 3, 5, 2, 1};
    const double total = ComputeTotalScore(model, scores);
    EXPECT_NEAR(total, 6.27, 1e-12);
    EXPECT_EQ(total, 0x1.9147ae147ae14p+2);
    EXPECT_EQ(FormatGrade(total), "优秀（6.27）");
}

// Scores against the weights of the default pages, chosen so that grouping
// every term alike ((c x m) x s, (c x s) x m, (m x s) x c or c x (m x s))
// gives different bits.
TEST(ComputeTotalScore, GroupingOfTheProductsIsFixedToTheLastBit) {
    const double d3[3] = {0x1.061dd63a7aed8p-1, 0x1.70c880e525983p-2, 0x1.05f7a54bc919bp-3};
    const CAhpModel model = ModelWith(
        {d3[0], d3[1], d3[2]}, {d3[0], d3[1], d3[2]},
        {0x1.5bd0e3e2fbc7cp-2, 0x1.4334dab256c74p-2, 0x1.9e3ee601e92cep-3, 0x1.b692f5d87c4f8p-4,
         0x1.21b0879cce367p-5},
        {0x1.9fd91cdf5d6cp-2, 0x1.6ad01ca892443p-2, 0x1.6f726b7de90aap-3, 0x1.ecec85c8de542p-5});
    const double scores[12] = {41.3, 30.4, 24.5, 67.7, 44.5, 18.8,
                               32.2, 82.6, 58.1, 64.7, 90.5, 75.2};
    EXPECT_EQ(ComputeTotalScore(model, scores), 0x1.5d2435a1dc257p+5);
}

TEST(ComputeTotalScore, EqualWeightsAndBandLimits) {
    const CAhpModel model = EqualWeights();
    const double oneToTwelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const double total = ComputeTotalScore(model, oneToTwelve);
    EXPECT_EQ(total, 0x1.8aaaaaaaaaaabp+2); // 6.1666...
    EXPECT_EQ(FormatGrade(total), "优秀（6.17）");

    struct Case {
        double score;
        double total;
        const char* text;
    };
    for (const Case& c :
         {Case{2, 2.0, "及格（2.00）"}, Case{4, 4.0, "良好（4.00）"}, Case{6, 6.0, "优秀（6.00）"},
          Case{0, 0.0, "不及格（0.00）"}, Case{1.996, 0x1.fef9db22d0e54p+0, "不及格（2.00）"},
          Case{5.999, 0x1.7fef9db22d0e4p+2, "良好（6.00）"},
          Case{1000, 1000.0, "优秀（1000.00）"}}) {
        const std::array<double, 12> scores = All(c.score);
        const double t = ComputeTotalScore(model, scores.data());
        EXPECT_EQ(t, c.total) << c.score;
        EXPECT_EQ(FormatGrade(t), c.text) << c.score;
    }
}

TEST(ComputeTotalScore, ZeroWeightsGiveZeroAndAreNotRenormalised) {
    const CAhpModel none;
    const double scores[12] = {8, 7, 9, 5, 6, 7, 4, 6, 3, 5, 2, 1};
    EXPECT_EQ(ComputeTotalScore(none, scores), 0.0);
    EXPECT_EQ(FormatGrade(ComputeTotalScore(none, scores)), "不及格（0.00）");

    // A criterion whose page never computed contributes nothing; the others
    // are not scaled up to make up for it.
    const CAhpModel partial =
        ModelWith({0.5, 0.3, 0.2}, {0.5, 0.3, 0.2}, {0, 0, 0, 0, 0}, {0.4, 0.3, 0.2, 0.1});
    EXPECT_NEAR(ComputeTotalScore(partial, scores), 0.5 * 7.9 + 0.2 * 3.2, 1e-12);
}

TEST(FormatGrade, BandsAndTwoDecimals) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double total;
        const char* text;
    } cases[] = {
        // A total short of a limit by rounding error alone reaches it; one
        // short by more stays below.
        {std::nextafter(2.0, 0.0), "及格（2.00）"},
        {2.0 - 2e-12 * (1 - 1e-15), "及格（2.00）"},
        {2.0 - 2.1e-12, "不及格（2.00）"},
        {1.9999999999, "不及格（2.00）"},
        {2.0, "及格（2.00）"},
        {std::nextafter(4.0, 0.0), "良好（4.00）"},
        {4.0 - 4.1e-12, "及格（4.00）"},
        {4.0, "良好（4.00）"},
        {5.999999999999998, "优秀（6.00）"}, // twelve scores of 6, weights off by rounding
        {6.0 - 6.1e-12, "良好（6.00）"},
        {5.999, "良好（6.00）"},
        {6.0, "优秀（6.00）"},
        {4.125, "良好（4.12）"}, // exactly halfway: to even, as "%.2f" does here
        {4.375, "良好（4.38）"},
        {2.675, "及格（2.67）"}, // the double lies below 2.675
        {-1.0, "不及格（-1.00）"},
        {-0.0, "不及格（0.00）"}, // scores of -0
        {1e-300, "不及格（0.00）"},
        {-0.001, "不及格（-0.00）"},
        {1e20, "优秀（100000000000000000000.00）"},
        {kNaN, "不及格（nan）"},
        {kInf, "优秀（inf）"},
        {-kInf, "不及格（-inf）"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGrade(c.total), c.text) << c.total;
}

} // namespace

namespace {

// 百分制: each limit belongs to the level above it, with the four bands'
// tolerance of rounding error and no more.
TEST(FormatGrade, PercentLevelsAtEachEdge) {
    struct Case {
        double total;
        const char* text;
    } cases[] = {
        {0, "不及格（0.00）"},
        {59.99, "不及格（59.99）"},
        {60.0 - 61e-12, "不及格（60.00）"},
        {std::nextafter(60.0, 0.0), "及格（60.00）"},
        {60, "及格（60.00）"},
        {69.995, "及格（70.00）"}, // shown rounded, graded on the total itself
        {70, "中等（70.00）"},
        {std::nextafter(80.0, 0.0), "良好（80.00）"},
        {85.2, "良好（85.20）"},
        {89.999, "良好（90.00）"},
        {90, "优秀（90.00）"},
        {100, "优秀（100.00）"},
        {1000, "优秀（1000.00）"},
        {std::numeric_limits<double>::quiet_NaN(), "不及格（nan）"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGrade(c.total, GradeScheme::Percent), c.text) << c.total;
    // The four bands stay what they were under their own name.
    EXPECT_EQ(FormatGrade(6.27, GradeScheme::FourBand), FormatGrade(6.27));
    EXPECT_EQ(GradeSchemeFromName("percent"), GradeScheme::Percent);
    EXPECT_EQ(GradeSchemeFromName("four-band"), GradeScheme::FourBand);
    EXPECT_EQ(GradeSchemeFromName("Percent"), std::nullopt);
}

} // namespace
