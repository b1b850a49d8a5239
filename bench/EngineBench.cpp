// Cost of the weight computation and of the composite score, against the
// floor set by the divisions the weight computation cannot avoid.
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
constexpr int kFloorDivisions = DivisionsAtOrder(kMaxOrder);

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
BENCHMARK(BM_ComputeWeights)->Arg(3)->Arg(5)->Arg(15);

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
BENCHMARK(BM_ComputeTotalScore);

// The floor: as many independent divisions as ComputeWeights does at order 15,
// on operands of the same kind, with nothing else.
void BM_DivisionFloor(benchmark::State& state) {
    std::array<double, kFloorDivisions> num;
    std::array<double, kFloorDivisions> den;
    std::array<double, kFloorDivisions> out;
    for (int i = 0; i < kFloorDivisions; ++i) {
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
    state.counters["divisions"] = kFloorDivisions;
}
BENCHMARK(BM_DivisionFloor);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto order15 = reporter.m_times.find("BM_ComputeWeights/15");
    const auto floor = reporter.m_times.find("BM_DivisionFloor");
    if (order15 == reporter.m_times.end() || floor == reporter.m_times.end())
        return reporter.m_failed ? 1 : 0;
    const double ratio = order15->second / floor->second;
    const bool meets = ratio <= 2.0;
    std::printf("ComputeWeights(15) / division floor (%d divisions) = %s (bar: 2)\n",
                kFloorDivisions, std::to_string(ratio).c_str());
    std::printf("%s\n", meets ? "within the bar" : "OVER THE BAR");
    return reporter.m_failed || !meets ? 1 : 0;
}
