#include "engine/Advice.h"

#include "engine/Hierarchy.h"
#include "engine/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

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
        double& upper = m_matrix[Index(row, col)];
        double& lower = m_matrix[Index(col, row)];
        const double keptUpper = upper;
        const double keptLower = lower;
        upper = v;
        ReciprocalFromUpper(m_n, m_matrix.data(), row, col);
        double weights[AHP_MAX_ORDER];
        AhpDetail detail;
        const int result = ComputeWeightsWith(m_weighting, m_n, m_matrix.data(), weights, &detail);
        upper = keptUpper;
        lower = keptLower;
        if (result != AHP_BAD_MATRIX)
            *cr = detail.cr;
        return result;
    }

    void Apply(int row, int col, double v) {
        m_matrix[Index(row, col)] = v;
        ReciprocalFromUpper(m_n, m_matrix.data(), row, col);
    }

private:
    std::size_t Index(int row, int col) const { return static_cast<std::size_t>(row * m_n + col); }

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
        } else {
            const std::vector<CellChange> remaining =
                BestChangePerCell(trial, options.scale, changed);
            if (remaining.empty())
                break;
            best = *std::min_element(remaining.begin(), remaining.end(), Better);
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
