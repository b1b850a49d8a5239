// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Advice.h"

#include "engine/Hierarchy.h"
#include "engine/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace {

constexpr std::array<double, 17> MakeSaatyScale() {
    std::array<double, 17> scale{};
    for (int k = 9; k >= 2; --k)
        scale[static_cast<std::size_t>(9 - k)] = 1.0 / k;
    for (int k = 1; k <= 9; ++k)
        scale[static_cast<std::size_t>(7 + k)] = k;
    return scale;
}

// The bounds of a judgement field on the pages, and so of a free value.
constexpr double kFreeMin = kJudgementMin;
constexpr double kFreeMax = kJudgementMax;

// The matrix with one cell pair changed at a time, computed as a page would
// compute it after the user typed the value into the upper cell. A change
// is put back after each trial; Apply keeps one for good.
class Trial {
public:
    Trial(int n, const double* matrix, const WeightingOptions& weighting)
        : m_n(n), m_weighting(weighting) {
        std::copy(matrix, matrix + n * n, m_matrix.begin());
    }

    int Order() const { return m_n; }
    double At(int row, int col) const { return m_matrix[Index(row, col)]; }

    // The result of the matrix with (row, col) = v and (col, row) its
    // reciprocal, as a page assembles it;
    // its ratio into `cr` unless that is AHP_BAD_MATRIX.
    int Evaluate(int row, int col, double v, double* cr) {
        return WithChange(row, col, v, [&] {
            double weights[AHP_MAX_ORDER];
            AhpDetail detail;
            const int result =
                ComputeWeightsWith(m_weighting, m_n, m_matrix.data(), weights, &detail);
            if (result != AHP_BAD_MATRIX)
                *cr = detail.cr;
            return result;
        });
    }

    void Apply(int row, int col, double v) {
        m_matrix[Index(row, col)] = v;
        ReciprocalFromUpper(m_n, m_matrix.data(), row, col);
    }

    const double* Data() const { return m_matrix.data(); }
    const WeightingOptions& Weighting() const { return m_weighting; }

    // Bounds of log lambda-max of the matrix with (row, col) = v, as the
    // method computes it: for the eigen method from the inverse iteration
    // started at `start` (the unchanged matrix's eigenvector), for the others
    // the value itself, widened by far more than its rounding. False when
    // the matrix gives no finite value.
    bool LogLambdaBounds(int row, int col, double v, const double* start, double* low,
                         double* high) {
        double lo = 0.0;
        double hi = 0.0;
        const bool ok = WithChange(row, col, v, [&] {
            if (m_weighting.method == WeightMethod::Eigen)
                return EigenvalueBounds(m_n, m_matrix.data(), start, &lo, &hi);
            double weights[AHP_MAX_ORDER];
            AhpDetail detail;
            const bool good = ComputeWeightsWith(m_weighting, m_n, m_matrix.data(), weights,
                                                 &detail) != AHP_BAD_MATRIX;
            lo = hi = detail.lambdaMax;
            return good;
        });
        if (!ok || !(lo > 0.0) || !std::isfinite(hi))
            return false;
        *low = std::log(lo) - kLogMargin;
        *high = std::log(hi) + kLogMargin;
        return true;
    }

    // A margin on log lambda-max some ten thousand times the rounding of any
    // value compared here: the eigenvalue's bounds, the method's own value,
    // the logarithm.
    static constexpr double kLogMargin = 1e-10;

private:
    std::size_t Index(int row, int col) const { return static_cast<std::size_t>(row * m_n + col); }

    // What `compute` gives of the matrix with (row, col) = v and (col, row)
    // its reciprocal; the matrix is as it was afterwards.
    template <class F>
    std::invoke_result_t<const F&> WithChange(int row, int col, double v, const F& compute) {
        double& upper = m_matrix[Index(row, col)];
        double& lower = m_matrix[Index(col, row)];
        const double keptUpper = upper;
        const double keptLower = lower;
        upper = v;
        ReciprocalFromUpper(m_n, m_matrix.data(), row, col);
        const std::invoke_result_t<const F&> result = compute();
        upper = keptUpper;
        lower = keptLower;
        return result;
    }

