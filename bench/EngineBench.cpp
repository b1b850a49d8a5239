// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the weight computation and of the composite score, each order of
// the weight computation against its own floor: the divisions it cannot
// avoid at that order.
#include "bench/RatioReporter.h"
#include "tests/engine/AllocCounter.h"

#include "engine/AhpModel.h"
#include "engine/Score.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kMaxOrder = 15;

// Divisions of one call at order n: the n*n of the normalisation, n weights,
// n eigenvalue quotients, then lambda-max, CI and CR.
constexpr int DivisionsAtOrder(int n) {
    return n * n + n + n + 3;
}
constexpr int kOrders[] = {3, 5, 15};
// Order 15 within twice its floor: what the test command holds the engine to.
constexpr double kBar = 2.0;

// A reciprocal matrix with the diagonal 1 and entries from 1 to 9 above it,
// like one a user fills in.
std::vector<double> Matrix(int n) {
    std::vector<double> a(static_cast<std::size_t>(n * n));
    for (int i = 0; i < n; ++i) {
        a[static_cast<std::size_t>(i * n + i)] = 1.0;
        for (int j = i + 1; j < n; ++j) {
            const double v = 1.0 + (i * 7 + j * 3) % 9;
            a[static_cast<std::size_t>(i * n + j)] = v;
            a[static_cast<std::size_t>(j * n + i)] = 1.0 / v;
        }
    }
    return a;
}

// Fails the benchmark when the measured loop allocated at all.
void CheckNoAllocation(benchmark::State& state, long before) {
    const long allocations = AllocationCount() - before;
    state.counters["allocs"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("the call allocated");
}

void BM_ComputeWeights(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> a = Matrix(n);
    std::array<double, kMaxOrder> w{};
    double ratio = 0.0;
    const long before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(CAhpModel::ComputeWeights(n, a.data(), w.data(), &ratio));
        benchmark::ClobberMemory();
    }
    CheckNoAllocation(state, before);
}
BENCHMARK(BM_ComputeWeights)->Arg(3)->Arg(5)->Arg(15)->Apply(WithSpread);

void BM_ComputeTotalScore(benchmark::State& state) {
    CAhpModel model;
    const double third = 1.0 / 3.0;
    for (int i = 0; i < 3; ++i) {
        model.m_criteriaWeights[i] = third;
        model.m_educationWeights[i] = third;
    }
    for (double& w : model.m_practiceWeights)
        w = 0.2;
    for (double& w : model.m_appraisalWeights)
        w = 0.25;
    double scores[12] = {8, 7, 9, 5, 6, 7, 4, 6, 3, 5, 2, 1};
    const long before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&model);
        benchmark::DoNotOptimize(scores);
        benchmark::DoNotOptimize(ComputeTotalScore(model, scores));
    }
    CheckNoAllocation(state, before);
}
BENCHMARK(BM_ComputeTotalScore)->Apply(WithSpread);

// The floor of order N: as many independent divisions as ComputeWeights does
// at that order, on operands of the same kind, with nothing else. The count
// is fixed at compile time, as the divisions of one order are, so that the
// compiler may pair them as it would there.
template <int N> void BM_DivisionFloor(benchmark::State& state) {
    constexpr int kDivisions = DivisionsAtOrder(N);
    std::array<double, kDivisions> num;
    std::array<double, kDivisions> den;
    std::array<double, kDivisions> out;
    for (int i = 0; i < kDivisions; ++i) {
        num[static_cast<std::size_t>(i)] = 1.0 + (i * 7) % 9;
        den[static_cast<std::size_t>(i)] = 3.0 + (i * 5) % 11 / 3.0;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(num.data());
        benchmark::DoNotOptimize(den.data());
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = num[i] / den[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["divisions"] = kDivisions;
}
BENCHMARK_TEMPLATE(BM_DivisionFloor, 3)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_DivisionFloor, 5)->Apply(WithSpread);
BENCHMARK_TEMPLATE(BM_DivisionFloor, 15)->Apply(WithSpread);

} // namespace

int main(int argc, char** argv) {
    if (!InitializeStableRun(argc, argv, 9))
        return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // One line an order: "ComputeWeights(N) / its division floor (D
    // divisions) = R (spread LOW-HIGH)", times in ns as median (min-max).
    bool meets = true;
    for (const int n : kOrders) {
        const auto call = reporter.Figure("BM_ComputeWeights/" + std::to_string(n));
        const auto floor = reporter.Figure("BM_DivisionFloor<" + std::to_string(n) + ">");
        if (!call || !floor)
            continue;
        const RatioFigure ratio = Ratio(*call, *floor);
        std::printf("ComputeWeights(%d) / its division floor (%d divisions) = %.3f (spread "
                    "%.3f-%.3f)%s; ns: call %s, floor %s\n",
                    n, DivisionsAtOrder(n), ratio.median, ratio.low, ratio.high,
                    n == kMaxOrder ? " (bar: 2)" : "", SpreadText(*call, 1.0).c_str(),
                    SpreadText(*floor, 1.0).c_str());
        if (n == kMaxOrder)
            meets = ratio.median <= kBar;
    }
    if (const auto score = reporter.Figure("BM_ComputeTotalScore"))
        std::printf("ComputeTotalScore ns: %s\n", SpreadText(*score, 1.0, "%.2f").c_str());
    std::printf("%s\n", meets ? "within the bar" : "OVER THE BAR");
    return reporter.m_failed || !meets ? 1 : 0;
}
