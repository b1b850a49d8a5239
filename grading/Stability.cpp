#include "grading/Stability.h"

#include "engine/Score.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The weight vector that holds weight k of `level`, and k's place in it.
struct Slot {
    int vector; // 0 the criteria, 1..3 a criterion's measures
    int index;  // within the vector
    int order;  // the vector's length
};

Slot SlotOf(StabilityLevel level, std::size_t k) {
    if (level == StabilityLevel::Criteria)
        return {0, static_cast<int>(k), kCriterionCount};
    for (int c = 0; c < kCriterionCount; ++c) {
        const NodeInfo& info = kNodes[static_cast<std::size_t>(c) + 1];
        const int m = static_cast<int>(k);
        if (m >= info.firstMeasure && m < info.firstMeasure + info.order)
            return {c + 1, m - info.firstMeasure, info.order};
    }
    return {0, 0, 0};
}

double* VectorOf(CAhpModel& model, int vector) {
    return NodeArraysOf(model, kNodes[static_cast<std::size_t>(vector)].node).weights;
}

const double* VectorOf(const CAhpModel& model, int vector) {
    return VectorOf(const_cast<CAhpModel&>(model), vector);
}

// Writes into `target` the vector `original` with element `index` at x and
// the others rescaled in proportion to fill 1 - x; x equal to the element
// gives back `original`. Others that are all zero stay zero.
void Move(const double* original, int order, int index, double x, double* target) {
    if (x == original[index]) {
        std::copy(original, original + order, target);
        return;
    }
    double others = 0;
    for (int j = 0; j < order; ++j)
        if (j != index)
            others += original[j];
    const double factor = others > 0 ? (1 - x) / others : 0;
    for (int j = 0; j < order; ++j)
        target[j] = j == index ? x : original[j] * factor;
}

// One weight of one row moved and graded with the grade's arithmetic.
class CMover {
public:
    CMover(const CAhpModel& model, const RowGrade& grade)
        : m_model(model), m_scratch(model), m_scores(grade.scores.data()), m_band(grade.band) {}

    void Select(StabilityLevel level, std::size_t k) {
        // Put back what the previous weight moved.
        if (m_target != nullptr)
            std::copy(m_original, m_original + m_slot.order, m_target);
        m_slot = SlotOf(level, k);
        m_original = VectorOf(m_model, m_slot.vector);
        m_target = VectorOf(m_scratch, m_slot.vector);
    }

    std::size_t BandAt(double x) {
        Move(m_original, m_slot.order, m_slot.index, x, m_target);
        return GradeBandOf(ComputeTotalScore(m_scratch, m_scores));
    }
    bool InBand(double x) { return BandAt(x) == m_band; }

    // The end of the interval from `weight` towards `limit` (0 or 1), from
    // the closed-form estimate `estimate` (between the two): the farthest
    // double in the band, and in `out` the first past it (NaN when the
    // band holds up to the limit).
    double End(double weight, double limit, double estimate, double& out) {
        out = std::numeric_limits<double>::quiet_NaN();
        const bool up = limit > weight;
        // Nonnegative doubles are ordered as their bits are: search and
        // bisect on the bits, a double at a time at the end.
        const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
        const auto value = [](std::uint64_t b) { return std::bit_cast<double>(b); };
        const std::uint64_t from = bits(weight);
        const std::uint64_t to = bits(limit);
        std::uint64_t at = bits(estimate);
        std::uint64_t in = 0;
        std::uint64_t past = 0;
        const auto toward = [&](std::uint64_t b, std::uint64_t step, bool outward) {
            // `step` doubles from b, outward (to the limit) or inward (to the
            // weight), held between the two.
            const bool increase = outward == up;
            if (increase) {
                const std::uint64_t end = outward ? to : from;
                return end - b < step ? end : b + step;
            }
            const std::uint64_t end = outward ? to : from;
            return b - end < step ? end : b - step;
        };
        if (InBand(estimate)) {
            in = at;
            for (std::uint64_t step = 1;; step *= 2) {
                if (in == to)
                    return limit;
                const std::uint64_t next = toward(in, step, true);
                if (!InBand(value(next))) {
                    past = next;
                    break;
                }
                in = next;
            }
        } else {
            past = at;
            for (std::uint64_t step = 1;; step *= 2) {
                const std::uint64_t next = toward(past, step, false);
                if (InBand(value(next))) {
                    in = next;
                    break;
                }
                past = next;
            }
        }
        while ((in > past ? in - past : past - in) > 1) {
            const std::uint64_t mid = in < past ? in + (past - in) / 2 : past + (in - past) / 2;
            if (InBand(value(mid)))
                in = mid;
            else
                past = mid;
        }
        out = value(past);
        return value(in);
    }

private:
    const CAhpModel& m_model;
    CAhpModel m_scratch;
    const double* m_scores;
    std::size_t m_band;
    Slot m_slot{};
    const double* m_original = nullptr;
    double* m_target = nullptr;
};

