// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The composite score of twelve measure scores and its grade text.
#pragma once

#include "engine/AhpModel.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The grade bands, lowest first: a total is in the last band whose lower
// limit it reaches; the lowest band has no limit and takes whatever reaches
// none (not-a-number included). Every place that names a band or draws a
// limit takes it from here.
struct GradeBand {
    double from; // the lower limit; unused for the lowest band
    const char* word;
};
inline constexpr std::array<GradeBand, 4> kGradeBands = {{
    {0, "不及格"},
    {2, "及格"},
    {4, "良好"},
    {6, "优秀"},
}};

// The bands of 百分制, the five levels of scores kept out of 100 (each
// measure out of 100, or turned into that from its full marks).
inline constexpr std::array<GradeBand, 5> kPercentBands = {{
    {0, "不及格"},
    {60, "及格"},
    {70, "中等"},
    {80, "良好"},
    {90, "优秀"},
}};

// A way of grading a total: its table of bands. The four bands are the
// default and what the pages use.
enum class GradeScheme { FourBand, Percent };
inline constexpr std::size_t kMaxGradeBands = 5;
std::span<const GradeBand> GradeBandsOf(GradeScheme scheme);
// The colour a band is drawn in, of the five the report and the class
// window share: the four bands' own (0..3) and 中等's (4), between 及格 and
// 良好.
std::size_t GradeBandColour(GradeScheme scheme, std::size_t band);
// "four-band", "percent", as the fronts name them.
std::string_view GradeSchemeName(GradeScheme scheme);
std::optional<GradeScheme> GradeSchemeFromName(std::string_view name);

// How far below a limit a total may fall and still reach it, relative to the
// limit. Weights that sum to one only within rounding make twelve scores of 6
// total 5.999999999999998; that is rounding error, not a lower grade. A total
// short by more than this (1.996 against 2) stays below.
inline constexpr double kGradeBandTolerance = 1e-12;

// The lowest total that reaches band `band` (above the lowest band): its
// limit less the tolerance. GradeBandOf(total) >= band exactly when
// total >= GradeBandReach(band).
constexpr double GradeBandReach(std::size_t band) {
    const double from = kGradeBands[band].from;
    return from - from * kGradeBandTolerance;
}
// The same in the bands of `scheme`.
double GradeBandReach(std::size_t band, GradeScheme scheme);

// The index in kGradeBands of `total`'s band.
std::size_t GradeBandOf(double total);
// The index in GradeBandsOf(scheme) of `total`'s band.
std::size_t GradeBandOf(double total, GradeScheme scheme);

// Each score weighed by its measure's weight within its criterion and by that
// criterion's weight within the goal, summed in score order. Scores are in the
// global measure order of the hierarchy. Reads only the four weight vectors.
double ComputeTotalScore(const CAhpModel& model, const double scores[12]);

// The grade band's word with the total to two decimals in full-width
// parentheses, e.g. "优秀（6.27）", the band from GradeBandOf. A total of -0
// shows as 0.00.
std::string FormatGrade(double total);
// The same in the bands of `scheme`: "良好（85.20）".
std::string FormatGrade(double total, GradeScheme scheme);
