// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/VerbalScale.h"

#include "engine/NumberText.h"

#include <cmath>
#include <cstdlib>

double ScaleStepValue(int step) {
    return step > 0 ? static_cast<double>(step) : 1.0 / static_cast<double>(-step);
}

std::string ScaleStepText(int step) {
    return step > 0 ? std::to_string(step) : "1/" + std::to_string(-step);
}

int NearestScaleStep(double value) {
    const double at = std::log(value);
    int best = 1;
    double bestDistance = std::fabs(at);
    for (const int step : kScaleSteps) {
        const double distance = std::fabs(at - std::log(ScaleStepValue(step)));
        if (distance < bestDistance) {
            best = step;
            bestDistance = distance;
        }
    }
    return best;
}

std::string ScaleStepWords(std::string_view row, std::string_view column, int step) {
    const int intensity = std::abs(step);
    if (intensity <= 1)
        return std::string("两者") + kScaleWords[1];
    const std::string_view favoured = step > 0 ? row : column;
    const std::string_view other = step > 0 ? column : row;
    std::string words(favoured);
    words += " 比 ";
    words += other;
    words += ' ';
    words += kScaleWords[static_cast<std::size_t>(intensity)];
    return words;
}

namespace {

// The step that is exactly `value`, or 0: 0.5 and a typed 1/2 are both the
// double nearest one half, and so is 1.0 / 2.
int ExactScaleStep(double value) {
    for (const int step : kScaleSteps)
        if (ScaleStepValue(step) == value)
            return step;
    return 0;
}

std::string WithIntensity(std::string_view row, std::string_view column, int step) {
    return ScaleStepWords(row, column, step) + "（" + std::to_string(std::abs(step)) + "）。";
}

} // namespace

std::string JudgementDescription(std::string_view row, std::string_view column,
                                 std::optional<double> value) {
    std::string text;
    if (value && *value >= kJudgementMin && *value <= kJudgementMax) {
        if (const int step = ExactScaleStep(*value); step != 0)
            text = WithIntensity(row, column, step);
        else
            text =
                "不在 1–9 标度上，最接近 " + WithIntensity(row, column, NearestScaleStep(*value));
    }
    return text + kScaleHint;
}

std::string JudgementDescription(Node node, int i, int j, std::string_view text) {
    const auto labels = NodeElementLabels(node);
    const NumberReading reading = ReadNumberOrFraction(text);
    std::optional<double> value;
    if (reading.status == NumberStatus::Number)
        value = reading.value;
    return JudgementDescription(labels[static_cast<std::size_t>(i)],
                                labels[static_cast<std::size_t>(j)], value);
}
