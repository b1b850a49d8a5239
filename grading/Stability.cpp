// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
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
    return NodeArraysOf(model, kNodes[static_cast<std::size_t>(vector)].node).weights;
}

// The sum of a vector's elements other than `index`.
double OthersOf(const double* vector, int order, int index) {
    double others = 0;
    for (int j = 0; j < order; ++j)
        if (j != index)
            others += vector[j];
    return others;
}

// Writes into `target` the vector `original` with element `index` at x and
// the others rescaled in proportion to fill 1 - x (`others` is their sum,
// OthersOf); x equal to the element gives back `original`. Others that are
// all zero stay zero.
void Move(const double* original, int order, int index, double others, double x, double* target) {
    if (x == original[index]) {
        std::copy(original, original + order, target);
        return;
    }
    const double factor = others > 0 ? (1 - x) / others : 0;
    for (int j = 0; j < order; ++j)
        target[j] = j == index ? x : original[j] * factor;
}

// A row's band and its limits.
struct BandLimits {
    explicit BandLimits(const RowGrade& grade)
        : band(grade.band), scheme(grade.scheme),
          top(grade.band + 1 == GradeBandsOf(scheme).size()),
          from(GradeBandReach(grade.band, scheme)),
          below(top ? 0 : GradeBandReach(grade.band + 1, scheme)) {}

    // GradeBandOf(total) == band, told by the band's own two limits (the
    // lowest band's lower one is none: it takes not-a-number too).
    bool Holds(double total) const {
        return (band == 0 || total >= from) && (top || !(total >= below));
    }

    std::size_t band;
    GradeScheme scheme;
    bool top;     // the band is the highest
    double from;  // the band's lower limit (unused for the lowest)
    double below; // the next band's (unused for the highest)
};

// One weight of one row moved and graded with the grade's arithmetic.
class CMover {
public:
    // `scratch` holds the model's weights and gets them back at the end.
    CMover(const CAhpModel& model, CAhpModel& scratch, const RowGrade& grade,
           const BandLimits& limits)
        : m_model(model), m_scratch(scratch), m_scores(grade.scores.data()), m_band(limits.band),
          m_top(limits.top), m_from(limits.from), m_below(limits.below), m_limits(limits) {}
    ~CMover() {
        if (m_target != nullptr)
            std::copy(m_original, m_original + m_slot.order, m_target);
    }
    CMover(const CMover&) = delete;
    CMover& operator=(const CMover&) = delete;

    // `others`: OthersOf the slot's vector.
    void Select(const Slot& slot, double others) {
        // Put back what the previous weight moved.
        if (m_target != nullptr)
            std::copy(m_original, m_original + m_slot.order, m_target);
        m_slot = slot;
        m_original = VectorOf(m_model, m_slot.vector);
        m_target = VectorOf(m_scratch, m_slot.vector);
        m_others = others;
    }

    bool InBand(double x) {
        Move(m_original, m_slot.order, m_slot.index, m_others, x, m_target);
        const double total = ComputeTotalScore(m_scratch, m_scores);
        m_lastTotal = total;
        if (m_limits.Holds(total))
            return true;
        // Its band is found only for the one past the end.
        m_lastOther = total;
        return false;
    }

