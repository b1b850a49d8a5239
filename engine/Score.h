// The composite score of twelve measure scores and its grade text.
#pragma once

#include "engine/AhpModel.h"

#include <string>

// Each score weighed by its measure's weight within its criterion and by that
// criterion's weight within the goal, summed in score order. Scores are in the
// global measure order of the hierarchy. Reads only the four weight vectors.
double ComputeTotalScore(const CAhpModel& model, const double scores[12]);

// The grade band's word with the total to two decimals in full-width
// parentheses, e.g. "优秀（6.27）". Bands start at 2, 4 and 6; a total that is
// not a number is in the lowest band.
std::string FormatGrade(double total);
