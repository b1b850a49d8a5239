// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What both fronts call to grade a class: the judgements source (a file, a
// team, the pages) and the class run with its sink, figures and report.
#include "grading/ClassRun.h"
#include "grading/InputError.h"
#include "grading/JudgementsSource.h"
#include "grading/Sha256.h"

#include "engine/Hierarchy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kExample = std::string(OSTREL_EXAMPLES) + "/judgements.json";
const std::string kDecimals = std::string(OSTREL_CLI_DATA) + "/judgements-decimals.json";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Checksum(const std::string& text) {
    CSha256 sha;
    sha.Add(text);
    return sha.Hex();
}

class FrontFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("ostrel-front-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    fs::path m_dir;
};

std::string Header() {
    std::string text = "学号,姓名";
    for (const char* label : kMeasureLabels) {
        text += ',';
        text += label;
    }
    return text + "\n";
}

} // namespace

TEST(JudgementsSource, ATeamIsReadEvaluatedAndNamedInOneCall) {
    JudgementsRequest request;
    request.files = {kExample, kDecimals, kExample};
    request.teamWeights = {1, 2, 1};
    const JudgementsSource source = ReadJudgementsSource(request);
    ASSERT_TRUE(source.IsTeam());
    ASSERT_EQ(source.members.size(), 3u);
    ASSERT_EQ(source.sources.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(source.sources[i].what, "判断文件");
        EXPECT_EQ(source.sources[i].name, request.files[i]);
        EXPECT_EQ(source.sources[i].sha256, Checksum(ReadFile(request.files[i])));
    }
    // What the class is graded with is the group's, named as the first
    // member is.
    EXPECT_EQ(source.judgements.upper, source.team->combined.upper);
    EXPECT_EQ(source.judgements.name, source.members.front().name);
    EXPECT_EQ(source.team->weights, (std::vector<double>{0.25, 0.5, 0.25}));
    for (std::size_t n = 0; n < kNodes.size(); ++n)
        EXPECT_EQ(NodeWeights(source.evaluation.nodes[n]),
                  NodeWeights(source.team->group.nodes[n]));

    const ReportInput report = ReportInputOf(source, "ostrel-cli 1.0");
    EXPECT_EQ(report.team, &*source.team);
    EXPECT_EQ(report.teamFiles, request.files);
    EXPECT_EQ(report.sources.size(), 3u);
    EXPECT_FALSE(report.classGiven);
}

TEST(JudgementsSource, OneFileIsNoTeamAndThePagesHaveNoChecksum) {
    JudgementsRequest request;
    request.files = {kExample};
    const JudgementsSource file = ReadJudgementsSource(request);
    EXPECT_FALSE(file.IsTeam());
    EXPECT_EQ(file.judgements.upper, ReadJudgementsFile(kExample, -1).upper);
    EXPECT_TRUE(file.evaluation.AllConsistent());
    EXPECT_EQ(ReportInputOf(file, "p").team, nullptr);

    // The pages' model gives back the judgements it was assembled from.
    const JudgementsSource pages = JudgementsSourceOfPages(file.evaluation.model);
    EXPECT_EQ(pages.judgements.upper, file.judgements.upper);
    ASSERT_EQ(pages.sources.size(), 1u);
    EXPECT_EQ(pages.sources[0].name, "页面输入");
    EXPECT_TRUE(pages.sources[0].sha256.empty());
}

