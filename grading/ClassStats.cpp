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

TotalsHistogram HistogramOfTotals(const std::vector<double>& totals, double largest) {
    constexpr std::array<double, 10> kWidths = {0.25, 0.5, 1, 2, 5, 10, 20, 50, 100, 200};
    constexpr std::size_t kMaxBins = 40;
    const double top = std::max(largest, 8.0);
    TotalsHistogram histogram;
    histogram.width = kWidths.back();
    for (const double w : kWidths)
        if (std::ceil(top / w) <= kMaxBins) {
            histogram.width = w;
            break;
        }
    const double width = histogram.width;
    auto bins = static_cast<std::size_t>(std::ceil(top / width));
    if (bins * width <= largest) // the largest total on the last edge
        ++bins;
    histogram.counts.assign(bins, 0);
    for (const double total : totals) {
        auto bin = static_cast<std::size_t>(std::max(0.0, std::floor(total / width)));
        histogram.counts[std::min(bin, bins - 1)] += 1;
    }
    return histogram;
}
