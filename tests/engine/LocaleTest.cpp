// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with LOCPATH pointing at a de_DE.UTF-8 locale generated for the test:
// a locale with a decimal comma, as a GUI toolkit would install from the
// user's environment.
#include "engine/NumberText.h"
#include "engine/Score.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

class CommaLocale : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("LOCPATH");
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "de_DE.UTF-8 not found; LOCPATH=" << (path ? path : "(unset)");
        // Without a comma here the test would prove nothing.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocale, GradeAndNumbersKeepThePoint) {
    EXPECT_EQ(FormatGrade(6.27), "优秀（6.27）");
    EXPECT_EQ(FormatGrade(1.996), "不及格（2.00）");
    EXPECT_EQ(FormatFixed2(1234.5), "1234.50");
    EXPECT_EQ(FormatNumber(0.1), "0.1");
    EXPECT_EQ(FormatNumber(1e-5), "1e-05");
    EXPECT_EQ(ParseNumber("0.5"), 0.5);
    EXPECT_EQ(ParseNumber(" 1e3 "), 1000.0);
    EXPECT_FALSE(ParseNumber("0,5").has_value());
    EXPECT_FALSE(ParseNumber("1.000,5").has_value());
}

} // namespace