    int m_n;
    WeightingOptions m_weighting;
    std::array<double, AHP_MAX_ORDER * AHP_MAX_ORDER> m_matrix{};
};

double ChangeSize(const CellChange& c) {
    return std::fabs(std::log(c.to) - std::log(c.from));
}

// The order of the ranking within one cell: the lower ratio, then the
// smaller change. Among equals the value found first (the smaller) stays.
bool BetterInCell(const CellChange& x, const CellChange& y) {
    if (x.crAfter != y.crAfter)
        return x.crAfter < y.crAfter;
    return ChangeSize(x) < ChangeSize(y);
}

// The order of the ranking over cells: as within a cell, then row-major.
bool Better(const CellChange& x, const CellChange& y) {
    if (BetterInCell(x, y))
        return true;
    if (BetterInCell(y, x))
        return false;
    return x.row != y.row ? x.row < y.row : x.col < y.col;
}

// Records (row, col) = v as a candidate; false when the matrix with it does
// not pass the tests.
bool Candidate(Trial& trial, int row, int col, double v, CellChange* out) {
    double cr = 0.0;
    const int result = trial.Evaluate(row, col, v, &cr);
    if (result == AHP_BAD_MATRIX)
        return false;
    *out = CellChange{row, col, trial.At(row, col), v, cr, result};
    return true;
}

bool BestSaatyChange(Trial& trial, int row, int col, CellChange* best) {
    bool found = false;
    for (double v : kSaatyScale) {
        if (v == trial.At(row, col))
            continue; // not a change
        CellChange c;
        if (Candidate(trial, row, col, v, &c) && (!found || BetterInCell(c, *best))) {
            *best = c;
            found = true;
        }
    }
    return found;
}

// `value` to 3 significant digits, as the decimal a user types reads back.
double ToThreeDigits(double value) {
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 2);
    double rounded = value;
    std::from_chars(text, end.ptr, rounded);
    return rounded;
}

