// The composite score of twelve measure scores and its grade text.
#pragma once

#include "engine/AhpModel.h"

#include <array>
#include <cstddef>
#include <string>

// The grade bands, lowest first: a total is in the last band whose lower
// limit it reaches, compared exactly; the lowest band has no limit and takes
// whatever reaches none (not-a-number included). Every place that names a
// band or draws a limit takes it from here.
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

// The index in kGradeBands of `total`'s band.
std::size_t GradeBandOf(double total);

// Each score weighed by its measure's weight within its criterion and by that
// criterion's weight within the goal, summed in score order. Scores are in the
// global measure order of the hierarchy. Reads only the four weight vectors.
double ComputeTotalScore(const CAhpModel& model, const double scores[12]);

// The grade band's word with the total to two decimals in full-width
// parentheses, e.g. "优秀（6.27）", the band from GradeBandOf.
std::string FormatGrade(double total);
