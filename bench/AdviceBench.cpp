// Cost of the consistency advice and of the eigenvector method, each against
// ComputeWeights at order 15 timed in the same run.
//
// Bars: the ranked single changes of an order-15 matrix on the Saaty scale
// within 2x the time of the 105 x 17 ComputeWeights calls they consist of,
// and the eigenvector at order 15 within 50x one call. The free scale and
// the whole path are reported, with no bar.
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
BENCHMARK(BM_ComputeWeights15);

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
BENCHMARK(BM_RankSingleChanges15)->ArgName("free")->Arg(0)->Arg(1)->MinTime(0.1);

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
BENCHMARK(BM_AdvisePath15)->ArgName("free")->Arg(0)->Arg(1)->Iterations(2)->Repetitions(3);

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
BENCHMARK(BM_Eigenvector)->Arg(3)->Arg(5)->Arg(15);

// One line per bar: "<what> = <ratio> (bar: <bar>)"; false when over.
bool CheckBar(const RatioReporter& reporter, const char* what, const std::string& name,
              const std::string& base, double baseCount, double bar) {
    const auto time = reporter.Time(name);
    const auto baseTime = reporter.Time(base);
    if (!time || !baseTime) {
        std::printf("%s: not measured\n", what);
        return false;
    }
    const double ratio = *time / (*baseTime * baseCount);
    std::printf("%s = %s (bar: %s)\n", what, std::to_string(ratio).c_str(),
                std::to_string(bar).c_str());
    return ratio <= bar;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.m_times.empty())
        return reporter.m_failed ? 1 : 0;

    // Every benchmark here reports in nanoseconds.
    const auto ns = [&](const char* name) { return reporter.Time(name).value_or(0.0); };
    const bool rank =
        CheckBar(reporter, "RankSingleChanges(15, saaty) / (105 x 17 ComputeWeights(15))",
                 "BM_RankSingleChanges15/free:0", "BM_ComputeWeights15", kCallsPerRanking, 2.0);
    const bool eigen = CheckBar(reporter, "eigenvector(15) / ComputeWeights(15)",
                                "BM_Eigenvector/15", "BM_ComputeWeights15", 1.0, 50.0);
    std::printf("reported: ComputeWeights(15) %.0f ns; eigenvector 3, 5, 15: %.0f, %.0f, %.0f ns; "
                "ranked changes saaty %.1f us, free %.2f ms; whole path saaty %.2f ms, free "
                "%.1f ms\n",
                ns("BM_ComputeWeights15"), ns("BM_Eigenvector/3"), ns("BM_Eigenvector/5"),
                ns("BM_Eigenvector/15"), ns("BM_RankSingleChanges15/free:0") / 1e3,
                ns("BM_RankSingleChanges15/free:1") / 1e6, ns("BM_AdvisePath15/free:0") / 1e6,
                ns("BM_AdvisePath15/free:1") / 1e6);
    const bool meets = rank && eigen;
    std::printf("%s\n", meets ? "within the bars" : "OVER A BAR");
    return reporter.m_failed || !meets ? 1 : 0;
}
