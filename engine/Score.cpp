// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Score.h"

#include "engine/NumberText.h"

double ComputeTotalScore(const CAhpModel& model, const double scores[12]) {
    const double* c = model.m_criteriaWeights;
    const double* e = model.m_educationWeights;
    const double* p = model.m_practiceWeights;
    const double* a = model.m_appraisalWeights;
    const double* s = scores;

    // The grouping of each product is fixed so that the total is the same to
    // the last bit everywhere: the first measure of a criterion is
    // (criterion x score) x measure, every other (measure x score) x criterion.
    double total = (c[0] * s[0]) * e[0];
    total = total + (e[1] * s[1]) * c[0];
    total = total + (e[2] * s[2]) * c[0];
    total = total + (c[1] * s[3]) * p[0];
    total = total + (p[1] * s[4]) * c[1];
    total = total + (p[2] * s[5]) * c[1];
    total = total + (p[3] * s[6]) * c[1];
    total = total + (p[4] * s[7]) * c[1];
    total = total + (c[2] * s[8]) * a[0];
    total = total + (a[1] * s[9]) * c[2];
    total = total + (a[2] * s[10]) * c[2];
    total = total + (a[3] * s[11]) * c[2];
    return total;
}

std::size_t GradeBandOf(double total) {
    // The band is chosen from the total itself, before rounding to two
    // decimals, so 1.996 reads "不及格（2.00）"; only rounding error of the
    // sum is forgiven. The negated tests put not-a-number in the lowest.
    for (std::size_t band = kGradeBands.size() - 1; band > 0; --band) {
        if (total >= GradeBandReach(band))
            return band;
    }
    return 0;
}

std::string FormatGrade(double total) {
    std::string text = kGradeBands[GradeBandOf(total)].word;
    text += "（";
    // -0 (scores of -0) is no negative total.
    text += FormatFixed2(total == 0 ? 0.0 : total);
    text += "）";
    return text;
}
