// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli grade on a class file, and how every subcommand treats its
// output: a write error is a failure, a named output is never half written.
#include "CliTesting.h"
#include "cli/RunCli.h"
#include "grading/Csv.h"
#include "grading/Grader.h"
#include "grading/InputError.h"

#include "engine/NumberText.h"
#include "engine/Score.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using clitest::CTempDir;
using clitest::ProgramRun;
using clitest::RunProgram;
using clitest::Slurp;
using clitest::WriteFile;

namespace {

const std::string kJudgements = OSTREL_EXAMPLES "/judgements.json";
const std::string kShapes = OSTREL_CLI_DATA "/class-shapes.csv";
const std::string kShapesExpected = OSTREL_CLI_DATA "/class-shapes.expected.csv";
const std::string kHeader = "学号,作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,出错几率,"
                            "纠错能力,老师评价,工作评价,获得证书,获得奖励";

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Every shape of input in one file: a byte-order mark, CRLF, shuffled and
// extra columns, quoted commas, quotes and line breaks, each kind of bad cell,
// a short row and a last row without a line end.
TEST(Grade, ClassFileWithEveryShape) {
    const ProgramRun run = RunProgram({"grade", "--judgements", kJudgements, kShapes});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, Slurp(kShapesExpected));
    const std::string at = kShapes + ":";
    EXPECT_EQ(run.err, at + "6: column 作业成绩: empty\n" + at +
                           "7: column 考试成绩: \"abc\" is not a plain decimal number\n" + at +
                           "8: column 教育学历: 1001 is outside 0..1000\n" + at +
                           "9: column 实践次数: \"nan\" is not a plain decimal number\n" + at +
                           "10: 5 fields, the header has 15\n" + at +
                           "12: column 实践次数: -1 is outside 0..1000\n");

    // As many rows out as in, and the input's fields unchanged.
    std::vector<std::vector<std::string>> in, out;
    const auto collect = [](std::vector<std::vector<std::string>>& rows) {
        return
            [&rows](const CsvRow& row) { rows.emplace_back(row.fields.begin(), row.fields.end()); };
    };
    CCsvReader::ParseAll(Slurp(kShapes), collect(in));
    CCsvReader::ParseAll(run.out, collect(out));
    ASSERT_EQ(in.size(), out.size());
    for (std::size_t r = 0; r < in.size(); ++r)
        for (std::size_t f = 0; f < in[r].size(); ++f)
            EXPECT_EQ(out[r][f], in[r][f]) << r << " " << f;
}

TEST(Grade, OutputFileStandardInputAndInPlace) {
    CTempDir dir;
    const std::string out = dir / "graded.csv";
    ProgramRun run = RunProgram({"grade", "--judgements", kJudgements, "--output", out, "-"},
                                clitest::StdinFrom(kShapes));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string expected = Slurp(kShapesExpected);
    EXPECT_EQ(Slurp(out), expected);
    EXPECT_EQ(run.err.rfind("standard input:6: column 作业成绩: empty\n", 0), 0u) << run.err;
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"graded.csv"});

    // The output may be the input: it is renamed over it only at the end.
    const std::string inPlace = dir / "class.csv";
    WriteFile(inPlace, Slurp(kShapes));
    chmod(inPlace.c_str(), 0640);
    run = RunProgram({"grade", "--judgements", kJudgements, "--output", inPlace, inPlace});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Slurp(inPlace), expected);
    struct stat st {};
    ASSERT_EQ(stat(inPlace.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its mode";
}

TEST(Grade, GoodClassExitsZero) {
    CTempDir dir;
    WriteFile(dir / "c.csv",
              kHeader + "\n1,1,2,3,4,5,6,7,8,9,10,11,12\n2,0,0,0,0,0,0,0,0,0,0,0,0\n");
    const ProgramRun run = RunProgram({"grade", "--judgements", kJudgements, dir / "c.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kHeader + ",total,grade,error\n" +
                           "1,1,2,3,4,5,6,7,8,9,10,11,12,4.01971641614514,良好（4.02）,\n" +
                           "2,0,0,0,0,0,0,0,0,0,0,0,0,0,不及格（0.00）,\n");
}

// The graded CSV is UTF-8 with commas; it starts with a byte-order mark when
// the sheet had one or was not UTF-8 (so that Excel shows the Chinese), or
// as --bom says. An excused student is no error.
TEST(Grade, GradedCsvCarriesAByteOrderMarkForExcel) {
    CTempDir dir;
    const std::string utf8 =
        kHeader + "\n1,1,2,3,4,5,6,7,8,9,10,11,12\n2,EX,0,0,0,0,0,0,0,0,0,0,0\n";
    std::string semicolons = utf8;
    for (char& c : semicolons)
        if (c == ',')
            c = ';';
    WriteFile(dir / "utf8.csv", utf8);
    // GB18030 of the same header: 学号 is D1 A7 BA C5, and so on; iconv
    // writes it.
    WriteFile(dir / "in.txt", semicolons);
    ASSERT_EQ(
        std::system(
            ("iconv -f UTF-8 -t GB18030 " + (dir / "in.txt") + " > " + (dir / "gb.csv")).c_str()),
        0);
    const std::string graded =
        kHeader + ",total,grade,error\n" +
        "1,1,2,3,4,5,6,7,8,9,10,11,12,4.01971641614514,良好（4.02）,\n" +
        "2,EX,0,0,0,0,0,0,0,0,0,0,0,,未评分,\"column 作业成绩: excused (\"\"EX\"\")\"\n";
    const std::string bom = "\xef\xbb\xbf";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{dir / "utf8.csv"}, graded},
        {{dir / "gb.csv"}, bom + graded},
        {{"--bom", "no", dir / "gb.csv"}, graded},
        {{"--bom", "yes", dir / "utf8.csv"}, bom + graded},
        {{"--encoding", "gb18030", "--separator", "semicolon", dir / "gb.csv"}, bom + graded},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"grade", "--judgements", kJudgements};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.status, 0) << c.args.back() << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out) << c.args.front();
    }
}

