// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli grade on a class of 1,000,000 students against the floor that
// any grading of the file has to pay: reading it in grade's blocks and
// parsing the twelve scores of every row with grade's own cell parser. They
// are timed in the same run, their repetitions interleaved, and the bar is
// their ratio (grade on one thread within 1.5x the floor), which a noisy
// machine leaves alone where absolute times would not hold; grade on every
// core is timed beside them for its speed-up (gated by scripts/checks). The run also times the two
// CSV readers that could sit under grade, libcsv and ostrel-cli's own, on
// the same file, and reports grade's peak resident memory.
#include "ClassFile.h"
#include "bench/RatioReporter.h"

#include "engine/NumberText.h"
#include "grading/Csv.h"
#include "grading/Grader.h"
#include "grading/Input.h"
#include "grading/ParallelPass.h"

#include <benchmark/benchmark.h>
#include <csv.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::uint64_t kRows = 1000000;
constexpr std::uint64_t kSeed = 2026;
constexpr std::size_t kFirstScore = 2; // after the student number and the name
constexpr std::size_t kScores = 12;

std::string g_classFile;
std::string g_outFile;
long g_peakKiB[2] = {0, 0}; // all cores, one thread

int OpenClass() {
    const int fd = ::open(g_classFile.c_str(), O_RDONLY);
    if (fd < 0)
        std::perror(g_classFile.c_str());
    return fd;
}

