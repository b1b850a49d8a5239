// The grading core as the windows use it: the judgements writer against its
// reader, one pass over a sheet with progress and a stop, the statistics of
// that pass, the temporary file a signal handler removes.
#include "grading/ClassStats.h"
#include "grading/Evaluation.h"
#include "grading/GradedSheet.h"
#include "grading/Grader.h"
#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/Judgements.h"
#include "grading/Output.h"

#include "engine/Score.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

Judgements Example() {
    return ReadJudgementsFile(std::string(OSTREL_EXAMPLES) + "/judgements.json", 0);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sheet of `rows` students with the twelve measures and an id column.
std::string Sheet(int rows) {
    std::string text = "学号";
    for (const char* label : kMeasureLabels)
        text += std::string(",") + label;
    text += "\n";
    for (int r = 0; r < rows; ++r) {
        text += std::to_string(1000 + r);
        for (int m = 0; m < kMeasureCount; ++m) {
            text += ',';
            text += std::to_string((r + m) % 10);
        }
        text += "\n";
    }
    return text;
}

class GradingFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("ostrel-grading-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST(JudgementsWriter, TheExampleFileIsWhatItWrites) {
    // The writer's layout is the example's, byte for byte.
    EXPECT_EQ(JudgementsText(Example()), ReadFile(fs::path(OSTREL_EXAMPLES) / "judgements.json"));
}

TEST(JudgementsWriter, EveryValueReadsBackAsTheSameDouble) {
    Judgements j = Example();
    j.upper[0] = {0.333333333333333, 0.001, 1000};
    j.upper[1] = {1.0 / 3, std::nextafter(2.0, 3.0), 0.1 + 0.2};
    j.upper[3][5] = 5e-3;
    const Judgements back = ParseJudgements(JudgementsText(j), "written");
    for (std::size_t node = 0; node < j.upper.size(); ++node) {
        ASSERT_EQ(back.upper[node].size(), j.upper[node].size());
        for (std::size_t i = 0; i < j.upper[node].size(); ++i)
            EXPECT_EQ(back.upper[node][i], j.upper[node][i]) << kNodeKeys[node] << "[" << i << "]";
    }
    // And the weights are the same bits as from the values themselves.
    const Evaluation a = Evaluate(j), b = Evaluate(back);
    for (std::size_t node = 0; node < a.nodes.size(); ++node)
        EXPECT_EQ(a.nodes[node].weights, b.nodes[node].weights);
}

TEST(JudgementsWriter, NamesReadBackAndControlsAreEscaped) {
    const struct {
        std::string name;
        std::string written; // the name's text in the file; empty: no key
    } cases[] = {
        {"2026 秋", "\"2026 秋\""},
        {"a \"quoted\" \\ path", R"("a \"quoted\" \\ path")"},
        {"line\nbreak\ttab", R"("line\u000abreak\u0009tab")"},
        {"abc\u202Eexe", R"("abc\u202eexe")"},
        {"del\x7F c1\u0085", R"("del\u007f c1\u0085")"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Judgements j = Example();
        j.name = c.name;
        const std::string text = JudgementsText(j);
        if (c.written.empty())
            EXPECT_EQ(text.find("\"name\""), std::string::npos);
        else
            EXPECT_NE(text.find("\"name\": " + c.written + ",\n"), std::string::npos) << text;
        EXPECT_EQ(ParseJudgements(text, "written").name, c.name);
    }
}

TEST(GradeBands, OneTableForTheWordsAndTheLimits) {
    const struct {
        double total;
        std::size_t band;
    } cases[] = {{0, 0},         {1.996, 0}, {std::nextafter(2.0, 0.0), 1},
                 {2 - 3e-12, 0}, {2, 1},     {3.99, 1},
                 {4, 2},         {5.5, 2},   {6, 3},
                 {1000, 3},      {NAN, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GradeBandOf(c.total), c.band) << c.total;
        EXPECT_EQ(FormatGrade(c.total).rfind(kGradeBands[c.band].word, 0), 0u) << c.total;
    }
}

TEST_F(GradingFiles, OnePassReportsProgressAndStopsBetweenRows) {
    const fs::path sheet = m_dir / "class.csv";
    std::ofstream(sheet, std::ios::binary) << Sheet(100000);
    const auto size = static_cast<std::uint64_t>(fs::file_size(sheet));
    ASSERT_GT(size, 2 * kIoBlockSize); // read in more than two blocks
    const Evaluation evaluation = Evaluate(Example());

    {
        CInputFd input(sheet.string(), 0);
        CClassPass pass(input.Fd(), "class.csv", evaluation.model);
        std::vector<std::uint64_t> progress;
        ClassStats stats;
        CClassPass::Control control;
        control.progress = [&](std::uint64_t bytes) { progress.push_back(bytes); };
        EXPECT_TRUE(
            pass.Run([&](const CsvRow&, const RowGrade& grade) { stats.Add(grade); }, control));
        EXPECT_EQ(stats.graded, 100000u);
        ASSERT_GE(progress.size(), 3u); // more than one block, and the end
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), size);
        std::size_t inBands = 0;
        for (const std::size_t count : stats.bands)
            inBands += count;
        EXPECT_EQ(inBands, stats.graded);
    }
    {
        CInputFd input(sheet.string(), 0);
        CClassPass pass(input.Fd(), "class.csv", evaluation.model);
        std::atomic<bool> stop{false};
        CClassPass::Control control;
        control.stop = &stop;
        std::size_t rows = 0;
        EXPECT_FALSE(pass.Run(
            [&](const CsvRow&, const RowGrade&) {
                if (++rows == 100)
                    stop = true;
            },
            control));
        EXPECT_EQ(rows, 100u);
    }
}

TEST_F(GradingFiles, ASheetWithoutItsColumnsIsAnInputError) {
    const fs::path sheet = m_dir / "bad.csv";
    std::ofstream(sheet, std::ios::binary) << "学号,作业成绩\n1,2\n";
    const Evaluation evaluation = Evaluate(Example());
    CInputFd input(sheet.string(), 0);
    try {
        CClassPass pass(input.Fd(), "bad.csv", evaluation.model);
        FAIL() << "no error";
    } catch (const CInputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "bad.csv:1: the header has no column 考试成绩 (it needs all twelve measure "
                  "labels); read as UTF-8 (no byte-order mark, valid UTF-8) with comma "
                  "separators; --column 考试成绩=HEADER reads it from another column");
    }
}

TEST_F(GradingFiles, PendingOutputsAreRemovedForASignalHandler) {
    const fs::path target = m_dir / "graded.csv";
    std::ofstream(target) << "old\n";
    COutputFile a(target.string());
    COutputFile b((m_dir / "report.html").string());
    ASSERT_EQ(WriteAll(a.Fd(), "new\n"), 0);
    auto temporaries = [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(m_dir))
            count += entry.path().filename().string().starts_with(".");
        return count;
    };
    EXPECT_EQ(temporaries(), 2u);
    RemovePendingOutputs();
    EXPECT_EQ(temporaries(), 0u);
    EXPECT_EQ(ReadFile(target), "old\n"); // the name keeps what it held
    a.Abandon();
    b.Abandon();
}

} // namespace