// A cell echoed in a message is shortened and escaped like any input.
TEST(Grade, HostileCellsAreEscaped) {
    CTempDir dir;
    const std::string cell = "\x1b[31m\xe2\x80\xae" + std::string(100, 'x');
    WriteFile(dir / "c.csv", kHeader + "\n1," + cell + ",2,3,4,5,6,7,8,9,10,11,12\n");
    const ProgramRun run = RunProgram({"grade", "--judgements", kJudgements, dir / "c.csv"});
    EXPECT_EQ(run.status, 2);
    const std::string echoed = "column 作业成绩: \"\\x1b[31m\\u202e" + std::string(58, 'x') +
                               "…\" is not a plain decimal number";
    EXPECT_EQ(run.err, dir / "c.csv:2: " + echoed + "\n");
    // In the output's error column, quoted as CSV.
    std::string quoted;
    for (const char c : echoed)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    EXPECT_TRUE(run.out.ends_with(",,,\"" + quoted + "\"\n")) << run.out;
}

// --jobs: the graded sheet, the error lines and the exit status of one
// thread, byte for byte, on sixteen; from the file with every shape, from a
// class of a million rows with bad and quoted rows among them, and through a
// pipe. report's page and errors are the same too.
TEST(Grade, AnyNumberOfJobsGivesTheSameBytes) {
    const auto grade = [](const std::string& input, const char* jobs,
                          const clitest::ProgramOptions& options = {}) {
        return RunProgram({"grade", "--jobs", jobs, "--judgements", kJudgements, input}, options);
    };
    const ProgramRun shapes = grade(kShapes, "1");
    const ProgramRun shapes16 = grade(kShapes, "16");
    EXPECT_EQ(shapes16.status, shapes.status);
    EXPECT_EQ(shapes16.out, shapes.out);
    EXPECT_EQ(shapes16.err, shapes.err);

    CTempDir dir;
    const std::string large = dir / "large.csv";
    {
        std::string text = kHeader + "\n";
        text.reserve(40'000'000);
        for (int r = 0; r < 1'000'000; ++r) {
            if (r % 99'991 == 17)
                text += "\"line\nbreak, and \"\"quotes\"\"\"";
            else
                text += std::to_string(2026'000'000 + r);
            for (int m = 0; m < 12; ++m) {
                const int v = (r * 31 + m * 7) % 101;
                text += ',' + std::to_string(v / 10);
                if (v % 3 == 0)
                    text += '.' + std::to_string(v % 10);
            }
            if (r % 77'773 == 5)
                text += ",extra";
            text += r % 3 == 0 ? "\r\n" : "\n";
        }
        WriteFile(large, text);
    }
    const ProgramRun one = grade(large, "1");
    const ProgramRun sixteen = grade(large, "16");
    EXPECT_EQ(one.status, 2);
    EXPECT_EQ(sixteen.status, one.status);
    EXPECT_EQ(sixteen.out.size(), one.out.size());
    EXPECT_TRUE(sixteen.out == one.out);
    EXPECT_EQ(sixteen.err, one.err);
    EXPECT_TRUE(one.err.starts_with(large + ":7: 14 fields, the header has 13\n")) << one.err;

    // report's page and error lines, its figures gathered on the workers.
    for (const std::string& sheet : {kShapes, large}) {
        const auto report = [&](const char* jobs) {
            return RunProgram({"report", "--jobs", jobs, "--judgements", kJudgements, "--scores",
                               sheet, "--date", "2027-01-01"});
        };
        const ProgramRun oneReport = report("1");
        const ProgramRun manyReport = report("16");
        EXPECT_EQ(oneReport.status, 2) << sheet;
        EXPECT_GT(oneReport.out.size(), 10000u) << sheet;
        EXPECT_EQ(manyReport.status, oneReport.status) << sheet;
        EXPECT_TRUE(manyReport.out == oneReport.out) << sheet;
        EXPECT_EQ(manyReport.err, oneReport.err) << sheet;
    }

    // Through a pipe, which is read as it comes.
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        const std::string text = Slurp(large);
        for (std::size_t at = 0; fd >= 0 && at < text.size();) {
            const ssize_t wrote =
                write(fd, text.data() + at, std::min<std::size_t>(100'003, text.size() - at));
            if (wrote <= 0)
                break;
            at += static_cast<std::size_t>(wrote);
        }
        close(fd);
    });
    const ProgramRun piped = grade("-", "16", clitest::StdinFrom(fifo));
    writer.join();
    EXPECT_EQ(piped.status, one.status);
    EXPECT_TRUE(piped.out == one.out);
    std::string pipedErr = one.err;
    for (std::size_t at = 0; (at = pipedErr.find(large + ":", at)) != std::string::npos;) {
        pipedErr.replace(at, large.size(), "standard input");
        at += std::string("standard input").size();
    }
    EXPECT_EQ(piped.err, pipedErr);
}

// A sheet that cannot be read to its end: whatever the number of threads,
// the standard output holds the graded rows before the line of the error,
// and the error is the same. A GB18030 sheet with a byte of no character
// past its first megabyte, and a UTF-8 one cut inside a character.
TEST(Grade, FatalErrorWritesTheRowsBeforeItOnAnyJobs) {
    CTempDir dir;
    std::string gbHeader;
    {
        // The header in GB18030: "学号" and the labels, through iconv.
        const std::string utf8 = kHeader + "\n";
        iconv_t cd = iconv_open("GB18030", "UTF-8");
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        std::string out(utf8.size() * 2, '\0');
        char* in = const_cast<char*>(utf8.data());
        std::size_t inLeft = utf8.size(), outLeft = out.size();
        char* to = out.data();
        ASSERT_NE(iconv(cd, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1));
        iconv_close(cd);
        gbHeader.assign(out.data(), static_cast<std::size_t>(to - out.data()));
    }
    std::string rows;
    int count = 0;
    while (rows.size() < (1u << 20) + 5000)
        rows += std::to_string(2026'000'000 + count++) + ",1,2,3,4,5,6,7,8,9,1,2,3\n";
    struct Case {
        std::string name, text;
        std::size_t line; // where the error is
    };
    const Case cases[] = {
        {"gb.csv", gbHeader + rows + "1,\xff\xff,2\n" + rows, static_cast<std::size_t>(count) + 2},
        {"cut.csv", kHeader + "\n" + rows + "1,\xe5", static_cast<std::size_t>(count) + 2},
    };
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        WriteFile(path, c.text);
        const ProgramRun one =
            RunProgram({"grade", "--jobs", "1", "--judgements", kJudgements, path});
        EXPECT_EQ(one.status, 2) << c.name;
        EXPECT_TRUE(
            one.err.starts_with("ostrel-cli: " + path + ":" + std::to_string(c.line) + ": "))
            << one.err;
        // Every graded row before the error: the header and `count` rows.
        EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), count + 1) << c.name;
        for (const char* jobs : {"2", "4", "16"}) {
            const ProgramRun many =
                RunProgram({"grade", "--jobs", jobs, "--judgements", kJudgements, path});
            EXPECT_EQ(many.status, one.status) << c.name << jobs;
            EXPECT_TRUE(many.out == one.out) << c.name << ", --jobs " << jobs << ": "
                                             << many.out.size() << " bytes, not " << one.out.size();
            EXPECT_EQ(many.err, one.err) << c.name << jobs;
        }
    }
}

