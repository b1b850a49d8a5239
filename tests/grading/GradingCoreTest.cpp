// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "grading/StudentColumns.h"

#include "engine/Score.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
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
    for (const char* label : kMeasureLabels) {
        text += ',';
        text += label;
    }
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
        // The same in parts, for a front that words it itself.
        EXPECT_EQ(e.Kind(), InputErrorKind::MissingColumn);
        EXPECT_EQ(e.Details().file, "bad.csv");
        EXPECT_EQ(e.Details().line, 1u);
        EXPECT_EQ(e.Details().column, "考试成绩");
    }
}

// Each error keeps its English line as the command line prints it, and says
// the same in its kind and details.
TEST_F(GradingFiles, InputErrorsCarryTheirKindAndDetails) {
    struct Case {
        std::string text; // a judgements file's content, or "" for a missing file
        InputErrorKind kind;
        std::string what;
        std::string key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"", InputErrorKind::CannotOpen, "j.json: cannot open: No such file or directory", "", ""},
        {"{", InputErrorKind::NotJson, "j.json: not valid JSON (at byte 2)", "", ""},
        {"[]", InputErrorKind::NotJudgements, "j.json: not a JSON object", "", ""},
        {R"({"format": "ostrel-judgements", "version": 1, "criteria": [2, 3]})",
         InputErrorKind::WrongValueCount,
         "j.json: criteria: 2 values, it takes 3 (the upper triangle, row by row)", "criteria", ""},
        {R"({"format": "ostrel-judgements", "version": 1, "practice": [1, 1, 1, "x", 1, 1, 1, 1, 1, 1]})",
         InputErrorKind::BadJudgement, R"(j.json: practice[3]: \"x\" is not a number)", "practice",
         R"(\"x\")"},
        {R"({"format": "ostrel-judgements", "version": 1, "education": [1, 0, 1]})",
         InputErrorKind::BadJudgement, "j.json: education[1]: 0 is outside 0.001..1000",
         "education", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = m_dir / "j.json";
        fs::remove(file);
        if (!c.text.empty())
            std::ofstream(file, std::ios::binary) << c.text;
        const fs::path cwd = fs::current_path();
        fs::current_path(m_dir);
        try {
            ReadJudgementsFile("j.json", 0);
            ADD_FAILURE() << "no error";
        } catch (const CInputError& e) {
            EXPECT_EQ(std::string(e.what()), c.what);
            EXPECT_EQ(e.Kind(), c.kind);
            EXPECT_EQ(e.Details().file, "j.json");
            EXPECT_EQ(e.Details().key, c.key);
            EXPECT_EQ(e.Details().value, c.value);
        }
        fs::current_path(cwd);
    }
}

// A bad row's problems in parts, one for each English line, in column order.
TEST(RowProblems, EachLineHasItsParts) {
    const Evaluation evaluation = Evaluate(Example());
    std::string sheet = "学号";
    for (const char* label : kMeasureLabels)
        sheet += std::string(",") + label;
    sheet += "\n1,,abc,1001,1,1,1,1,1,1,1,1,1\n2,1\n3,\"1\"x,1,1,1,1,1,1,1,1,1,1,1\n";
    std::vector<std::vector<RowProblem>> details;
    std::vector<std::vector<std::string>> lines;
    std::optional<CClassGrader> grader;
    CCsvReader::ParseAll(sheet, [&](const CsvRow& row) {
        if (!grader) {
            grader.emplace(evaluation.model, row, "s.csv");
            return;
        }
        RowGrade grade;
        grader->Grade(row, grade);
        details.push_back(grade.details);
        lines.push_back(grade.problems);
    });
    ASSERT_EQ(details.size(), 3u);
    for (std::size_t r = 0; r < details.size(); ++r)
        EXPECT_EQ(details[r].size(), lines[r].size());
    ASSERT_EQ(details[0].size(), 3u);
    EXPECT_EQ(details[0][0].kind, RowProblemKind::Empty);
    EXPECT_EQ(details[0][0].column, "作业成绩");
    EXPECT_EQ(details[0][1].kind, RowProblemKind::NotANumber);
    EXPECT_EQ(details[0][1].value, "abc");
    EXPECT_EQ(details[0][2].kind, RowProblemKind::OutOfRange);
    EXPECT_EQ(details[0][2].value, "1001");
    ASSERT_EQ(details[1].size(), 1u);
    EXPECT_EQ(details[1][0].kind, RowProblemKind::FieldCount);
    EXPECT_EQ(details[1][0].fields, 2u);
    ASSERT_GE(details[2].size(), 1u);
    EXPECT_EQ(details[2][0].kind, RowProblemKind::Malformed);
    EXPECT_EQ(details[2][0].csvProblem, CsvProblem::TextAfterClosingQuote);
    EXPECT_EQ(details[2][0].column, "作业成绩");
}

// The student columns: at most one identifier and one name, by the first
// label of the one list the header has, blanks and Latin case aside.
TEST(StudentColumns, OneIdentifierAndOneNameByTheList) {
    struct Case {
        std::vector<std::string> header;
        std::vector<std::size_t> found;
    };
    const std::vector<Case> cases = {
        {{"学号", "姓名", "作业成绩"}, {0, 1}},
        {{"作业成绩", "姓名", "学号"}, {2, 1}},
        {{"Name", "SIS User ID", "ID"}, {2, 0}}, // ID comes before SIS User ID in the list
        {{" student id ", "STUDENT"}, {0, 1}},
        {{"工号"}, {0}},
        {{"Username", "备注"}, {0}},
        {{"班级", "作业成绩"}, {}},
        {{"学号码", "Names"}, {}},
    };
    for (const Case& c : cases) {
        const StudentColumns found = FindStudentColumns(c.header);
        std::vector<std::size_t> columns; // the ID column, then the name column
        for (const std::optional<std::size_t> column : {found.id, found.name})
            if (column)
                columns.push_back(*column);
        EXPECT_EQ(columns, c.found) << testing::PrintToString(c.header);
    }
}

// The report's histogram and the window's count the same bins.
TEST(TotalsHistogram, RoundWidthsAndTheLargestOnTheLastEdge) {
    const TotalsHistogram small = HistogramOfTotals({0.1, 2, 7.9}, 7.9);
    EXPECT_EQ(small.width, 0.25);
    EXPECT_EQ(small.counts.size(), 32u);
    EXPECT_EQ(small.counts[0], 1u);
    EXPECT_EQ(small.counts[8], 1u);
    EXPECT_EQ(small.counts[31], 1u);
    const TotalsHistogram edge = HistogramOfTotals({0, 10}, 10);
    EXPECT_EQ(edge.width, 0.25);
    EXPECT_EQ(edge.counts.size(), 41u); // 10 itself needs a bin past 40 x 0.25
    EXPECT_EQ(edge.counts.back(), 1u);
    // A total short of a limit by rounding is counted where its band is:
    // 5.999999999999998 in the bin from 6, 1.996 below 2.
    const TotalsHistogram rounding = HistogramOfTotals({5.999999999999998, 1.996, 10 - 1e-14}, 10);
    EXPECT_EQ(rounding.counts[24], 1u);
    EXPECT_EQ(rounding.counts[7], 1u);
    EXPECT_EQ(rounding.counts.size(), 41u);
    EXPECT_EQ(rounding.counts[40], 1u);
    EXPECT_EQ(GradeBandOf(5.999999999999998), 3u);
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