    // The end of the interval from `weight` towards `limit` (0 or 1), from
    // the closed-form estimate `estimate` (between the two) of where the
    // total crosses `bound` (NaN: it does not on the way), `slope` the
    // total's change per unit of weight: the farthest double in the band,
    // and in `out` the first past it and in `outBand` its band (`out` NaN
    // when the band holds up to the limit).
    double End(double weight, double limit, double estimate, double bound, double slope,
               double& out, std::size_t& outBand) {
        out = std::numeric_limits<double>::quiet_NaN();
        const bool up = limit > weight;
        // Nonnegative doubles are ordered as their bits are: search and
        // bisect on the bits, a double at a time at the end.
        const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
        const auto value = [](std::uint64_t b) { return std::bit_cast<double>(b); };
        const std::uint64_t from = bits(weight);
        const std::uint64_t to = bits(limit);
        const auto outward = [&](std::uint64_t a, std::uint64_t b) { return up ? a > b : a < b; };
        std::uint64_t at = bits(estimate);
        std::uint64_t in = 0;
        std::uint64_t past = 0;
        double pastTotal = 0; // the total at `past`
        const auto toward = [&](std::uint64_t b, std::uint64_t step, bool out) {
            // `step` doubles from b, outward (to the limit) or inward (to the
            // weight), held between the two.
            const std::uint64_t end = out ? to : from;
            if (out == up)
                return end - b < step ? end : b + step;
            return b - end < step ? end : b - step;
        };
        bool atIn = InBand(estimate);
        double atTotal = m_lastOther;
        // The linear model is exact but for rounding; one step of Newton's
        // on the total as computed lands within its rounding of the limit,
        // a few doubles from the end.
        if (!std::isnan(bound)) {
            double guess = estimate + (bound - m_lastTotal) / slope;
            guess = up ? std::clamp(guess, weight, limit) : std::clamp(guess, limit, weight);
            const std::uint64_t g = bits(guess);
            if (!std::isnan(guess) && g != at) {
                const bool gIn = InBand(guess);
                if (gIn != atIn) {
                    in = gIn ? g : at;
                    past = gIn ? at : g;
                    pastTotal = gIn ? atTotal : m_lastOther;
                    return Bisect(in, past, pastTotal, out, outBand);
                }
                // Both on one side: keep the one nearer the end.
                if (atIn ? outward(g, at) : outward(at, g)) {
                    at = g;
                    atTotal = m_lastOther;
                }
            }
        }
        if (atIn) {
            in = at;
            for (std::uint64_t step = 1;; step *= 2) {
                if (in == to)
                    return limit;
                const std::uint64_t next = toward(in, step, true);
                if (!InBand(value(next))) {
                    past = next;
                    pastTotal = m_lastOther;
                    break;
                }
                in = next;
            }
        } else {
            past = at;
            pastTotal = atTotal;
            for (std::uint64_t step = 1;; step *= 2) {
                const std::uint64_t next = toward(past, step, false);
                if (InBand(value(next))) {
                    in = next;
                    break;
                }
                past = next;
                pastTotal = m_lastOther;
            }
        }
        return Bisect(in, past, pastTotal, out, outBand);
    }

    // The total as computed strays from the linear model by its rounding; a
    // total within that of a band limit may fall on either side of it, and
    // where the slope is small that stretch of weights is wide: the band may
    // change and change back anywhere in it, before the end End found. The
    // interval then stops where the stretch starts, the last weight the
    // rounding's bound confirms (`out`, past the end End found, keeps a
    // weight of another band).
    // `quick`: the stretches too narrow to matter are told by the slope
    // alone.
    double Confirm(double weight, double end, double total, double slope, bool quick) {
        // Twelve products and sums of three factors, and the siblings'
        // rescaling: a few dozen roundings of the total at most.
        constexpr double kNoise = 64 * std::numeric_limits<double>::epsilon();
        // Narrower than this, End's end, confirmed on both sides, stands:
        // the band can turn no farther from it than this.
        constexpr double kWide = 1e-9;
        const bool up = end > weight;
        double nearest = end;
        for (int side = 0; side < 2; ++side) {
            if (side == 0 ? m_band == 0 : m_top)
                continue;
            const double limit = side == 0 ? m_from : m_below;
            const double noise = kNoise * std::max(1.0, std::fabs(limit));
            // Steeper than this the stretch is under half kWide wide: a and
            // b below differ by less, and unless both are within [-2, 2]
            // both are outside [0, 1].
            if (quick && std::fabs(slope) > 4 * noise / kWide)
                continue;
            double a = weight, b = end;
            if (slope != 0) {
                a = weight + (limit - noise - total) / slope;
                b = weight + (limit + noise - total) / slope;
            } else if (!(std::fabs(total - limit) <= noise)) {
                continue;
            }
            const double lo = std::max(std::min(a, b), std::min(weight, end));
            const double hi = std::min(std::max(a, b), std::max(weight, end));
            if (!(hi - lo > kWide))
                continue;
            double start = up ? lo : hi;
            if (start != weight && !InBand(start))
                start = weight;
            if (up ? start < nearest : start > nearest)
                nearest = start;
        }
        return nearest;
    }

private:
    // Between `in` (in the band) and `past` (not, its total `pastTotal`),
    // the two neighbouring doubles where the band changes.
    double Bisect(std::uint64_t in, std::uint64_t past, double pastTotal, double& out,
                  std::size_t& outBand) {
        while ((in > past ? in - past : past - in) > 1) {
            const std::uint64_t mid = in < past ? in + (past - in) / 2 : past + (in - past) / 2;
            if (InBand(std::bit_cast<double>(mid))) {
                in = mid;
            } else {
                past = mid;
                pastTotal = m_lastOther;
            }
        }
        out = std::bit_cast<double>(past);
        outBand = GradeBandOf(pastTotal, m_limits.scheme);
        return std::bit_cast<double>(in);
    }