// The value from 0.001 to 1000 that minimises the ratio, to 3 significant
// digits. The ratio as a function of one judgement is smooth but need not
// have a single minimum over six decades, so a scan of the whole range in
// steps of 1/20 decade finds the valley first, and a golden-section search
// inside it finds its floor; the value found is then rounded, and its ratio
// computed from the rounded value, which is what the user will type.
bool BestFreeChange(Trial& trial, int row, int col, CellChange* best) {
    constexpr int kGridSteps = 120;
    constexpr double kLow = -3.0; // log10 of the bounds
    constexpr double kHigh = 3.0;
    constexpr int kGoldenSteps = 40;
    const double current = std::log10(trial.At(row, col));

    // A matrix that fails the tests ranks behind every other.
    auto ratioAt = [&](double t) {
        double cr = 0.0;
        const double v = std::clamp(std::pow(10.0, t), kFreeMin, kFreeMax);
        return trial.Evaluate(row, col, v, &cr) == AHP_BAD_MATRIX
                   ? std::numeric_limits<double>::infinity()
                   : cr;
    };
    auto gridPoint = [&](int k) { return kLow + (kHigh - kLow) * k / kGridSteps; };

    int bestK = 0;
    double bestRatio = ratioAt(gridPoint(0));
    for (int k = 1; k <= kGridSteps; ++k) {
        const double r = ratioAt(gridPoint(k));
        if (r < bestRatio || (r == bestRatio && std::fabs(gridPoint(k) - current) <
                                                    std::fabs(gridPoint(bestK) - current))) {
            bestRatio = r;
            bestK = k;
        }
    }
    if (std::isinf(bestRatio))
        return false;

    const double goldenRatio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = gridPoint(std::max(bestK - 1, 0));
    double b = gridPoint(std::min(bestK + 1, kGridSteps));
    double c = b - goldenRatio * (b - a);
    double d = a + goldenRatio * (b - a);
    double fc = ratioAt(c);
    double fd = ratioAt(d);
    for (int step = 0; step < kGoldenSteps; ++step) {
        if (fc <= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - goldenRatio * (b - a);
            fc = ratioAt(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + goldenRatio * (b - a);
            fd = ratioAt(d);
        }
    }
    double t = gridPoint(bestK);
    if (fc < bestRatio && fc <= fd)
        t = c;
    else if (fd < bestRatio)
        t = d;

    const double v = std::clamp(ToThreeDigits(std::pow(10.0, t)), kFreeMin, kFreeMax);
    if (v == trial.At(row, col))
        return false; // the judgement is already where it should be
    return Candidate(trial, row, col, v, best);
}

// The best change of every upper cell not yet changed, in row-major order.
std::vector<CellChange> BestChangePerCell(Trial& trial, AdviceScale scale,
                                          const std::vector<bool>& changed) {
    const int n = trial.Order();
    std::vector<CellChange> changes;
    changes.reserve(static_cast<std::size_t>(n * (n - 1) / 2));
    for (int row = 0; row < n; ++row)
        for (int col = row + 1; col < n; ++col) {
            if (changed[static_cast<std::size_t>(row * n + col)])
                continue;
            CellChange best;
            const bool found = scale == AdviceScale::Saaty ? BestSaatyChange(trial, row, col, &best)
                                                           : BestFreeChange(trial, row, col, &best);
            if (found)
                changes.push_back(best);
        }
    return changes;
}

// The free scale with the eigen or the geometric method: the best change of
// the cells a path has not changed yet, found with fewer trials. As a
// function of t = log10 of one judgement, log lambda-max of both methods is
// convex: every entry of the matrix is a constant or e^(+-t ln 10), and the
// spectral radius of a matrix of log-convex entries is log-convex (Kingman);
// the geometric method's lambda-max is a sum of such exponentials. So a few
// samples of a cell bound from below what any value of it can give (a
// secant of a convex function stays below it outside its two points), and a
// cell whose bound is above the best change found so far cannot win and is
// not searched. Every cell that is searched is searched as BestFreeChange
// does, so the change found is the same, to the bit, as with every cell
// searched.
bool CanPrune(const AdviceOptions& options, int n) {
    return options.scale == AdviceScale::Free && n >= 3 &&
           (options.weighting.method == WeightMethod::Eigen ||
            options.weighting.method == WeightMethod::Geometric);
}

struct Sample {
    double t;
    double low;  // of log lambda-max
    double high; // of log lambda-max
};

// A lower bound of the convex function the samples (in order of t) bracket,
// over the interval between samples a and a + 1.
double IntervalLowerBound(const std::vector<Sample>& s, std::size_t a) {
    const double t0 = s[a].t;
    const double t1 = s[a + 1].t;
    // For t >= s[a].t the function lies above the secant through a - 1 and a;
    // for t <= s[a + 1].t above the one through a + 1 and a + 2. Each with
    // the slope the bounds allow that keeps it below.
    const bool left = a > 0;
    const bool right = a + 2 < s.size();
    const double leftSlope = left ? (s[a].low - s[a - 1].high) / (t0 - s[a - 1].t) : 0.0;
    const double rightSlope = right ? (s[a + 2].high - s[a + 1].low) / (s[a + 2].t - t1) : 0.0;
    const auto at = [&](double t) {
        double bound = -std::numeric_limits<double>::infinity();
        if (left)
            bound = std::max(bound, s[a].low + leftSlope * (t - t0));
        if (right)
            bound = std::max(bound, s[a + 1].low - rightSlope * (t1 - t));
        return bound;
    };
    double lowest = std::min(at(t0), at(t1));
    if (left && right && leftSlope != rightSlope) {
        // Where the two lines cross, if between the samples.
        const double t =
            (s[a + 1].low - rightSlope * t1 - s[a].low + leftSlope * t0) / (leftSlope - rightSlope);
        if (t > t0 && t < t1)
            lowest = std::min(lowest, at(t));
    }
    return lowest;
}

class CCellBound {
public:
    CCellBound(Trial& trial, int row, int col, const double* start)
        : m_trial(&trial), m_row(row), m_col(col), m_start(start) {
        for (int k = 0; k <= kFirstSamples; ++k)
            if (!Add(-3.0 + 6.0 * k / kFirstSamples))
                m_failed = true;
    }

    int Row() const { return m_row; }
    int Col() const { return m_col; }

    // The least sampled value: the order cells are searched in.
    double Promise() const {
        double least = std::numeric_limits<double>::infinity();
        for (const Sample& s : m_samples)
            least = std::min(least, s.low);
        return m_failed ? -std::numeric_limits<double>::infinity() : least;
    }

    // The lower bound of log lambda-max over every value that the samples
    // so far give; -infinity when a sample failed.
    double LowerBound() const {
        if (m_failed)
            return -std::numeric_limits<double>::infinity();
        double lowest = std::numeric_limits<double>::infinity();
        for (std::size_t a = 0; a + 1 < m_samples.size(); ++a)
            lowest = std::min(lowest, IntervalLowerBound(m_samples, a));
        return lowest;
    }

    // True when no value of the cell can give log lambda-max at or below
    // `threshold`: the samples are refined where the bound is not above it,
    // up to a budget.
    bool Above(double threshold) {
        if (m_failed)
            return false;
        while (true) {
            std::vector<std::size_t> open;
            for (std::size_t a = 0; a + 1 < m_samples.size(); ++a) {
                if (m_samples[a].high <= threshold || m_samples[a + 1].high <= threshold)
                    return false; // a sampled value is as good
                if (IntervalLowerBound(m_samples, a) <= threshold)
                    open.push_back(a);
            }
            if (open.empty())
                return true;
            if (m_samples.size() + open.size() > kMaxSamples)
                return false;
            std::vector<double> mids;
            for (const std::size_t a : open)
                mids.push_back((m_samples[a].t + m_samples[a + 1].t) / 2);
            for (const double t : mids)
                if (!Add(t))
                    return false;
        }
    }

private:
    static constexpr int kFirstSamples = 12;
    static constexpr std::size_t kMaxSamples = 40;

    bool Add(double t) {
        Sample s{t, 0.0, 0.0};
        const double v = std::clamp(std::pow(10.0, t), kFreeMin, kFreeMax);
        if (!m_trial->LogLambdaBounds(m_row, m_col, v, m_start, &s.low, &s.high))
            return false;
        m_samples.insert(std::upper_bound(m_samples.begin(), m_samples.end(), t,
                                          [](double x, const Sample& y) { return x < y.t; }),
                         s);
        return true;
    }

    Trial* m_trial;
    int m_row;
    int m_col;
    const double* m_start;
    std::vector<Sample> m_samples;
    bool m_failed = false;
};

// The best change over the cells not yet changed, as the least of
// BestChangePerCell by Better; false when no cell has one.
bool BestRemainingChange(Trial& trial, const AdviceOptions& options,
                         const std::vector<bool>& changed, CellChange* best) {
    const int n = trial.Order();
    if (!CanPrune(options, n)) {
        const std::vector<CellChange> remaining = BestChangePerCell(trial, options.scale, changed);
        if (remaining.empty())
            return false;
        *best = *std::min_element(remaining.begin(), remaining.end(), Better);
        return true;
    }
    // The eigen method starts each sample at the current matrix's vector.
    double start[AHP_MAX_ORDER];
    {
        AhpDetail detail;
        if (ComputeWeightsWith(options.weighting, n, trial.Data(), start, &detail) ==
            AHP_BAD_MATRIX)
            std::fill(start, start + n, 1.0 / n);
    }
    std::vector<CCellBound> cells;
    for (int row = 0; row < n; ++row)
        for (int col = row + 1; col < n; ++col)
            if (!changed[static_cast<std::size_t>(row * n + col)])
                cells.emplace_back(trial, row, col, start);
    std::vector<std::size_t> order(cells.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return cells[x].Promise() < cells[y].Promise();
    });
    const double ri = RandomIndexOf(options.weighting.table)[static_cast<std::size_t>(n)];
    bool found = false;
    for (const std::size_t i : order) {
        CCellBound& cell = cells[i];
        if (found) {
            // The lambda-max of the best ratio so far: a cell that cannot
            // reach it cannot have a lower ratio.
            const double lambda = best->crAfter * ri * (n - 1) + n;
            if (lambda > 0.0 && cell.Above(std::log(lambda) + 2 * Trial::kLogMargin))
                continue;
        }
        CellChange c;
        if (BestFreeChange(trial, cell.Row(), cell.Col(), &c) && (!found || Better(c, *best))) {
            *best = c;
            found = true;
        }
    }
    return found;
}

