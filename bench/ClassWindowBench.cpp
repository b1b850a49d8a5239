// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window's one pass over a class of 1,000,000 students (graded
// sheet, statistics and report page, on its worker, 评分 pressed until the
// window has the result) against what the command line needs for the same:
// ostrel-cli grade and then ostrel-cli report on the same file. Both are
// timed in the same run, their repetitions interleaved; the bar is the
// ratio (the window within 1.2x). The run also reports how far the window's
// resident memory grows from just before 评分, against the larger peak of
// the two command-line runs (bar: that peak plus 16 MiB).
#include "ClassFile.h"
#include "bench/RatioReporter.h"
#include "desktop/ClassWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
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

std::string g_classFile;
std::string g_gradedFile;
std::string g_reportFile;
long g_cliPeakKiB = 0;
long g_windowGrowthKiB = -1; // from the first window run
CClassWindow* g_window = nullptr;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// The command line is started by a small process forked before the toolkit
// and the class are loaded: a child's peak resident memory (ru_maxrss) also
// counts the memory of the process it was spawned from, until its exec, so
// spawned from the benchmark itself it would carry the window's memory.
struct Spawner {
    int request = -1; // arguments, NUL-separated, ended by an empty one
    int answer = -1;  // the exit status and peak KiB, two longs
};
Spawner g_spawner;

bool ReadAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, p, size);
        if (got <= 0)
            return false;
        p += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

[[noreturn]] void SpawnerLoop(int requests, int answers) {
    std::string text;
    char c = 0;
    while (ReadAll(requests, &c, 1)) {
        text += c;
        if (text.size() < 2 || text[text.size() - 1] != '\0' || text[text.size() - 2] != '\0')
            continue;
        std::vector<std::string> args;
        for (std::size_t at = 0; at + 1 < text.size();) {
            const std::size_t end = text.find('\0', at);
            args.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        text.clear();
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        long reply[2] = {-1, 0};
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            rusage usage{};
            wait4(pid, &status, 0, &usage);
            reply[0] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            reply[1] = usage.ru_maxrss;
        }
        if (::write(answers, reply, sizeof reply) != static_cast<ssize_t>(sizeof reply))
            break;
    }
    ::_exit(0);
}

void StartSpawner() {
    int requests[2], answers[2];
    if (::pipe(requests) != 0 || ::pipe(answers) != 0)
        return;
    if (::fork() == 0) {
        ::close(requests[1]);
        ::close(answers[0]);
        SpawnerLoop(requests[0], answers[1]);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    g_spawner = {requests[1], answers[0]};
}

bool RunCli(const std::vector<std::string>& arguments) {
    std::string text = std::string(OSTREL_CLI_PATH) + '\0';
    for (const std::string& a : arguments)
        text += a + '\0';
    text += '\0';
    long reply[2] = {-1, 0};
    if (::write(g_spawner.request, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        !ReadAll(g_spawner.answer, reply, sizeof reply))
        return false;
    g_cliPeakKiB = std::max(g_cliPeakKiB, reply[1]);
    return reply[0] == 0;
}

// ostrel-cli grade, then ostrel-cli report, of the same class.
void BM_CliGradeThenReport(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(g_gradedFile.c_str());
        ::unlink(g_reportFile.c_str());
        state.ResumeTiming();
        const std::string judgements = OSTREL_EXAMPLES "/judgements.json";
        if (!RunCli({"grade", "--judgements", judgements, "--output", g_gradedFile, g_classFile}) ||
            !RunCli({"report", "--judgements", judgements, "--scores", g_classFile, "--output",
                     g_reportFile})) {
            state.SkipWithError("ostrel-cli failed");
            break;
        }
    }
}
BENCHMARK(BM_CliGradeThenReport)->Apply(TimedRun);

// 评分 clicked in the window, until it shows the result.
void BM_WindowPass(benchmark::State& state) {
    QPushButton* grade = nullptr;
    for (QPushButton* button : g_window->findChildren<QPushButton*>())
        if (button->accessibleName() == QString::fromUtf8("评分"))
            grade = button;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::processEvents();
        const bool measure = g_windowGrowthKiB < 0;
        long before = 0;
        if (measure) {
            before = StatusKiB("VmRSS");
            // The peak from here on (Linux: 5 resets VmHWM to VmRSS).
            std::ofstream("/proc/self/clear_refs") << "5";
        }
        state.ResumeTiming();
        QEventLoop loop;
        QObject::connect(g_window, &CClassWindow::gradingEnded, &loop, &QEventLoop::quit);
        QTest::mouseClick(grade, Qt::LeftButton);
        loop.exec();
        state.PauseTiming();
        if (!g_window->Result()) {
            state.SkipWithError("the window graded nothing");
            break;
        }
        if (measure)
            g_windowGrowthKiB = StatusKiB("VmHWM") - before;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowPass)->Apply(TimedRun);

} // namespace

int main(int argc, char** argv) {
    StartSpawner();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!InitializeStableRun(argc, argv, 5))
        return 2;
    g_classFile = BenchTempName("ostrel-class-window-bench", "class.csv");
    g_gradedFile = BenchTempName("ostrel-class-window-bench", "graded.csv");
    g_reportFile = BenchTempName("ostrel-class-window-bench", "report.html");
    if (!WriteAndDescribeClassFile(g_classFile, kRows, kSeed))
        return 1;

    CClassWindow window(nullptr);
    g_window = &window;
    window.show();
    if (!window.OpenJudgementsFile(QStringLiteral(OSTREL_EXAMPLES "/judgements.json")))
        return 1;
    window.SetSheetFile(QString::fromStdString(g_classFile));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ::unlink(g_classFile.c_str());
    ::unlink(g_gradedFile.c_str());
    ::unlink(g_reportFile.c_str());
    ::close(g_spawner.request); // the spawner ends at the end of its input

    const auto cli = reporter.Figure("BM_CliGradeThenReport");
    const auto own = reporter.Figure("BM_WindowPass");
    if (!cli || !own || cli->median <= 0 || own->median <= 0)
        return 1;
    const RatioFigure ratio = Ratio(*own, *cli);
    std::printf("window pass: %s ms, ostrel-cli grade + report: %s ms\n",
                SpreadText(*own, 1, "%.0f").c_str(), SpreadText(*cli, 1, "%.0f").c_str());
    std::printf("window / command line = %.3f (bar: 1.2) spread %.3f-%.3f\n", ratio.median,
                ratio.low, ratio.high);
    std::printf("window memory growth: %.1f MiB, command line peak: %.1f MiB (bar: peak + 16)\n",
                static_cast<double>(g_windowGrowthKiB) / 1024,
                static_cast<double>(g_cliPeakKiB) / 1024);
    return reporter.m_failed ? 1 : 0;
}
