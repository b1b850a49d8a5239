// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli stability --level criteria on a class of 1,000,000 students
// against ostrel-cli grade on the same file: both read and grade every row,
// stability then finds each weight's interval for every student and
// confirms its ends with the grade's arithmetic. Both are timed in the same
// run, their repetitions interleaved, and the bar is their ratio
// (stability within 3x grade). The JSON output is timed beside them.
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
    args.insert(args.begin(), OSTREL_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, g_outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, OSTREL_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        state.SkipWithError("ostrel-cli could not be started");
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("ostrel-cli failed");
        return false;
    }
    return true;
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
void BM_Stability(benchmark::State& state) {
    Bench(state, {"stability", "--judgements", OSTREL_EXAMPLES "/judgements.json", g_classFile});
}
void BM_StabilityJson(benchmark::State& state) {
    Bench(state,
          {"stability", "--json", "--judgements", OSTREL_EXAMPLES "/judgements.json", g_classFile});
}
BENCHMARK(BM_Grade)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Apply(WithSpread);
BENCHMARK(BM_Stability)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Apply(WithSpread);
BENCHMARK(BM_StabilityJson)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Apply(WithSpread);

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
    const auto stability = reporter.Figure("BM_Stability");
    const auto json = reporter.Figure("BM_StabilityJson");
    if (!grade || !stability || grade->median <= 0 || stability->median <= 0)
        return 1;
    const RatioFigure ratio = Ratio(*stability, *grade);
    std::printf("stability: %s ms, grade: %s ms, %.0f students/s\n",
                SpreadText(*stability, 1, "%.0f").c_str(), SpreadText(*grade, 1, "%.0f").c_str(),
                static_cast<double>(kRows) / (stability->median / 1000));
    std::printf("stability / grade = %.3f (bar: 3) spread %.3f-%.3f\n", ratio.median, ratio.low,
                ratio.high);
    if (json && json->median > 0) {
        const RatioFigure jsonRatio = Ratio(*json, *grade);
        std::printf("stability --json: %s ms, / grade = %.3f spread %.3f-%.3f\n",
                    SpreadText(*json, 1, "%.0f").c_str(), jsonRatio.median, jsonRatio.low,
                    jsonRatio.high);
    }
    return reporter.m_failed ? 1 : 0;
}
