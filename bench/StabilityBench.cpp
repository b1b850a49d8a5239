// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli stability --level criteria on a class of 1,000,000 students
// against ostrel-cli grade on the same file: both read and grade every row,
// stability then finds each weight's interval for every student and
// confirms its ends with the grade's arithmetic. Both are timed in the same
// run, their repetitions interleaved, and the bar is their ratio
// (each output on one thread within 2x grade on one thread, 4x at the
// measures level), with each output's speed-up on every core over its own
// one thread.
#include "ClassFile.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::uint64_t kRows = 1000000;
constexpr std::uint64_t kSeed = 2026;

std::string g_classFile;
std::string g_outFile;

// Runs ostrel-cli with `args`, its standard output into g_outFile.
bool RunCli(benchmark::State& state, std::vector<std::string> args) {
    std::string failure;
    if (RunProgramTo(OSTREL_CLI_PATH, std::move(args), g_outFile, failure))
        return true;
    state.SkipWithError(failure.c_str());
    return false;
}

void Bench(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state)
        if (!RunCli(state, args))
            break;
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Grade(benchmark::State& state) {
    // stability reads and grades on one thread: so does grade here.
    Bench(state, {"grade", "--jobs", "1", "--judgements", OSTREL_EXAMPLES "/judgements.json",
                  g_classFile});
}
// Each of stability's outputs on one thread (jobs:1) and on every core
// (jobs:0, its default).
void Stability(benchmark::State& state, std::vector<std::string> options) {
    std::vector<std::string> args = {"stability", "--judgements",
                                     OSTREL_EXAMPLES "/judgements.json"};
    if (state.range(0) > 0)
        args.insert(args.end(), {"--jobs", std::to_string(state.range(0))});
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(g_classFile);
    Bench(state, args);
}

void BM_Stability(benchmark::State& state) {
    Stability(state, {});
}

void BM_StabilityJson(benchmark::State& state) {
    Stability(state, {"--json"});
}

void BM_StabilityMeasures(benchmark::State& state) {
    Stability(state, {"--level", "measures"});
}

BENCHMARK(BM_Grade)->Apply(TimedRun);
BENCHMARK(BM_Stability)->Apply(OnOneThreadAndEveryCore);
BENCHMARK(BM_StabilityJson)->Apply(OnOneThreadAndEveryCore);
BENCHMARK(BM_StabilityMeasures)->Apply(OnOneThreadAndEveryCore);

} // namespace

int main(int argc, char** argv) {
    if (!InitializeStableRun(argc, argv, 7))
        return 2;
    g_classFile = BenchTempName("ostrel-stability-bench", "class.csv");
    g_outFile = BenchTempName("ostrel-stability-bench", "out");
    if (!WriteAndDescribeClassFile(g_classFile, kRows, kSeed))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ::unlink(g_classFile.c_str());
    ::unlink(g_outFile.c_str());

    const auto grade = reporter.Figure("BM_Grade");
    if (!grade || grade->median <= 0)
        return 1;
    // For each output: its time on one thread against grade's (the per-row
    // cost), and its speed-up on every core over its own one thread.
    const struct {
        const char* name;
        const char* label;
        double bar;
    } outputs[] = {{"BM_Stability", "stability", 2},
                   {"BM_StabilityJson", "stability --json", 2},
                   {"BM_StabilityMeasures", "stability --level measures", 4}};
    for (const auto& output : outputs) {
        const auto one = reporter.Figure(std::string(output.name) + "/jobs:1");
        const auto all = reporter.Figure(std::string(output.name) + "/jobs:0");
        if (!one || !all || one->median <= 0 || all->median <= 0)
            return 1;
        const RatioFigure ratio = Ratio(*one, *grade);
        const RatioFigure speedUp = Ratio(*one, *all);
        std::printf("%s: %s ms on one thread, %s ms on every core; grade on one thread: %s ms\n",
                    output.label, SpreadText(*one, 1, "%.0f").c_str(),
                    SpreadText(*all, 1, "%.0f").c_str(), SpreadText(*grade, 1, "%.0f").c_str());
        std::printf("%s / grade = %.3f (bar: %.0f) spread %.3f-%.3f\n", output.label, ratio.median,
                    output.bar, ratio.low, ratio.high);
        std::printf("%s speed-up = %.2f spread %.2f-%.2f\n", output.label, speedUp.median,
                    speedUp.low, speedUp.high);
    }
    return reporter.m_failed ? 1 : 0;
}