// A semicolon or tab sheet with a line break inside a quoted cell grades on
// every core as on one thread.
TEST(Grade, SemicolonAndTabSheetsOnEveryCore) {
    CTempDir dir;
    for (const char separator : {';', '\t'}) {
        std::string text = kHeader + ",备注\n";
        for (int r = 0; r < 20000; ++r)
            text += std::to_string(2026'000'000 + r) + ",1,2,3,4,5,6,7,8,9,1,2,3," +
                    (r % 7 == 3 ? "\"a;b\tc,\nd\"" : "x") + "\n";
        std::replace(text.begin(), text.end(), ',', separator);
        const std::string path = dir / "sheet.csv";
        WriteFile(path, text);
        const ProgramRun one =
            RunProgram({"grade", "--jobs", "1", "--judgements", kJudgements, path});
        const ProgramRun every = RunProgram({"grade", "--judgements", kJudgements, path});
        EXPECT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(every.status, 0) << every.err;
        EXPECT_TRUE(every.out == one.out) << int(separator);
    }
}

// A grade writing `out` that has read the header and a row of a fifo and
// waits for more, its temporary file made; `writer` keeps the fifo open.
struct BlockedGrade {
    pid_t pid = 0;
    int writer = -1;
};

// ".PID.", as a temporary name holds it; appended piece by piece, as
// "." + std::string trips GCC 12's -Wrestrict at -O3 with a false positive.
std::string PidPart(pid_t pid) {
    std::string part = ".";
    part += std::to_string(pid);
    part += '.';
    return part;
}