    const CAhpModel& m_model;
    CAhpModel& m_scratch;
    const double* m_scores;
    std::size_t m_band;
    bool m_top;     // the band is the highest
    double m_from;  // the band's lower limit (unused for the lowest)
    double m_below; // the next band's (unused for the highest)
    BandLimits m_limits;
    Slot m_slot{};
    const double* m_original = nullptr;
    double* m_target = nullptr;
    double m_others = 0;
    double m_lastOther = 0; // the total of the last InBand that was false
    double m_lastTotal = 0; // the total of the last InBand
};

// Where the total, total + (x - weight) * slope, leaves the band on the way
// from `weight` to `limit`: the estimate of x, held between the two, and the
// band limit crossed there (NaN when the band holds to `limit`).
struct Crossing {
    double x;
    double bound;
};

Crossing Estimate(double total, double weight, double slope, const BandLimits& band, double limit) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    const bool up = limit > weight;
    const double rise = up ? slope : -slope; // the total's change per unit of move
    double bound = 0;
    if (rise > 0 && !band.top)
        bound = band.below;
    else if (rise < 0 && band.band > 0)
        bound = band.from;
    else
        return {limit, kNone};
    const double x = weight + (bound - total) / slope;
    if (!(up ? x < limit : x > limit))
        return {limit, bound};
    if (!(up ? x > weight : x < weight))
        return {weight, bound};
    return {x, bound};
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

void ComputeStability(const CAhpModel& model, StabilityLevel level, const RowGrade& grade,
                      RowStability& out) {
    CStabilityCalculator(model, level).Compute(grade, out);
}

CStabilityCalculator::CStabilityCalculator(const CAhpModel& model, StabilityLevel level)
    : m_model(model), m_level(level), m_scratch(model) {
    for (std::size_t k = 0; k < StabilityWeightCount(level); ++k) {
        const Slot slot = SlotOf(level, k);
        const double* vector = VectorOf(model, slot.vector);
        m_weights[k] = {slot.vector, slot.index, slot.order, vector[slot.index],
                        OthersOf(vector, slot.order, slot.index)};
    }
}

void CStabilityCalculator::Compute(const RowGrade& grade, RowStability& out) {
    ComputeWith(grade, out, true);
}

void CStabilityCalculator::ComputeUnabridged(const RowGrade& grade, RowStability& out) {
    ComputeWith(grade, out, false);
}

