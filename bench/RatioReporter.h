// A console reporter that also keeps each benchmark's time per iteration,
// so that a bar can be a ratio of two benchmarks measured in the same run.
// With repetitions the median is kept, which shrugs off a stray slow
// repetition.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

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
            if (run.error_occurred) {
                m_failed = true;
            } else if (run.run_type == Run::RT_Iteration) {
                m_times.try_emplace(name, run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                m_times[name] = run.GetAdjustedRealTime();
            }
        }
    }

    // The time per iteration of `name`, in the benchmark's own unit.
    std::optional<double> Time(const std::string& name) const {
        const auto it = m_times.find(name);
        if (it == m_times.end())
            return std::nullopt;
        return it->second;
    }

    bool m_failed = false;
    std::map<std::string, double> m_times;
};
