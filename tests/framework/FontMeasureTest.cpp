// The dialog fonts measured with fontconfig and FreeType must give the
// toolkit's figures exactly: every window's layout is built on them.
#include "framework/FontMeasure.h"
#include "framework/DialogUnits.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The toolkit is asked first: starting it points fontconfig at the
// program's own configuration, which ties "宋体" to its face.
std::optional<DialogBaseUnits> ExpectSameAsToolkit(const char* face, int pointSize) {
    const DialogBaseUnits toolkit = afx::ToolkitBaseUnits(face, pointSize);
    const std::optional<DialogBaseUnits> direct = afx::MeasureBaseUnitsDirect(face, pointSize);
    if (direct) {
        EXPECT_EQ(direct->cx, toolkit.cx) << face << " " << pointSize;
        EXPECT_EQ(direct->cy, toolkit.cy) << face << " " << pointSize;
    }
    return direct;
}

} // namespace

TEST(DirectFontMeasureTest, DialogFontsMatchTheToolkit) {
    // 9 and 10 points are drawn from the face's bitmap strikes, whose line
    // metrics differ from the outline's; 8 and 14 points have no strike.
    struct Case {
        int points;
        DialogBaseUnits expected;
    };
    for (const Case& c : {Case{9, {6, 12}}, Case{10, {7, 13}}, Case{8, {}}, Case{14, {}}}) {
        const auto direct = ExpectSameAsToolkit("宋体", c.points);
        ASSERT_TRUE(direct.has_value()) << c.points;
        if (c.expected.cx != 0) {
            EXPECT_EQ(direct->cx, c.expected.cx) << c.points;
            EXPECT_EQ(direct->cy, c.expected.cy) << c.points;
        }
    }
}

TEST(DirectFontMeasureTest, LatinFacesMatchTheToolkitOrAreLeftToIt) {
    // Outline-only faces take their height from the horizontal header with
    // fractional ascent and descent; a kerned face is left to the toolkit.
    for (int points : {8, 9, 10, 12}) {
        EXPECT_TRUE(ExpectSameAsToolkit("Noto Mono", points).has_value()) << points;
        ExpectSameAsToolkit("DejaVu Sans", points);
    }
    EXPECT_FALSE(afx::MeasureBaseUnitsDirect("", 9).has_value());
    EXPECT_FALSE(afx::MeasureBaseUnitsDirect("宋体", 0).has_value());
}

TEST(DirectFontMeasureTest, SplashAndDialogFontsComeFromTheEarlyMeasurement) {
    const DialogBaseUnits splash = AfxDialogBaseUnits("宋体", 10); // starts the toolkit
    const auto early = afx::StartupBaseUnits("宋体", 10);
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(splash.cx, early->cx);
    EXPECT_EQ(splash.cy, early->cy);
    EXPECT_EQ(splash.cx, afx::ToolkitBaseUnits("宋体", 10).cx);
    EXPECT_EQ(splash.cy, afx::ToolkitBaseUnits("宋体", 10).cy);
    ASSERT_TRUE(afx::StartupBaseUnits("宋体", 9).has_value());
    // Other faces and sizes are the toolkit's to measure.
    EXPECT_FALSE(afx::StartupBaseUnits("宋体", 11).has_value());
    EXPECT_FALSE(afx::StartupBaseUnits("DejaVu Sans", 9).has_value());
}
