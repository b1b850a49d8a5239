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

std::span<const GradeBand> GradeBandsOf(GradeScheme scheme) {
    if (scheme == GradeScheme::Percent)
        return kPercentBands;
    return kGradeBands;
}

std::size_t GradeBandColour(GradeScheme scheme, std::size_t band) {
    if (scheme != GradeScheme::Percent)
        return band;
    static constexpr std::array<std::size_t, 5> kPercentColours = {0, 1, 4, 2, 3};
    return kPercentColours[band];
}

std::string_view GradeSchemeName(GradeScheme scheme) {
    return scheme == GradeScheme::Percent ? "percent" : "four-band";
}

std::optional<GradeScheme> GradeSchemeFromName(std::string_view name) {
    if (name == "four-band")
        return GradeScheme::FourBand;
    if (name == "percent")
        return GradeScheme::Percent;
    return std::nullopt;
}

double GradeBandReach(std::size_t band, GradeScheme scheme) {
    const double from = GradeBandsOf(scheme)[band].from;
    return from - from * kGradeBandTolerance;
}

std::size_t GradeBandOf(double total) {
    return GradeBandOf(total, GradeScheme::FourBand);
}

std::size_t GradeBandOf(double total, GradeScheme scheme) {
    // The band is chosen from the total itself, before rounding to two
    // decimals, so 1.996 reads "不及格（2.00）"; only rounding error of the
    // sum is forgiven. The negated tests put not-a-number in the lowest.
    const std::size_t bands = GradeBandsOf(scheme).size();
    for (std::size_t band = bands - 1; band > 0; --band) {
        if (total >= GradeBandReach(band, scheme))
            return band;
    }
    return 0;
}

std::string FormatGrade(double total) {
    return FormatGrade(total, GradeScheme::FourBand);
}

std::string FormatGrade(double total, GradeScheme scheme) {
    std::string text = GradeBandsOf(scheme)[GradeBandOf(total, scheme)].word;
    text += "（";
    // -0 (scores of -0) is no negative total.
    text += FormatFixed2(total == 0 ? 0.0 : total);
    text += "）";
    return text;
}