void CStabilityCalculator::ComputeWith(const RowGrade& grade, RowStability& out, bool shortcuts) {
    const CAhpModel& model = m_model;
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

    out.count = StabilityWeightCount(m_level);
    out.hasMargin = false;
    const BandLimits limits(grade);
    CMover mover(model, m_scratch, grade, limits);
    double largest = 0;
    for (const double score : grade.scores)
        largest = std::max(largest, std::fabs(score));
    // Not a number or infinite: the straight line below tells nothing.
    shortcuts = shortcuts && std::isfinite(largest) && std::isfinite(grade.total);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < out.count; ++k) {
        const Weight& moved = m_weights[k];
        const Slot slot{moved.vector, moved.index, moved.order};
        const double* vector = VectorOf(model, slot.vector);
        const double weight = moved.value;
        const double others = moved.others;
        // The total is total + (x - weight) * slope: the moved element's
        // score against the mean of its rescaled siblings'.
        double othersScore = 0;
        const NodeInfo& info = kNodes[static_cast<std::size_t>(slot.vector)];
        for (int j = 0; j < slot.order; ++j) {
            if (j == slot.index)
                continue;
            const double score =
                slot.vector == 0 ? own[static_cast<std::size_t>(j)] : s[info.firstMeasure + j];
            othersScore += vector[j] * score;
        }
        const double mean = others > 0 ? othersScore / others : 0;
        const double score = slot.vector == 0 ? own[static_cast<std::size_t>(slot.index)]
                                              : s[info.firstMeasure + slot.index];
        const double slope =
            slot.vector == 0 ? score - mean : criteria[slot.vector - 1] * (score - mean);

        mover.Select(slot, others);
        WeightInterval& interval = out.intervals[k];
        std::array<double, 2> past{};
        std::array<std::size_t, 2> pastBand{};
        // Rounding moves the total as computed off the straight line
        // total + (x - weight) * slope by a few dozen roundings of numbers
        // no larger than the largest score (the weights sum to one), under
        // 1e-14 of it, and by what the others' sum strays from 1 - weight
        // times that score. Where the line at a limit is farther than a
        // hundred times that from both band limits, the band holds there
        // by the grade's arithmetic too, which is all End would try: the
        // line crosses no band limit short of the limit, by far more than
        // Estimate's rounding, so Estimate gives the limit itself.
        const double noise = 1e-12 * (1 + largest) + 2 * largest * std::fabs(others - (1 - weight));
        for (std::size_t side = 0; side < 2; ++side) {
            const double limit = side == 0 ? 0 : 1;
            double& end = side == 0 ? interval.low : interval.high;
            const double line = grade.total + (limit - weight) * slope;
            if (shortcuts && limits.Holds(line - noise) && limits.Holds(line + noise)) {
                end = limit;
                past[side] = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            const Crossing crossing = Estimate(grade.total, weight, slope, limits, limit);
            end = mover.End(weight, limit, crossing.x, crossing.bound, slope, past[side],
                            pastBand[side]);
        }
        interval.low = mover.Confirm(weight, interval.low, grade.total, slope, shortcuts);
        interval.high = mover.Confirm(weight, interval.high, grade.total, slope, shortcuts);
        for (std::size_t side = 0; side < 2; ++side) {
            const double x = past[side];
            if (std::isnan(x) || !(std::fabs(x - weight) < best))
                continue;
            best = std::fabs(x - weight);
            out.hasMargin = true;
            out.marginWeight = k;
            out.marginDelta = x - weight;
            out.marginValue = x;
            out.marginBand = pastBand[side];
        }
    }
}

void StabilityStats::Add(std::size_t line, std::string_view id, std::string_view name,
                         const RowGrade& grade, const RowStability& stability) {
    ++students;
    scheme = grade.scheme;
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
        Trim();
}

void StabilityStats::Add(const StabilityStats& part, std::size_t lineOffset) {
    if (part.students == 0)
        return;
    students += part.students;
    scheme = part.scheme;
    for (std::size_t i = 0; i < changing.size(); ++i)
        changing[i] += part.changing[i];
    for (std::size_t b = 0; b < kBins; ++b)
        bins[b] += part.bins[b];
    borderlineCount += part.borderlineCount;
    for (const Borderline& b : part.borderline) {
        borderline.push_back(b);
        borderline.back().line += lineOffset;
    }
    if (borderline.size() >= 2 * kMaxBorderline)
        Trim();
}

namespace {

bool Closer(const StabilityStats::Borderline& a, const StabilityStats::Borderline& b) {
    const double da = std::fabs(a.delta);
    const double db = std::fabs(b.delta);
    return da != db ? da < db : a.line < b.line;
}

} // namespace

void StabilityStats::Trim() {
    if (borderline.size() <= kMaxBorderline)
        return;
    const auto last = borderline.begin() + static_cast<std::ptrdiff_t>(kMaxBorderline);
    std::nth_element(borderline.begin(), last, borderline.end(), Closer);
    borderline.erase(last, borderline.end());
}

void StabilityStats::Finish() {
    Trim();
    std::sort(borderline.begin(), borderline.end(), Closer);
}