// The result and ratio of the matrix as given.
int ResultOf(int n, const double* matrix, const WeightingOptions& weighting, double* cr) {
    double weights[AHP_MAX_ORDER];
    AhpDetail detail;
    const int result = ComputeWeightsWith(weighting, n, matrix, weights, &detail);
    if (result != AHP_BAD_MATRIX)
        *cr = detail.cr;
    return result;
}

} // namespace

const std::array<double, 17> kSaatyScale = MakeSaatyScale();

double FreeRatioLowerBound(int n, const double* matrix, const WeightingOptions& weighting, int row,
                           int col, double threshold) {
    const double none = -std::numeric_limits<double>::infinity();
    const AdviceOptions options{weighting, AdviceScale::Free};
    if (!CanPrune(options, n) || row < 0 || row >= col || col >= n)
        return none;
    double start[AHP_MAX_ORDER];
    AhpDetail detail;
    if (ComputeWeightsWith(weighting, n, matrix, start, &detail) == AHP_BAD_MATRIX)
        return none;
    Trial trial(n, matrix, weighting);
    CCellBound cell(trial, row, col, start);
    const double ri = RandomIndexOf(weighting.table)[static_cast<std::size_t>(n)];
    const double lambda = threshold * ri * (n - 1) + n;
    if (lambda > 0.0)
        cell.Above(std::log(lambda));
    const double bound = cell.LowerBound();
    return std::isinf(bound) ? none : (std::exp(bound) - n) / (n - 1) / ri;
}