// The floor: the file read in blocks of grade's own size, each line's score
// fields found and parsed with grade's own cell parser (its digit shortcut
// included); no quoting, no checks, no output. Whatever grade does beyond
// this is what the ratio measures.
void BM_ParseFloor(benchmark::State& state) {
    std::vector<char> block(kIoBlockSize);
    for (auto _ : state) {
        const int fd = OpenClass();
        double sum = 0;
        std::size_t carry = 0;
        bool header = true;
        while (true) {
            const ssize_t got = ::read(fd, block.data() + carry, block.size() - carry);
            if (got <= 0)
                break;
            const char* p = block.data();
            const char* end = block.data() + carry + static_cast<std::size_t>(got);
            while (true) {
                const char* eol = static_cast<const char*>(std::memchr(p, '\n', end - p));
                if (eol == nullptr)
                    break;
                if (header) {
                    header = false;
                } else {
                    std::size_t field = 0;
                    for (const char* f = p; f < eol; ++field) {
                        const char* comma = static_cast<const char*>(std::memchr(f, ',', eol - f));
                        const char* stop = comma ? comma : eol;
                        if (field >= kFirstScore)
                            sum += ParseScoreCell(
                                       std::string_view(f, static_cast<std::size_t>(stop - f)))
                                       .value_or(0);
                        f = stop + 1;
                    }
                }
                p = eol + 1;
            }
            carry = static_cast<std::size_t>(end - p);
            std::memmove(block.data(), p, carry);
        }
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseFloor)->Apply(TimedRun);

// The real program, writing its output to a file: on one thread (jobs:1),
// and on every core the process may use (jobs:0, grade's default).
void BM_Grade(benchmark::State& state) {
    const long jobs = state.range(0);
    std::vector<std::string> args = {
        OSTREL_CLI_PATH, "grade",   "--judgements", OSTREL_EXAMPLES "/judgements.json",
        "--output",      g_outFile, g_classFile};
    if (jobs > 0)
        args.insert(args.begin() + 2, {"--jobs", std::to_string(jobs)});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    long& peak = g_peakKiB[jobs > 0 ? 1 : 0];
    for (auto _ : state) {
        // The last run's output goes first, or its removal would be timed
        // as part of the rename.
        state.PauseTiming();
        ::unlink(g_outFile.c_str());
        state.ResumeTiming();
        pid_t pid = 0;
        if (posix_spawn(&pid, OSTREL_CLI_PATH, nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("ostrel-cli could not be started");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        peak = std::max(peak, usage.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ostrel-cli grade failed");
            break;
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Grade)->Apply(OnOneThreadAndEveryCore);

// ostrel-cli's reader: every field unquoted and split, the scores parsed as
// grade parses them.
void BM_OwnCsvReader(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = OpenClass();
        CCsvReader reader(fd, g_classFile);
        CsvRow row;
        double sum = 0;
        reader.Next(row);
        while (reader.Next(row))
            for (std::size_t i = kFirstScore; i < kFirstScore + kScores && i < row.fields.size();
                 ++i)
                sum += ParseNumber(row.fields[i]).value_or(0);
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OwnCsvReader)->Apply(TimedRun);

// libcsv in the configuration grade would need: fields kept as read (no
// trimming of blanks), the same number parsing.
struct LibcsvState {
    std::size_t field = 0;
    bool header = true;
    double sum = 0;
};

int NoSpace(unsigned char) {
    return 0;
}

void BM_Libcsv(benchmark::State& state) {
    std::vector<char> block(1 << 16);
    for (auto _ : state) {
        const int fd = OpenClass();
        csv_parser parser;
        csv_init(&parser, 0);
        csv_set_space_func(&parser, NoSpace);
        LibcsvState s;
        const auto onField = [](void* data, std::size_t size, void* user) {
            auto& st = *static_cast<LibcsvState*>(user);
            if (!st.header && st.field >= kFirstScore && st.field < kFirstScore + kScores)
                st.sum +=
                    ParseNumber(std::string_view(static_cast<const char*>(data), size)).value_or(0);
            ++st.field;
        };
        const auto onRow = [](int, void* user) {
            auto& st = *static_cast<LibcsvState*>(user);
            st.field = 0;
            st.header = false;
        };
        while (true) {
            const ssize_t got = ::read(fd, block.data(), block.size());
            if (got <= 0)
                break;
            csv_parse(&parser, block.data(), static_cast<std::size_t>(got), onField, onRow, &s);
        }
        csv_fini(&parser, onField, onRow, &s);
        csv_free(&parser);
        ::close(fd);
        benchmark::DoNotOptimize(s.sum);
    }
}
BENCHMARK(BM_Libcsv)->Apply(TimedRun);

} // namespace

int main(int argc, char** argv) {
    if (!InitializeStableRun(argc, argv, 7))
        return 2;
    g_classFile = BenchTempName("ostrel-grade-bench", "class.csv");
    g_outFile = BenchTempName("ostrel-grade-bench", "graded.csv");
    if (!WriteAndDescribeClassFile(g_classFile, kRows, kSeed))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ::unlink(g_classFile.c_str());
    ::unlink(g_outFile.c_str());

    // Each time is the median of the repetitions, with the fastest and the
    // slowest beside it.
    const auto floor = reporter.Figure("BM_ParseFloor");
    const auto grade = reporter.Figure("BM_Grade/jobs:1");
    const auto all = reporter.Figure("BM_Grade/jobs:0");
    const auto own = reporter.Figure("BM_OwnCsvReader");
    const auto libcsv = reporter.Figure("BM_Libcsv");
    if (!floor || !grade || !all || floor->median <= 0 || grade->median <= 0 || all->median <= 0)
        return 1;
    const RatioFigure ratio = Ratio(*grade, *floor);
    const RatioFigure speedUp = Ratio(*grade, *all);
    std::printf("grade on one thread: %s ms, on %u cores: %s ms, parse floor: %s ms, %.0f rows/s "
                "graded on one thread\n",
                SpreadText(*grade, 1, "%.0f").c_str(), AvailableCores(),
                SpreadText(*all, 1, "%.0f").c_str(), SpreadText(*floor, 1, "%.0f").c_str(),
                static_cast<double>(kRows) / (grade->median / 1000));
    std::printf("grade / parse floor = %.3f (bar: 1.5) spread %.3f-%.3f\n", ratio.median, ratio.low,
                ratio.high);
    std::printf("all-core speed-up = %.2f (%u cores) spread %.2f-%.2f\n", speedUp.median,
                AvailableCores(), speedUp.low, speedUp.high);
    if (own && libcsv && own->median > 0 && libcsv->median > 0)
        std::printf("own CSV reader: %s ms, libcsv: %s ms, own / libcsv = %.3f\n",
                    SpreadText(*own, 1, "%.0f").c_str(), SpreadText(*libcsv, 1, "%.0f").c_str(),
                    own->median / libcsv->median);
    std::printf("grade peak resident memory: %.1f MiB on one thread (bar: 16), %.1f MiB on every "
                "core (bar: 64)\n",
                static_cast<double>(g_peakKiB[1]) / 1024, static_cast<double>(g_peakKiB[0]) / 1024);
    return reporter.m_failed ? 1 : 0;
}
