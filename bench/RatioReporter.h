// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A console reporter that also keeps each benchmark's time per iteration,
// so that a bar can be a ratio of two benchmarks measured in the same run.
// The benchmarks run repeated and interleaved at random (StableRunArguments),
// so that every contender sees the same moments of a busy machine; the
// median of the repetitions is kept, which shrugs off a stray slow one, with
// the fastest and the slowest beside it as the figure's spread.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A benchmark's time per iteration over its repetitions.
struct BenchFigure {
    double median = 0;
    double min = 0;
    double max = 0;
};

// The fastest and the slowest repetition, as aggregates beside the median:
// `BENCHMARK(...)->Apply(WithSpread)`.
inline void WithSpread(benchmark::internal::Benchmark* bench) {
    bench
        ->ComputeStatistics("min",
                            [](const std::vector<double>& v) {
                                return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
                            })
        ->ComputeStatistics("max", [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        });
}

// A whole run timed once a repetition, in milliseconds of real time, with
// its spread: `BENCHMARK(...)->Apply(TimedRun)`.
inline void TimedRun(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    WithSpread(bench);
}

// The same on one thread (jobs:1) and on every core (jobs:0, the
// commands' default): `BENCHMARK(...)->Apply(OnOneThreadAndEveryCore)`.
inline void OnOneThreadAndEveryCore(benchmark::internal::Benchmark* bench) {
    bench->ArgName("jobs")->Arg(1)->Arg(0);
    TimedRun(bench);
}

// The command line with the stable way of running put first, so that a flag
// given on the command line still wins: `repetitions` runs of every benchmark,
// interleaved at random, reported as their aggregates.
inline std::vector<char*> StableRunArguments(int argc, char** argv, int repetitions) {
    static std::string repeat;
    repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args{argv[0], repeat.data(), interleave, aggregates};
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back(nullptr);
    return args;
}

// Google Benchmark set up with the stable way of running; false when the
// command line holds an argument it does not know (it has said so).
inline bool InitializeStableRun(int argc, char** argv, int repetitions) {
    static std::vector<char*> args;
    args = StableRunArguments(argc, argv, repetitions);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Without colours: the output goes to the test command's log.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // By the function and its arguments ("BM_ComputeWeights/15"),
            // without the settings of the run that the full name adds.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            const double time = run.GetAdjustedRealTime();
            if (run.error_occurred) {
                m_failed = true;
            } else if (run.run_type == Run::RT_Iteration) {
                // A single run: its time is the whole figure.
                m_figures.try_emplace(name, BenchFigure{time, time, time});
            } else if (run.aggregate_name == "median") {
                m_figures[name].median = time;
            } else if (run.aggregate_name == "min") {
                m_figures[name].min = time;
            } else if (run.aggregate_name == "max") {
                m_figures[name].max = time;
            }
        }
    }

    std::optional<BenchFigure> Figure(const std::string& name) const {
        const auto it = m_figures.find(name);
        if (it == m_figures.end())
            return std::nullopt;
        return it->second;
    }

    // The median time per iteration of `name`, in the benchmark's own unit.
    std::optional<double> Time(const std::string& name) const {
        const std::optional<BenchFigure> figure = Figure(name);
        if (!figure)
            return std::nullopt;
        return figure->median;
    }

    bool m_failed = false;
    std::map<std::string, BenchFigure> m_figures;
};

// "median (min-max)" of a figure divided by `scale`, for a report line.
inline std::string SpreadText(const BenchFigure& f, double scale, const char* format = "%.1f") {
    const auto one = [&](double v) {
        char text[32];
        std::snprintf(text, sizeof text, format, v / scale);
        return std::string(text);
    };
    return one(f.median) + " (" + one(f.min) + "-" + one(f.max) + ")";
}

// The ratio of two figures' medians, with the range the repetitions allow
// (the fastest of `a` over the slowest of `b`, and the other way round).
struct RatioFigure {
    double median = 0;
    double low = 0;
    double high = 0;
};

inline RatioFigure Ratio(const BenchFigure& a, const BenchFigure& b, double bCount = 1.0) {
    return {a.median / (b.median * bCount), a.min / (b.max * bCount), a.max / (b.min * bCount)};
}
