// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/ClassStats.h"

#include "engine/NumberText.h"

#include <algorithm>
#include <cstddef>

void ClassStats::ListStudents(std::span<const std::string> header) {
    listing = true;
    studentColumns = FindStudentColumns(header);
    if (studentColumns.id)
        idHeader = header[*studentColumns.id];
    if (studentColumns.name)
        nameHeader = header[*studentColumns.name];
}

std::vector<std::pair<std::size_t, const ClassStats::Student*>> ClassStats::Ranked() const {
    std::vector<const Student*> order;
    for (const Student& student : students)
        order.push_back(&student);
    std::stable_sort(order.begin(), order.end(),
                     [](const Student* a, const Student* b) { return a->total > b->total; });
    std::vector<std::pair<std::size_t, const Student*>> ranked;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool tie = i > 0 && order[i]->total == order[i - 1]->total;
        ranked.emplace_back(tie ? ranked.back().first : i + 1, order[i]);
    }
    return ranked;
}

std::string CScaleCheck::Warning(GradeScheme scheme, OutputLanguage language) const {
    if (!Wrong(scheme))
        return {};
    std::string limits;
    for (std::size_t b = 1; b < kPercentBands.size(); ++b) {
        if (b > 1)
            limits += '/';
        limits += FormatNumber(kPercentBands[b].from);
    }
    if (language == OutputLanguage::Zh)
        return "注意：" + std::to_string(m_graded) + " 个总分中有 " + std::to_string(m_over) +
               " 个超过 " + FormatNumber(kLargestFourBandTotal) + "（平均 " +
               FormatFixed(Mean(), 1) + "）；如果成绩表是百分制，--scheme percent 按 " + limits +
               " 评分";
    return "warning: " + std::to_string(m_over) + " of " + std::to_string(m_graded) +
           " totals exceed " + FormatNumber(kLargestFourBandTotal) + " (mean " +
           FormatFixed(Mean(), 1) +
           "); if the sheet holds 百分制 scores, --scheme percent grades them on " + limits;
}

namespace {

// Counts a row among `figures`' rows (a ClassStats or a ClassStatsPart): a
// copied one not at all; true for a graded one.
template <class Figures> bool Count(Figures& figures, const RowGrade& grade) {
    if (grade.copied)
        return false;
    ++figures.rows;
    if (grade.excused)
        ++figures.excused;
    else if (!grade.graded)
        ++figures.bad;
    else
        ++figures.graded;
    return grade.graded && !grade.excused;
}

} // namespace

void ClassStats::Add(const RowGrade& grade, std::string_view lines, const CsvRow* row) {
    if (!Count(*this, grade)) {
        if (grade.Bad())
            AddProblemLines(lines);
        return;
    }
    if (listing && row != nullptr) {
        if (graded > kMaxListed) {
            students.clear();
            students.shrink_to_fit();
        } else {
            Student student;
            const auto cell = [&](const std::optional<std::size_t>& column) {
                return column && *column < row->fields.size() ? std::string(row->fields[*column])
                                                              : std::string();
            };
            student.id = cell(studentColumns.id);
            student.name = cell(studentColumns.name);
            student.total = grade.total;
            student.grade = grade.grade;
            student.line = row->line;
            students.push_back(std::move(student));
        }
    }
    scheme = grade.scheme;
    scale.Add(grade.total);
    ++bands[grade.band];
    totals.push_back(grade.total);
    totalSum.Add(grade.total);
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        measureSums[m].Add(grade.scores[m]);
}

void ClassStats::AddProblemLines(std::string_view lines) {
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
}

void ClassStatsPart::Add(const RowGrade& grade) {
    if (!Count(*this, grade))
        return;
    scheme = grade.scheme;
    ++bands[grade.band];
    totals.push_back(grade.total);
    scores.insert(scores.end(), grade.scores.begin(), grade.scores.end());
}

void ClassStatsPart::Clear() {
    rows = graded = bad = excused = 0;
    bands = {};
    totals.clear();
    scores.clear();
}

void ClassStats::Add(const ClassStatsPart& part) {
    rows += part.rows;
    bad += part.bad;
    excused += part.excused;
    if (part.graded == 0)
        return;
    graded += part.graded;
    if (listing && graded > kMaxListed) {
        students.clear();
        students.shrink_to_fit();
    }
    scheme = part.scheme;
    for (std::size_t b = 0; b < bands.size(); ++b)
        bands[b] += part.bands[b];
    // The sums in the sheet's order, to the bit what Add gives.
    const double* scores = part.scores.data();
    for (const double total : part.totals) {
        scale.Add(total);
        totalSum.Add(total);
        for (std::size_t m = 0; m < kMeasureCount; ++m)
            measureSums[m].Add(scores[m]);
        scores += kMeasureCount;
    }
    totals.insert(totals.end(), part.totals.begin(), part.totals.end());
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
    // A total's bin, its edges reached as a band's limit is: a total short of
    // one by rounding (5.999999999999998 for 6) counts in the bin above it,
    // where the band counts put it.
    const auto binOf = [width](double total) {
        auto bin = static_cast<std::size_t>(std::max(0.0, std::floor(total / width)));
        const double next = static_cast<double>(bin + 1) * width;
        if (total >= next - next * kGradeBandTolerance)
            ++bin;
        return bin;
    };
    auto bins = static_cast<std::size_t>(std::ceil(top / width));
    if (binOf(largest) >= bins) // the largest total on the last edge
        bins = binOf(largest) + 1;
    histogram.counts.assign(bins, 0);
    for (const double total : totals)
        histogram.counts[std::min(binOf(total), bins - 1)] += 1;
    return histogram;
}
