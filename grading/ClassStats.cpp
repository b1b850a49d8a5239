#include "grading/ClassStats.h"

#include <algorithm>
#include <cstddef>

void ClassStats::Add(const RowGrade& grade, std::string_view lines) {
    ++rows;
    if (!grade.graded) {
        ++bad;
        for (std::size_t at = 0; at < lines.size();) {
            std::size_t end = lines.find('\n', at);
            if (end == std::string_view::npos)
                end = lines.size();
            if (problemLines.size() < kMaxProblemLines)
                problemLines.emplace_back(lines.substr(at, end - at));
            else
                ++problemLinesLeftOut;
            at = end + 1;
        }
        return;
    }
    ++graded;
    ++bands[grade.band];
    totals.push_back(grade.total);
    totalSum.Add(grade.total);
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        measureSums[m].Add(grade.scores[m]);
}

double ClassStats::Mean() const {
    return totalSum.Value() / static_cast<double>(graded);
}

double ClassStats::Smallest() const {
    return *std::min_element(totals.begin(), totals.end());
}

double ClassStats::Largest() const {
    return *std::max_element(totals.begin(), totals.end());
}

double ClassStats::Median() {
    // The middle total, or the mean of the middle two.
    const std::size_t half = totals.size() / 2;
    const auto middle = totals.begin() + static_cast<std::ptrdiff_t>(half);
    std::nth_element(totals.begin(), middle, totals.end());
    double median = *middle;
    if (totals.size() % 2 == 0)
        median = (*std::max_element(totals.begin(), middle) + median) / 2;
    return median;
}