BlockedGrade StartBlockedGrade(const CTempDir& dir, const std::string& fifo,
                               const std::string& out) {
    BlockedGrade grade;
    if (access(fifo.c_str(), F_OK) != 0) {
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    std::vector<std::string> args = {
        OSTREL_CLI_PATH, "grade", "--judgements", kJudgements, "--output", out, fifo};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    EXPECT_EQ(posix_spawn(&grade.pid, OSTREL_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    grade.writer = open(fifo.c_str(), O_WRONLY);
    EXPECT_GE(grade.writer, 0);
    const std::string rows = kHeader + "\n1,1,2,3,4,5,6,7,8,9,10,11,12\n";
    EXPECT_EQ(write(grade.writer, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
    // The temporary file, named with the process id, appears once the
    // header has been read.
    bool started = false;
    for (int i = 0; i < 500 && !started; ++i) {
        for (const std::string& name : Entries(dir.Path()))
            started = started || name.find(PidPart(grade.pid)) != std::string::npos;
        if (!started)
            usleep(10000);
    }
    EXPECT_TRUE(started);
    return grade;
}

// Interrupted while writing: the temporary file goes with the process, for
// every signal that ends it and that it can catch.
TEST(Grade, SignalLeavesNoFile) {
    // Some of them dump core by default; none is wanted here.
    const rlimit noCore = {0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    CTempDir dir;
    const std::string fifo = dir / "in.csv";
    for (const int signal :
         {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
          SIGPROF, SIGABRT, SIGXCPU, SIGIO, SIGSYS, SIGRTMIN, SIGRTMAX}) {
        const BlockedGrade grade = StartBlockedGrade(dir, fifo, dir / "out.csv");
        kill(grade.pid, signal);
        int status = 0;
        waitpid(grade.pid, &status, 0);
        close(grade.writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"in.csv"}) << strsignal(signal);
    }
}

// SIGKILL cannot be caught: its file names the process, and the next run
// writing the same name removes it, but never the file of a run still going.
TEST(Grade, LeftoverOfAKilledRunIsRemovedByTheNext) {
    CTempDir dir;
    const std::string fifo = dir / "in.csv";
    const std::string out = dir / "out.csv";
    const BlockedGrade killed = StartBlockedGrade(dir, fifo, out);
    kill(killed.pid, SIGKILL);
    waitpid(killed.pid, nullptr, 0);
    close(killed.writer);
    std::vector<std::string> left = Entries(dir.Path());
    std::erase(left, "in.csv");
    ASSERT_EQ(left.size(), 1u);
    const std::string name = ".out.csv" + PidPart(killed.pid);
    EXPECT_EQ(left[0].substr(0, name.size()), name);
    EXPECT_EQ(left[0].size(), name.size() + 6);

    const BlockedGrade running = StartBlockedGrade(dir, fifo, out);
    EXPECT_EQ(access((dir / left[0]).c_str(), F_OK), -1) << "the killed run's file is still there";
    const ProgramRun next =
        RunProgram({"grade", "--judgements", kJudgements, "--output", out, kShapes});
    EXPECT_EQ(next.status, 2); // the shapes hold bad rows
    std::vector<std::string> now = Entries(dir.Path());
    std::sort(now.begin(), now.end());
    ASSERT_EQ(now.size(), 3u) << "the running grade's file was removed";
    const std::string runningName = ".out.csv" + PidPart(running.pid);
    EXPECT_EQ(now[0].substr(0, runningName.size()), runningName);
    kill(running.pid, SIGTERM);
    waitpid(running.pid, nullptr, 0);
    close(running.writer);
    now = Entries(dir.Path());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, (std::vector<std::string>{"in.csv", "out.csv"}));
}

// The temporary name stays within NAME_MAX: an output name of any length
// that the file system takes can be written.
TEST(Grade, OutputNamesUpToTheLimit) {
    CTempDir dir;
    for (const std::size_t length : {200u, 247u, 250u, 255u}) {
        const std::string out = dir / std::string(length, 'o');
        const ProgramRun run = RunProgram(
            {"grade", "--judgements", kJudgements, "--output", out, OSTREL_EXAMPLES "/class.csv"});
        EXPECT_EQ(run.status, 0) << length << ": " << run.err;
        EXPECT_EQ(Slurp(out).substr(0, 6), "学号") << length;
        // Names of characters of several bytes are cut at a character.
        const std::string wide = dir / [&] {
            std::string name;
            while (name.size() + 3 <= length)
                name += "名";
            return name;
        }();
        EXPECT_EQ(RunProgram({"grade", "--judgements", kJudgements, "--output", wide,
                              OSTREL_EXAMPLES "/class.csv"})
                      .status,
                  0)
            << length;
    }
    EXPECT_EQ(Entries(dir.Path()).size(), 8u);
}

// Problems found before the first row: nothing written, no file made.
TEST(Grade, RefusedBeforeAnythingIsWritten) {
    CTempDir dir;
    std::string header = kHeader;
    header.replace(header.find("考试成绩"), std::string("考试成绩").size(), "考试");
    WriteFile(dir / "missing.csv", header + "\n");
    WriteFile(dir / "twice.csv", kHeader + ",获得证书\n");
    WriteFile(dir / "empty.csv", "");
    WriteFile(dir / "bad.json", "{}");
    WriteFile(dir / "class.xls", "\xd0\xcf\x11\xe0"); // the old binary format's signature
    const std::string inconsistent = dir / "inconsistent.json";
    WriteFile(inconsistent, R"({"format": "ostrel-judgements", "version": 1, )"
                            R"("criteria": [9, 0.2, 9], "education": [1, 1, 1], )"
                            R"("practice": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1], )"
                            R"("appraisal": [1, 1, 1, 1, 1, 1]})");
    const std::string out = dir / "out.csv";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--judgements", kJudgements, dir / "missing.csv"},
         2,
         dir / "missing.csv:1: the best header candidate lacks 考试成绩 (rows 1–1 looked at); "
               "read as UTF-8 (no byte-order mark, valid UTF-8) with comma separators; --column "
               "考试成绩=HEADER reads a measure from another column, --header-row N names the "
               "header"},
        {{"--judgements", kJudgements, dir / "twice.csv"},
         2,
         dir / "twice.csv:1: column 获得证书 appears more than once in the header; read as "
               "UTF-8 (no byte-order mark, valid UTF-8) with comma separators"},
        {{"--judgements", kJudgements, dir / "empty.csv"}, 2, dir / "empty.csv: no header row"},
        {{"--judgements", kJudgements, dir / "none.csv"},
         2,
         dir / "none.csv: cannot open: No such file or directory"},
        {{"--judgements", dir / "bad.json", kShapes},
         2,
         dir / "bad.json: format: missing (it is "
               "\"ostrel-judgements\")"},
        {{"--judgements", inconsistent, kShapes},
         1,
         "grade: " + inconsistent +
             ": the criteria judgements (程序设计能力) are not consistent (AHP_INCONSISTENT); "
             "nothing graded"},
        {{kShapes}, 2, "grade: --judgements is missing"},
        {{"--judgements", kJudgements, "--encoding", "latin1", kShapes},
         2,
         "grade: --encoding: \"latin1\" is not utf-8, gb18030, utf-16le or utf-16be"},
        {{"--judgements", kJudgements, "--bom", "maybe", kShapes},
         2,
         "grade: --bom: \"maybe\" is not yes or no"},
        {{"--judgements", kJudgements, "--column", "作业=平时作业", kShapes},
         2,
         "grade: --column \"作业=平时作业\": \"作业\" is not one of the twelve measure labels"},
        {{"--judgements", kJudgements, dir / "class.xls"},
         2,
         dir / "class.xls: not an Excel 97-2003 workbook (No OLE2 signature)"},
        {{"--jobs", "0", "--judgements", kJudgements, kShapes},
         2,
         "grade: --jobs: \"0\" is not a whole number from 1 to 1024"},
        {{"--jobs", "two", "--judgements", kJudgements, kShapes},
         2,
         "grade: --jobs: \"two\" is not a whole number from 1 to 1024"},
        {{"--judgements", "-"},
         2,
         "grade: the judgements and the class cannot both come from "
         "the standard input (give INPUT or a --judgements file)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"grade", "--output", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.status, c.status) << c.err;
        EXPECT_EQ(run.out, "") << c.err;
        EXPECT_EQ(run.err, "ostrel-cli: " + c.err + "\n");
        EXPECT_EQ(Entries(dir.Path()).size(), 6u) << c.err << ": a file was left behind";
    }
}

// A failed write: status 2, one line, and no file left under any name.
TEST(Grade, FailedWritesLeaveNoFile) {
    CTempDir dir;
    ProgramRun run = RunProgram({"grade", "--judgements", kJudgements, "--output", "/dev/full",
                                 OSTREL_EXAMPLES "/class.csv"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ostrel-cli: /dev/full: cannot write: No space left on device\n");

    // A folder no one may write to: run as nobody when the tests run as
    // root, who writes into a read-only folder all the same, and as the
    // tests' own user otherwise (who owns the folder, so it must not be
    // writable by its owner either). nobody may not read the checkout (a
    // clone in a private folder): its inputs are copied.
    const std::string locked = dir / "locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string judgements = dir / "judgements.json";
    const std::string sheet = dir / "class.csv";
    WriteFile(judgements, Slurp(kJudgements));
    WriteFile(sheet, Slurp(OSTREL_EXAMPLES "/class.csv"));
    ASSERT_EQ(chmod(judgements.c_str(), 0644), 0);
    ASSERT_EQ(chmod(sheet.c_str(), 0644), 0);
    run = RunProgram({"grade", "--judgements", judgements, "--output", locked + "/out.csv", sheet},
                     clitest::AsNobody());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ostrel-cli: " + locked +
                           "/out.csv: cannot create a file beside it: Permission denied\n");
    EXPECT_TRUE(Entries(locked).empty());

    run = RunProgram({"grade", "--judgements", kJudgements, OSTREL_EXAMPLES "/class.csv"},
                     clitest::StdoutTo("/dev/full"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "ostrel-cli: grade: cannot write to standard output: No space left on device\n");
}

// Every subcommand: output that cannot be written is a failure in one line.
TEST(Output, WriteErrorsOnStandardOutputFail) {
    const std::vector<std::vector<std::string>> commands = {
        {"weights", "2", "4", "2"},
        {"weights", "--json", "2", "3", "4"},
        {"score", "--criteria", "1,1,1", "--education", "1,1,1", "--practice", "1,1,1,1,1",
         "--appraisal", "1,1,1,1", "--scores", "1,1,1,1,1,1,1,1,1,1,1,1"},
        {"evaluate", kJudgements},
        {"--help"},
        {"--version"},
    };
    for (const auto& args : commands) {
        ProgramRun run = RunProgram(args, clitest::StdoutTo("/dev/full"));
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.err,
                  "ostrel-cli: cannot write to standard output: No space left on device\n");
        run = RunProgram(args, clitest::StdoutClosed());
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.err, "ostrel-cli: cannot write to standard output: Bad file descriptor\n");
    }
    const ProgramRun closed =
        RunProgram({"grade", "--judgements", kJudgements, OSTREL_EXAMPLES "/class.csv"},
                   clitest::StdoutClosed());
    EXPECT_EQ(closed.status, 2);
    EXPECT_EQ(closed.err,
              "ostrel-cli: grade: cannot write to standard output: Bad file descriptor\n");
}

// The score shortcut gives ParseNumber's double for every text, bit for bit.
TEST(Grade, ScoreCellsReadAsParseNumberReadsThem) {
    const auto same = [](const std::string& text) {
        const std::optional<double> fast = ParseScoreCell(text);
        const std::optional<double> slow = ParseNumber(text);
        if (fast.has_value() != slow.has_value())
            return false;
        return !fast || std::bit_cast<std::uint64_t>(*fast) == std::bit_cast<std::uint64_t>(*slow);
    };
    // Every text of up to five digits with its point anywhere.
    for (int v = 0; v < 100000; ++v) {
        const std::string digits = std::to_string(v);
        for (std::size_t point = 0; point <= digits.size(); ++point) {
            std::string text = digits.substr(0, point);
            text += '.';
            text += digits.substr(point);
            ASSERT_TRUE(same(text)) << text;
        }
        ASSERT_TRUE(same(digits)) << digits;
        ASSERT_TRUE(same("0" + digits)) << digits;
    }
    // Every cell of the shapes read from a table, zeros first included:
    // d, dd, ddd, d.d, dd.d, d.dd.
    for (const char* shape : {"d", "dd", "ddd", "d.d", "dd.d", "d.dd"}) {
        const std::string pattern = shape;
        const auto places = static_cast<int>(std::count(pattern.begin(), pattern.end(), 'd'));
        for (int v = 0; v < static_cast<int>(std::pow(10, places)); ++v) {
            std::string text = pattern;
            int rest = v;
            for (auto c = text.rbegin(); c != text.rend(); ++c)
                if (*c == 'd') {
                    *c = static_cast<char>('0' + rest % 10);
                    rest /= 10;
                }
            ASSERT_TRUE(same(text)) << text;
        }
    }
    // Long ones either side of the shortcut's 15 digits, and what it leaves
    // to ParseNumber.
    for (const char* text :
         {"123456789012345", "1234567890123456", "0.123456789012345", "0.1234567890123456",
          "999999999999999.", "9007199254740993", "1e3", " 5", "5 ", "-0", "+1", "", ".", "1..2",
          "1.2.3", "0x10", "nan", "1,5", "５"})
        EXPECT_TRUE(same(text)) << text;
}

// The remembered grade texts are FormatGrade's, at ties, band edges and
// totals the key does not cover too.
TEST(Grade, GradeTextsAreFormatGrades) {
    CGradeTexts texts;
    std::vector<double> totals = {0.0,          -0.0,
                                  0.125,        0.375,
                                  2.005,        1.995,
                                  1.996,        2.0,
                                  3.9999,       4.0,
                                  5.995,        6.0,
                                  6.005,        999.995,
                                  1000.0,       1000.5,
                                  1e-300,       -1e-300,
                                  -3.0,         1e300,
                                  std::nan(""), std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 200000; ++i)
        totals.push_back(i * 0.00005);
    // Either side of how far below a limit a total still reaches it.
    for (const double limit : {2.0, 4.0, 6.0})
        for (const double below : {0.5e-12, 0.99e-12, 1.01e-12, 2e-12})
            totals.push_back(limit - limit * below);
    for (int i = 0; i < 2; ++i) // the second time from the remembered texts
        for (const double total : totals)
            ASSERT_EQ(texts.Text(total), FormatGrade(total)) << total;
}

TEST(Csv, ReaderEdges) {
    struct Case {
        std::string in;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::size_t> lines;
        std::string problem; // of the last row
    } cases[] = {
        {"", {}, {}, ""},
        {"\xef\xbb\xbf"
         "a,b\n",
         {{"a", "b"}},
         {1},
         ""},
        {"a,b", {{"a", "b"}}, {1}, ""},
        {"a,\n,b\r\n\n", {{"a", ""}, {"", "b"}, {""}}, {1, 2, 3}, ""},
        {"\"x\ny\",\"q\"\"\"\nz\n", {{"x\ny", "q\""}, {"z"}}, {1, 3}, ""},
        {"a\rb\r\nc", {{"a"}, {"b"}, {"c"}}, {1, 2, 3}, ""},
        {"\"ab\"c,d\n", {{"abc", "d"}}, {1}, "text after the closing quote of a quoted field"},
        {"a,\"open\n", {{"a", "open\n"}}, {1}, "a quoted field is not closed"},
        {"a\"b,\"\"\n", {{"a\"b", ""}}, {1}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::size_t> lines;
        std::string problem;
        CCsvReader::ParseAll(c.in, [&](const CsvRow& row) {
            rows.emplace_back(row.fields.begin(), row.fields.end());
            lines.push_back(row.line);
            problem = row.problem;
        });
        EXPECT_EQ(rows, c.rows) << testing::PrintToString(c.in);
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.in);
        EXPECT_EQ(problem, c.problem) << testing::PrintToString(c.in);
    }
    std::string out;
    for (const char* field : {"plain", "a,b", "say \"hi\"", "two\nlines", "cr\r", ""}) {
        AppendCsvField(out, field);
        out += '|';
    }
    EXPECT_EQ(out, "plain|\"a,b\"|\"say \"\"hi\"\"\"|\"two\nlines\"|\"cr\r\"||");
}

} // namespace

namespace {

// The rows of `data` as the reader gives them from a file, or the message
// that refused it.
std::string ReadAllRows(const std::string& dir, const std::string& data) {
    const std::string path = dir + "/sheet.csv";
    WriteFile(path, data);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string rows;
    try {
        CCsvReader reader(fd, "sheet.csv");
        CsvRow row;
        while (reader.Next(row))
            rows +=
                std::to_string(row.line) + ": " + std::to_string(row.fields.size()) + " fields\n";
    } catch (const CInputError& e) {
        rows += e.what();
    }
    ::close(fd);
    return rows;
}

// One row, and so one field, is at most a megabyte: a file with no line end
// is refused there, from a file and from memory alike.
TEST(Csv, RowsPastAMegabyteAreRefused) {
    const CTempDir dir;
    const std::string refused =
        ": the row is longer than 1 MiB (the most a row or a field may hold)";
    const std::string mib(kCsvMaxRowBytes, '0');
    const struct {
        const char* shape;
        std::string data;
        std::string gives;
    } cases[] = {
        {"at the limit", "a\n" + mib + "\nb\n", "1: 1 fields\n2: 1 fields\n3: 1 fields\n"},
        {"one past", "a\n" + mib + "0\nb\n", "1: 1 fields\nsheet.csv:2" + refused},
        {"no line end", "a\n" + mib + mib, "1: 1 fields\nsheet.csv:2" + refused},
        {"header", mib + mib, "sheet.csv:1" + refused},
        {"quoted field", "a\n\"" + mib + "0\"\n", "1: 1 fields\nsheet.csv:2" + refused},
        {"quoted lines", "a\n\"" + std::string(kCsvMaxRowBytes + 1, '\n') + "\"\n",
         "1: 1 fields\nsheet.csv:2" + refused},
        {"commas", "a\n" + std::string(kCsvMaxRowBytes + 1, ','),
         "1: 1 fields\nsheet.csv:2" + refused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAllRows(dir.Path(), c.data), c.gives) << c.shape;
        std::string fromMemory;
        try {
            CCsvReader::ParseAll(c.data, [](const CsvRow&) {});
        } catch (const CInputError& e) {
            fromMemory = e.what();
        }
        if (c.gives.find("longer") == std::string::npos)
            EXPECT_EQ(fromMemory, "") << c.shape;
        else
            EXPECT_EQ(fromMemory, "memory" + c.gives.substr(c.gives.find("csv:") + 3)) << c.shape;
    }

    // grade on endless zeros stops at the megabyte, leaves no file and
    // keeps the old output.
    const std::string out = dir.Path() + "/graded.csv";
    WriteFile(out, "old\n");
    clitest::ProgramOptions options = clitest::StdinFrom("/dev/zero");
    const ProgramRun run =
        RunProgram({"grade", "--judgements", kJudgements, "--output", out, "-"}, options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ostrel-cli: standard input:1" + refused + "\n");
    EXPECT_EQ(Slurp(out), "old\n");
    EXPECT_EQ(Entries(dir.Path()).size(), 2u); // sheet.csv and graded.csv
}

// On worker threads the limit holds as on one: a long row with its line end
// (parsed in a chunk) and a sheet that never ends its row (the chunk stops
// growing) are named at their line in the sheet, and the chunks stay
// bounded.
TEST(Grade, RowsPastAMegabyteOnAnyNumberOfJobs) {
    const CTempDir dir;
    std::string start = kHeader;
    start += '\n';
    for (int r = 0; r < 5; ++r)
        start += "1,1,1,1,1,1,1,1,1,1,1,1,1\n";
    const struct {
        const char* shape;
        std::string tail;
    } cases[] = {
        {"ended", "2" + std::string(kCsvMaxRowBytes + kCsvMaxRowBytes / 2, '0') + "\n1\n"},
        {"never ended", std::string(4 * kCsvMaxRowBytes, ',')},
    };
    for (const auto& c : cases) {
        const std::string sheet = dir / "long.csv";
        std::string text = start;
        text += c.tail;
        WriteFile(sheet, text);
        std::string expected = "ostrel-cli: ";
        expected += sheet;
        expected += ":7: the row is longer than 1 MiB (the most a row or a field may hold)\n";
        for (const char* jobs : {"1", "4"}) {
            const ProgramRun run =
                RunProgram({"grade", "--jobs", jobs, "--judgements", kJudgements, sheet});
            EXPECT_EQ(run.status, 2) << c.shape << jobs;
            EXPECT_EQ(run.err, expected) << c.shape << jobs;
        }
    }
}

// A byte-order mark split across reads (a pipe that delivers its first
// byte alone) is still a byte-order mark.
TEST(Csv, ByteOrderMarkSplitAcrossReads) {
    for (const std::size_t split : {1u, 2u}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::string data = "\xef\xbb\xbf"
                                 "a,b\n1,2\n";
        std::thread writer([&] {
            // The reader's first read returns what is in the pipe then.
            const bool first = ::write(fds[1], data.data(), split) == static_cast<ssize_t>(split);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const bool rest = ::write(fds[1], data.data() + split, data.size() - split) ==
                              static_cast<ssize_t>(data.size() - split);
            EXPECT_TRUE(first && rest);
            ::close(fds[1]);
        });
        CCsvReader reader(fds[0], "pipe");
        std::string seen;
        reader.OnBlockRead([&](std::string_view block) { seen += block; });
        CsvRow row;
        ASSERT_TRUE(reader.Next(row));
        ASSERT_EQ(row.fields.size(), 2u);
        EXPECT_EQ(row.fields[0], "a") << split;
        ASSERT_TRUE(reader.Next(row));
        EXPECT_FALSE(reader.Next(row));
        writer.join();
        ::close(fds[0]);
        EXPECT_EQ(seen, data); // every byte reaches the checksum once
    }
}

// A header is held to what a cell is: "x"y or an unclosed quote is named as
// what it is, not as a missing column.
TEST(Grade, MalformedHeadersAreNamed) {
    const CTempDir dir;
    const struct {
        std::string header;
        std::string err;
    } cases[] = {
        {"\"x\"y," + kHeader, "sheet.csv:1: header field 1: text after the closing quote of a "
                              "quoted field"},
        {kHeader + ",\"open", "sheet.csv:1: header field 14: a quoted field is not closed"},
    };
    for (const auto& c : cases) {
        const std::string sheet = dir.Path() + "/sheet.csv";
        WriteFile(sheet, c.header + "\n");
        const ProgramRun run = RunProgram({"grade", "--judgements", kJudgements, sheet});
        EXPECT_EQ(run.status, 2) << c.header;
        EXPECT_EQ(run.err, "ostrel-cli: " + dir.Path() + "/" + c.err + "\n") << c.header;
    }
}

} // namespace

namespace {

// The example's weights sum to one only within rounding: twelve scores of 6
// total 5.999999999999998, which is 6 and 优秀 for grade and report alike.
TEST(Grade, TotalsShortOfALimitByRoundingReachIt) {
    const CTempDir dir;
    const std::string sheet = dir / "limits.csv";
    std::string rows = "作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,出错几率,纠错能力,"
                       "老师评价,工作评价,获得证书,获得奖励\n";
    for (const char* score : {"2", "4", "6", "1.996", "5.999"}) {
        for (int i = 0; i < 12; ++i)
            rows.append(i ? "," : "").append(score);
        rows += '\n';
    }
    WriteFile(sheet, rows);
    const ProgramRun run = RunProgram({"grade", "--judgements", kJudgements, sheet});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* line :
         {",2,及格（2.00）,", ",4,良好（4.00）,", ",5.999999999999998,优秀（6.00）,",
          ",不及格（2.00）,", ",良好（6.00）,"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;

    const std::string page = dir / "report.html";
    ASSERT_EQ(
        RunProgram({"report", "--judgements", kJudgements, "--scores", sheet, "--output", page})
            .status,
        0);
    // The report's band counts are grade's: 4 and 5.999 in 良好, 6's total in 优秀.
    const std::string html = Slurp(page);
    for (const char* count : {"<title>不及格 1</title>", "<title>及格 1</title>",
                              "<title>良好 2</title>", "<title>优秀 1</title>"})
        EXPECT_NE(html.find(count), std::string::npos) << count;
}

} // namespace