int RankSingleChanges(int n, const double* matrix, const AdviceOptions& options,
                      std::vector<CellChange>* changes, double* cr) {
    if (changes == nullptr || cr == nullptr)
        return AHP_BAD_MATRIX;
    changes->clear();
    const int result = ResultOf(n, matrix, options.weighting, cr);
    if (result != AHP_INCONSISTENT)
        return result;
    Trial trial(n, matrix, options.weighting);
    *changes =
        BestChangePerCell(trial, options.scale, std::vector<bool>(static_cast<std::size_t>(n * n)));
    std::sort(changes->begin(), changes->end(), Better);
    return result;
}

int AdviseMatrix(int n, const double* matrix, const AdviceOptions& options, Advice* advice) {
    if (advice == nullptr)
        return AHP_BAD_MATRIX;
    *advice = Advice{};
    advice->result = RankSingleChanges(n, matrix, options, &advice->changes, &advice->cr);
    if (advice->result != AHP_INCONSISTENT) {
        advice->reaches = advice->result == AHP_OK;
        return advice->result;
    }

    // Greedy: the first step is the best single change; each later one is
    // the best over the cells the path has not changed yet.
    Trial trial(n, matrix, options.weighting);
    std::vector<bool> changed(static_cast<std::size_t>(n * n));
    const int cells = n * (n - 1) / 2;
    for (int step = 0; step < cells; ++step) {
        CellChange best;
        if (step == 0) {
            if (advice->changes.empty())
                break;
            best = advice->changes.front();
        } else if (!BestRemainingChange(trial, options, changed, &best)) {
            break;
        }
        trial.Apply(best.row, best.col, best.to);
        changed[static_cast<std::size_t>(best.row * n + best.col)] = true;
        advice->path.push_back(best);
        if (best.resultAfter == AHP_OK) {
            advice->reaches = true;
            break;
        }
    }
    return advice->result;
}

std::string CellName(std::span<const char* const> labels, int row, int col) {
    const auto known = [&](int k) {
        return k >= 0 && static_cast<std::size_t>(k) < labels.size() && labels[k] != nullptr;
    };
    // Appended piece by piece: GCC 12 at -O3 warns (falsely) of overlapping
    // copies in a literal + std::string.
    std::string name;
    if (known(row) && known(col)) {
        name += labels[static_cast<std::size_t>(row)];
        name += " : ";
        name += labels[static_cast<std::size_t>(col)];
        return name;
    }
    name += '(';
    name += std::to_string(row + 1);
    name += ',';
    name += std::to_string(col + 1);
    name += ')';
    return name;
}

std::string JudgementText(double value) {
    for (int k = 2; k <= 9; ++k)
        if (value == 1.0 / k)
            return std::string("1/").append(std::to_string(k));
    return FormatNumber(value);
}
