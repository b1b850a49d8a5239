// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli report --scores on a class of 1,000,000 students, on one thread
// and on every core, against ostrel-cli grade --jobs 1 on the same file: the
// report grades every row as grade does, then gathers its figures, each
// student's stability and the checksum of the sheet. All are timed in the
// same run, their repetitions interleaved; the figures are ratios: report
// on one thread against grade (the per-row cost, bar 2x), and report on
// every core against itself on one thread (the speed-up).
#include "ClassFile.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t kRows = 1000000;
constexpr std::uint64_t kSeed = 2026;

std::string g_classFile;
std::string g_outFile;

void Bench(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        std::string failure;
        if (!RunProgramTo(OSTREL_CLI_PATH, args, g_outFile, failure)) {
            state.SkipWithError(failure.c_str());
            break;
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Grade(benchmark::State& state) {
    Bench(state, {"grade", "--jobs", "1", "--judgements", OSTREL_EXAMPLES "/judgements.json",
                  g_classFile});
}

// jobs:1 on one thread, jobs:0 on every core (report's default).
void BM_Report(benchmark::State& state) {
    std::vector<std::string> args = {"report", "--judgements", OSTREL_EXAMPLES "/judgements.json",
                                     "--date", "2027-01-01"};
    if (state.range(0) > 0)
        args.insert(args.end(), {"--jobs", std::to_string(state.range(0))});
    args.insert(args.end(), {"--scores", g_classFile});
    Bench(state, args);
}

BENCHMARK(BM_Grade)->Apply(TimedRun);
BENCHMARK(BM_Report)->Apply(OnOneThreadAndEveryCore);

} // namespace

int main(int argc, char** argv) {
    if (!InitializeStableRun(argc, argv, 7))
        return 2;
    g_classFile = BenchTempName("ostrel-report-bench", "class.csv");
    g_outFile = BenchTempName("ostrel-report-bench", "out");
    if (!WriteAndDescribeClassFile(g_classFile, kRows, kSeed))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ::unlink(g_classFile.c_str());
    ::unlink(g_outFile.c_str());

    const auto grade = reporter.Figure("BM_Grade");
    const auto one = reporter.Figure("BM_Report/jobs:1");
    const auto all = reporter.Figure("BM_Report/jobs:0");
    if (!grade || !one || !all || grade->median <= 0 || one->median <= 0 || all->median <= 0)
        return 1;
    const RatioFigure ratio = Ratio(*one, *grade);
    const RatioFigure speedUp = Ratio(*one, *all);
    std::printf("report: %s ms on one thread, %s ms on every core; grade on one thread: %s ms\n",
                SpreadText(*one, 1, "%.0f").c_str(), SpreadText(*all, 1, "%.0f").c_str(),
                SpreadText(*grade, 1, "%.0f").c_str());
    std::printf("report / grade = %.3f (bar: 2) spread %.3f-%.3f\n", ratio.median, ratio.low,
                ratio.high);
    std::printf("report speed-up = %.2f spread %.2f-%.2f\n", speedUp.median, speedUp.low,
                speedUp.high);
    return reporter.m_failed ? 1 : 0;
}
