// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the consistency advice and of the eigenvector method, each against
// ComputeWeights at order 15 timed in the same run.
//
// Bars: the ranked single changes of an order-15 matrix on the Saaty scale
// within 2x the time of the 105 x 17 ComputeWeights calls they consist of,
// and the eigenvector at order 15 within 50x one call; the whole free-scale
// advice (ranking and path) of the eigen and the geometric method within 10x
// that of the column method. The other free-scale and path times are
// reported, with no bar.
#include "bench/RatioReporter.h"

#include "engine/Advice.h"
#include "engine/Weighting.h"
#include "tests/engine/TestMatrices.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kOrder = 15;
constexpr int kCells = kOrder * (kOrder - 1) / 2;
constexpr int kCallsPerRanking = kCells * 17;

// A matrix a user could fill in, far from consistent (CR 1.09): every cell
// has a change that helps, and the path is long.
const std::vector<double>& Order15() {
    static const std::vector<double> a = testmatrices::SeededMatrix(kOrder, 5);
    return a;
}

void BM_ComputeWeights15(benchmark::State& state) {
    const std::vector<double>& a = Order15();
    std::array<double, kOrder> w{};
    double ratio = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(CAhpModel::ComputeWeights(kOrder, a.data(), w.data(), &ratio));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeWeights15)->Apply(WithSpread);

void BM_RankSingleChanges15(benchmark::State& state) {
    const AdviceScale scale = state.range(0) == 0 ? AdviceScale::Saaty : AdviceScale::Free;
    const std::vector<double>& a = Order15();
    std::vector<CellChange> changes;
    double cr = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(RankSingleChanges(kOrder, a.data(), {{}, scale}, &changes, &cr));
        benchmark::ClobberMemory();
    }
    state.counters["changes"] = static_cast<double>(changes.size());
}
BENCHMARK(BM_RankSingleChanges15)->ArgName("free")->Arg(0)->Arg(1)->MinTime(0.1)->Apply(WithSpread);

void BM_AdvisePath15(benchmark::State& state) {
    const AdviceScale scale = state.range(0) == 0 ? AdviceScale::Saaty : AdviceScale::Free;
    const std::vector<double>& a = Order15();
    Advice advice;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(AdviseMatrix(kOrder, a.data(), {{}, scale}, &advice));
        benchmark::ClobberMemory();
    }
    state.counters["steps"] = static_cast<double>(advice.path.size());
    state.counters["reaches"] = advice.reaches ? 1 : 0;
}
// Reported only, and slow (a quarter of a second on the free scale): a few
// runs are enough.
BENCHMARK(BM_AdvisePath15)
    ->ArgName("free")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Repetitions(3)
    ->Apply(WithSpread);

// The whole free-scale advice (the ranking and the path) by each method:
// column, eigen, geometric. Eigen and geometric within 10x column.
void BM_AdviseFree15(benchmark::State& state) {
    constexpr WeightMethod kMethods[] = {WeightMethod::Column, WeightMethod::Eigen,
                                         WeightMethod::Geometric};
    const AdviceOptions options{{kMethods[state.range(0)], RandomIndexTable::Seed},
                                AdviceScale::Free};
    const std::vector<double>& a = Order15();
    Advice advice;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(AdviseMatrix(kOrder, a.data(), options, &advice));
        benchmark::ClobberMemory();
    }
    state.counters["steps"] = static_cast<double>(advice.path.size());
}
BENCHMARK(BM_AdviseFree15)
    ->ArgName("method")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->Apply(WithSpread);

void BM_Eigenvector(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> a = testmatrices::SeededMatrix(n, 5);
    std::array<double, kOrder> w{};
    AhpDetail detail;
    const WeightingOptions eigen{WeightMethod::Eigen, RandomIndexTable::Seed};
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(ComputeWeightsWith(eigen, n, a.data(), w.data(), &detail));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Eigenvector)->Arg(3)->Arg(5)->Arg(15)->Apply(WithSpread);

// One line per bar: "<what> = <ratio> (bar: <bar>) spread <low>-<high>";
// false when the ratio of the medians is over the bar.
bool CheckBar(const RatioReporter& reporter, const char* what, const std::string& name,
              const std::string& base, double baseCount, double bar) {
    const auto figure = reporter.Figure(name);
    const auto baseFigure = reporter.Figure(base);
    if (!figure || !baseFigure) {
        std::printf("%s: not measured\n", what);
        return false;
    }
    const RatioFigure ratio = Ratio(*figure, *baseFigure, baseCount);
    std::printf("%s = %s (bar: %s) spread %.3f-%.3f\n", what, std::to_string(ratio.median).c_str(),
                std::to_string(bar).c_str(), ratio.low, ratio.high);
    return ratio.median <= bar;
}

} // namespace

int main(int argc, char** argv) {
    if (!InitializeStableRun(argc, argv, 5))
        return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.m_figures.empty())
        return reporter.m_failed ? 1 : 0;

    // Every benchmark here reports in nanoseconds; each figure is the median
    // with the fastest and the slowest repetition.
    const auto in = [&](const char* name, double scale, const char* format) {
        const auto figure = reporter.Figure(name);
        return figure ? SpreadText(*figure, scale, format) : std::string("-");
    };
    const bool rank =
        CheckBar(reporter, "RankSingleChanges(15, saaty) / (105 x 17 ComputeWeights(15))",
                 "BM_RankSingleChanges15/free:0", "BM_ComputeWeights15", kCallsPerRanking, 2.0);
    const bool eigen = CheckBar(reporter, "eigenvector(15) / ComputeWeights(15)",
                                "BM_Eigenvector/15", "BM_ComputeWeights15", 1.0, 50.0);
    std::printf(
        "reported: ComputeWeights(15) %s ns; eigenvector 3: %s, 5: %s, 15: %s ns; ranked "
        "changes saaty %s us, free %s ms; whole path saaty %s ms, free %s ms\n",
        in("BM_ComputeWeights15", 1, "%.0f").c_str(), in("BM_Eigenvector/3", 1, "%.0f").c_str(),
        in("BM_Eigenvector/5", 1, "%.0f").c_str(), in("BM_Eigenvector/15", 1, "%.0f").c_str(),
        in("BM_RankSingleChanges15/free:0", 1e3, "%.1f").c_str(),
        in("BM_RankSingleChanges15/free:1", 1e6, "%.2f").c_str(),
        in("BM_AdvisePath15/free:0", 1e6, "%.2f").c_str(),
        in("BM_AdvisePath15/free:1", 1e6, "%.1f").c_str());
    const bool freeEigen =
        CheckBar(reporter, "free-scale advice(15), eigen / column", "BM_AdviseFree15/method:1",
                 "BM_AdviseFree15/method:0", 1.0, 10.0);
    const bool freeGeometric =
        CheckBar(reporter, "free-scale advice(15), geometric / column", "BM_AdviseFree15/method:2",
                 "BM_AdviseFree15/method:0", 1.0, 10.0);
    std::printf("reported: free-scale advice(15) column %s ms, eigen %s ms, geometric %s ms\n",
                in("BM_AdviseFree15/method:0", 1, "%.0f").c_str(),
                in("BM_AdviseFree15/method:1", 1, "%.0f").c_str(),
                in("BM_AdviseFree15/method:2", 1, "%.0f").c_str());
    const bool meets = rank && eigen && freeEigen && freeGeometric;
    std::printf("%s\n", meets ? "within the bars" : "OVER A BAR");
    return reporter.m_failed || !meets ? 1 : 0;
}