// Each refusal as the command line words it; a file that does not read is
// reported before a team's weights are weighed.
TEST(JudgementsSource, Refusals) {
    const struct {
        std::vector<std::string> files;
        std::vector<double> weights;
        std::string message;
    } cases[] = {
        {{kExample, kDecimals}, {1, 2, 3}, "report: --weights: 3 weights for 2 judgements files"},
        {{kExample, "-", "-"},
         {},
         "report: the standard input ('-') can hold only one of the "
         "judgements files"},
        {{kExample, "/nonexistent/j.json"},
         {1},
         "/nonexistent/j.json: cannot open: No such file "
         "or directory"},
    };
    for (const auto& c : cases) {
        JudgementsRequest request;
        request.files = c.files;
        request.teamWeights = c.weights;
        request.command = "report";
        try {
            ReadJudgementsSource(request);
            ADD_FAILURE() << c.message;
        } catch (const CInputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// One run: the sink sees every row, a bad one with the lines grade prints;
// the figures, the checksum and the report's class part come from the same
// pass.
TEST_F(FrontFiles, AClassRunFeedsTheSinkTheFiguresAndTheReport) {
    std::string text = Header();
    text += "1,甲,1,2,3,4,5,6,7,8,9,10,11,12\n";
    text += "2,乙,1,2,abc,4,5,6,7,8,9,10,11,12\n";
    text += "3,丙,5,5,5,5,5,5,5,5,5,5,5,5\n";
    const std::string path = Write("class.csv", text);
    JudgementsRequest request;
    request.files = {kExample};
    const JudgementsSource source = ReadJudgementsSource(request);

    ClassRunOptions options;
    options.path = path;
    options.report = true;
    options.checksum = true;
    CClassRun run(options, source.evaluation.model);
    std::vector<std::string> lines;
    std::size_t rows = 0;
    EXPECT_TRUE(run.Run([&](const CsvRow&, const RowGrade& grade, std::string_view problems) {
        ++rows;
        EXPECT_EQ(grade.Bad(), !problems.empty());
        if (!problems.empty())
            lines.emplace_back(problems);
    }));
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(lines, std::vector<std::string>{path + ":3: column 教育学历: \"abc\" is not a plain "
                                                     "decimal number\n"});
    EXPECT_EQ(run.Stats().graded, 2u);
    EXPECT_EQ(run.Stats().bad, 1u);
    EXPECT_EQ(run.Stability().students, 2u);
    EXPECT_EQ(run.Sha256(), Checksum(text));

    ReportInput report = ReportInputOf(source, "ostrel-cli 1.0");
    run.AddToReport(report);
    EXPECT_TRUE(report.classGiven);
    ASSERT_EQ(report.sources.size(), 2u);
    EXPECT_EQ(report.sources[1].what, "成绩表");
    EXPECT_EQ(report.sources[1].sha256, Checksum(text));
    EXPECT_EQ(report.stats, &run.Stats());
    EXPECT_EQ(report.stability, &run.Stability());

    // Without stability the report has no such section to show.
    options.stability = false;
    CClassRun plain(options, source.evaluation.model);
    EXPECT_TRUE(plain.Run([](const CsvRow&, const RowGrade&, std::string_view) {}));
    EXPECT_EQ(plain.Stats().graded, 2u);
    EXPECT_EQ(plain.Stability().students, 0u);
    ReportInput without = ReportInputOf(source, "p");
    plain.AddToReport(without);
    EXPECT_EQ(without.stability, nullptr);
}

TEST_F(FrontFiles, AClassRunStopsBetweenRowsAndOnlyThenRunsParallel) {
    std::string text = Header();
    for (int r = 0; r < 1000; ++r)
        text += std::to_string(r) + ",x,1,2,3,4,5,6,7,8,9,10,11,12\n";
    const std::string path = Write("class.csv", text);
    JudgementsRequest request;
    request.files = {kExample};
    const JudgementsSource source = ReadJudgementsSource(request);

    std::atomic<bool> stop{false};
    ClassRunOptions options;
    options.path = path;
    options.report = true;
    options.control.stop = &stop;
    CClassRun run(options, source.evaluation.model);
    EXPECT_TRUE(run.CanRunParallel(4)); // the report's figures are gathered on the workers too
    std::size_t rows = 0;
    EXPECT_FALSE(run.Run([&](const CsvRow&, const RowGrade&, std::string_view) {
        if (++rows == 10)
            stop = true;
    }));
    EXPECT_EQ(rows, 10u);

    ClassRunOptions fast;
    fast.path = path;
    CClassRun parallel(fast, source.evaluation.model);
    EXPECT_FALSE(parallel.CanRunParallel(1));
    ASSERT_TRUE(parallel.CanRunParallel(4));
    std::size_t graded = 0;
    EXPECT_TRUE(parallel.RunParallel(
        4,
        [](const CsvRow&, const RowGrade& grade, PassChunk& chunk) {
            chunk.numbers.push_back(grade.total);
        },
        [&](PassChunk& chunk) { graded += chunk.numbers.size(); }));
    EXPECT_EQ(graded, 1000u);
}
