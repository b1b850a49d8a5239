// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// CString, MulDiv and the dialog-unit arithmetic: no window needed, except
// for the font check, which asks the toolkit.
#include "TestDialogs.h"

#include <gtest/gtest.h>

#include <climits>

TEST(CStringTest, OperatorsAndLoadString) {
    TestResources resources;
    CString a = "关于";
    CString b = a + " " + CString("Ostrel") + " ";
    b += "1.0";
    EXPECT_EQ(b, "关于 Ostrel 1.0");
    EXPECT_EQ(b.GetLength(), 17); // bytes: two 3-byte characters and eleven ASCII
    EXPECT_TRUE("关于" + CString() == a);

    CString s = "stale";
    EXPECT_TRUE(s.LoadString(IDS_GREETING));
    EXPECT_EQ(s, "你好");
    EXPECT_FALSE(s.LoadString(9999));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(MulDivTest, RoundsHalfAwayFromZeroAndFailsLikeTheClassicHelper) {
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {9, 96, 72, 12},
        {10, 96, 72, 13},
        {7, 6, 4, 11},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, -1, 2, 3},
        {2540, 96, 2540, 96},
        {1, 1, 0, -1},
        {INT_MAX, 2, 1, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {3, 1, 4, 1},
        {1, 1, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(DialogUnitsTest, BaseUnitsAndConversion) {
    EXPECT_EQ(AfxFontPixelSize(9), 12);
    EXPECT_EQ(AfxFontPixelSize(10), 13);
    // 52 letters of 6 px: (312 / 26 + 1) / 2 = 6; a 7-px face gives 7.
    EXPECT_EQ(AfxBaseUnitsFromMetrics(312, 12).cx, 6);
    EXPECT_EQ(AfxBaseUnitsFromMetrics(364, 12).cx, 7);
    EXPECT_EQ(AfxBaseUnitsFromMetrics(337, 12).cx, 6);

    // Each figure is rounded on its own: 7 DU across at 6 px is 10.5 -> 11.
    EXPECT_EQ(AfxDialogUnitsToPixels(7, 31, 40, 14, {6, 12}), CRect(11, 47, 11 + 60, 47 + 21));
    EXPECT_EQ(AfxDialogUnitsToPixels(0, 0, 328, 169, {6, 12}), CRect(0, 0, 492, 254));
}

TEST(DialogFontTest, SongNamesResolveToUMingWithBaseSixByTwelve) {
    for (const char* name : {"宋体", "SimSun", "NSimSun"}) {
        EXPECT_EQ(AfxResolvedFontFamily(name), "AR PL UMing CN") << name;
    }
    const DialogBaseUnits base = AfxDialogBaseUnits("宋体", 9);
    EXPECT_EQ(base.cx, 6);
    EXPECT_EQ(base.cy, 12);
}