// The estimate of where the total, total + (x - weight) * slope, leaves the
// band on the way from `weight` to `limit`, held between the two.
double Estimate(double total, double weight, double slope, std::size_t band, double limit) {
    const bool up = limit > weight;
    const double rise = up ? slope : -slope; // the total's change per unit of move
    double bound = 0;
    if (rise > 0 && band + 1 < kGradeBands.size())
        bound = kGradeBands[band + 1].from;
    else if (rise < 0 && band > 0)
        bound = kGradeBands[band].from;
    else
        return limit;
    const double x = weight + (bound - total) / slope;
    if (!(up ? x < limit : x > limit))
        return limit;
    if (!(up ? x > weight : x < weight))
        return weight;
    return x;
}

} // namespace

std::size_t StabilityWeightCount(StabilityLevel level) {
    return level == StabilityLevel::Criteria ? kCriterionCount : kMeasureCount;
}

const char* StabilityWeightLabel(StabilityLevel level, std::size_t k) {
    return level == StabilityLevel::Criteria ? kCriterionLabels[k] : kMeasureLabels[k];
}

double StabilityWeightValue(const CAhpModel& model, StabilityLevel level, std::size_t k) {
    const Slot slot = SlotOf(level, k);
    return VectorOf(model, slot.vector)[slot.index];
}

CAhpModel MovedWeights(const CAhpModel& model, StabilityLevel level, std::size_t k, double x) {
    CAhpModel moved = model;
    const Slot slot = SlotOf(level, k);
    Move(VectorOf(model, slot.vector), slot.order, slot.index, x, VectorOf(moved, slot.vector));
    return moved;
}

void ComputeStability(const CAhpModel& model, StabilityLevel level, const RowGrade& grade,
                      RowStability& out) {
    const double* s = grade.scores.data();
    const double* criteria = model.m_criteriaWeights;
    // Each criterion's own score: its measures' scores by their local weights.
    std::array<double, kCriterionCount> own{};
    for (int c = 0; c < kCriterionCount; ++c) {
        const NodeInfo& info = kNodes[static_cast<std::size_t>(c) + 1];
        const double* local = VectorOf(model, c + 1);
        for (int i = 0; i < info.order; ++i)
            own[static_cast<std::size_t>(c)] += local[i] * s[info.firstMeasure + i];
    }

    out.count = StabilityWeightCount(level);
    out.hasMargin = false;
    CMover mover(model, grade);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < out.count; ++k) {
        const Slot slot = SlotOf(level, k);
        const double* vector = VectorOf(model, slot.vector);
        const double weight = vector[slot.index];
        // The total is total + (x - weight) * slope: the moved element's
        // score against the mean of its rescaled siblings'.
        double others = 0;
        double othersScore = 0;
        const NodeInfo& info = kNodes[static_cast<std::size_t>(slot.vector)];
        for (int j = 0; j < slot.order; ++j) {
            if (j == slot.index)
                continue;
            const double score =
                slot.vector == 0 ? own[static_cast<std::size_t>(j)] : s[info.firstMeasure + j];
            others += vector[j];
            othersScore += vector[j] * score;
        }
        const double mean = others > 0 ? othersScore / others : 0;
        const double score = slot.vector == 0 ? own[static_cast<std::size_t>(slot.index)]
                                              : s[info.firstMeasure + slot.index];
        const double slope =
            slot.vector == 0 ? score - mean : criteria[slot.vector - 1] * (score - mean);

        mover.Select(level, k);
        WeightInterval& interval = out.intervals[k];
        std::array<double, 2> past{};
        interval.low =
            mover.End(weight, 0, Estimate(grade.total, weight, slope, grade.band, 0), past[0]);
        interval.high =
            mover.End(weight, 1, Estimate(grade.total, weight, slope, grade.band, 1), past[1]);
        for (const double x : past) {
            if (std::isnan(x) || !(std::fabs(x - weight) < best))
                continue;
            best = std::fabs(x - weight);
            out.hasMargin = true;
            out.marginWeight = k;
            out.marginDelta = x - weight;
            out.marginValue = x;
            out.marginBand = mover.BandAt(x);
        }
    }
}

void StabilityStats::Add(std::size_t line, std::string_view id, std::string_view name,
                         const RowGrade& grade, const RowStability& stability) {
    ++students;
    if (!stability.hasMargin) {
        bins[kBins - 1] += 1;
        return;
    }
    const double margin = std::fabs(stability.marginDelta);
    for (std::size_t i = 0; i < kMoves.size(); ++i)
        if (margin <= kMoves[i])
            changing[i] += 1;
    bins[std::min(static_cast<std::size_t>(margin / 0.01), kBins - 2)] += 1;
    if (!(margin < kBorderline))
        return;
    ++borderlineCount;
    borderline.push_back({line, std::string(id), std::string(name), grade.total, grade.band,
                          stability.marginWeight, stability.marginDelta, stability.marginBand});
    // Kept to the closest few as the rows stream by.
    if (borderline.size() >= 2 * kMaxBorderline)
        Finish();
}

void StabilityStats::Finish() {
    std::stable_sort(borderline.begin(), borderline.end(),
                     [](const Borderline& a, const Borderline& b) {
                         const double da = std::fabs(a.delta);
                         const double db = std::fabs(b.delta);
                         return da != db ? da < db : a.line < b.line;
                     });
    if (borderline.size() > kMaxBorderline)
        borderline.resize(kMaxBorderline);
}
