// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Score sheets as schools keep them: title rows above the header, the
// header found or named, Chinese markers of a student left ungraded.
#include "CliTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using clitest::CTempDir;
using clitest::ProgramRun;
using clitest::RunProgram;
using clitest::Slurp;
using clitest::WriteFile;

namespace {

const std::string kJudgements = OSTREL_EXAMPLES "/judgements.json";
const std::string kClass = OSTREL_EXAMPLES "/class.csv";

ProgramRun Grade(std::vector<std::string> args) {
    args.insert(args.begin(), {"grade", "--judgements", kJudgements});
    return RunProgram(args);
}

std::string Replace(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from)
            c = to;
    return text;
}

// Title rows above the header give the same totals as the bare sheet, are
// copied through with the added columns empty, and keep every line number.
TEST(Sheets, TitleRowsAreCopiedAndTheRowsGradedAsTheBareSheet) {
    CTempDir dir;
    const std::string bare = Slurp(kClass);
    const std::string bareOut = Grade({kClass}).out;
    ASSERT_FALSE(bareOut.empty());
    // A title, a course line of two cells, an empty line.
    const std::string titles = "XX大学 课程成绩登记表\n课程名称：程序设计,任课教师：张老师\n\n";
    WriteFile(dir / "titles.csv", titles + bare);
    // The header has 15 fields: each title row is padded to them, then the
    // three added columns stay empty.
    const std::string copied = "XX大学 课程成绩登记表" + std::string(15, ',') + ",,\n" +
                               "课程名称：程序设计,任课教师：张老师" + std::string(14, ',') +
                               ",,\n" + std::string(15, ',') + ",,\n";
    for (const std::string jobs : {"1", "3"}) {
        const ProgramRun run = Grade({"--jobs", jobs, dir / "titles.csv"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, copied + bareOut) << "--jobs " << jobs;
    }
    // Semicolons: the separator is the one that splits a row of the first
    // lines into the labels, not the title's.
    WriteFile(dir / "semi.csv", titles + Replace(bare, ',', ';'));
    ProgramRun run = Grade({dir / "semi.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(run.out.find("学号")), bareOut);

    // A bad row is named on its own line of the file.
    WriteFile(dir / "bad.csv", titles + bare.substr(0, bare.find('\n') + 1) +
                                   "1,王芳,一班,x,1,6,1.7,2.9,1,4,7,1,5,5,2\n");
    run = Grade({dir / "bad.csv"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, dir / "bad.csv:5: column 作业成绩: \"x\" is not a plain decimal number\n");

    // --header-row names the header outright; a row above it that holds
    // the labels too is then a title row.
    const std::string header = bare.substr(0, bare.find('\n') + 1);
    WriteFile(dir / "twice.csv", header + "重复的表头\n" + bare);
    run = Grade({"--header-row", "3", dir / "twice.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, header.substr(0, header.size() - 1) + ",,,\n" + "重复的表头" +
                           std::string(15, ',') + ",,\n" + bareOut);
}

TEST(Sheets, HeaderRefusals) {
    CTempDir dir;
    const std::string bare = Slurp(kClass);
    std::string header = bare.substr(0, bare.find('\n'));
    // Row 2 lacks two labels, row 3 three: row 2 came closest.
    std::string lacksTwo = header;
    lacksTwo.replace(lacksTwo.find("出错几率"), std::string("出错几率").size(), "出错率");
    lacksTwo.replace(lacksTwo.find("纠错能力"), std::string("纠错能力").size(), "纠错");
    std::string lacksThree = lacksTwo;
    lacksThree.replace(lacksThree.find("作业成绩"), std::string("作业成绩").size(), "作业");
    WriteFile(dir / "close.csv", "登记表\n" + lacksTwo + "\n" + lacksThree + "\n1,2,3\n");
    // 60 title rows push the header past the search.
    std::string far;
    for (int i = 0; i < 60; ++i)
        far += "标题\n";
    WriteFile(dir / "far.csv", far + bare);
    WriteFile(dir / "short.csv", "标题\n" + header + "\n");
    WriteFile(dir / "nothing.csv", "a,b\n1,2\n");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{dir / "close.csv"},
         dir / "close.csv:2: the best header candidate lacks 出错几率, 纠错能力 (rows 1–4 looked "
               "at); read as UTF-8 (no byte-order mark, valid UTF-8) with comma separators; "
               "--column 出错几率=HEADER reads a measure from another column, --header-row N "
               "names the header"},
        {{dir / "far.csv"},
         dir / "far.csv:1: no row names any measure label (rows 1–50 looked "
               "at); read as UTF-8 (no byte-order mark, valid UTF-8) with "
               "comma separators; --column 作业成绩=HEADER reads a measure "
               "from another column, --header-row N names the header"},
        {{"--header-row", "1", dir / "short.csv"},
         dir / "short.csv:1: the header has no column 作业成绩 (it needs all twelve measure "
               "labels); read as UTF-8 (no byte-order mark, valid UTF-8) with comma separators; "
               "--column 作业成绩=HEADER reads it from another column"},
        {{"--header-row", "9", dir / "short.csv"},
         dir / "short.csv: --header-row 9: the sheet ends on row 2"},
        {{"--header-row", "0", dir / "short.csv"},
         "grade: --header-row: \"0\" is not a row number from 1 to 1048576"},
        {{"--header-row", "2x", dir / "short.csv"},
         "grade: --header-row: \"2x\" is not a row number from 1 to 1048576"},
        {{dir / "nothing.csv"},
         dir / "nothing.csv:1: no row names any measure label (rows 1–2 "
               "looked at); read as UTF-8 (no byte-order mark, valid "
               "UTF-8) with comma separators; --column 作业成绩=HEADER "
               "reads a measure from another column, --header-row N "
               "names the header"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Grade(c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "ostrel-cli: " + c.err + "\n");
    }
    // --header-row reaches past the search, and --column maps a label of
    // the candidate the search then accepts.
    ProgramRun run = Grade({"--header-row", "61", dir / "far.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    run = Grade({dir / "close.csv", "--column", "出错几率=出错率", "--column", "纠错能力=纠错"});
    EXPECT_EQ(run.status, 2);
    // Row 2 is the header; row 3 a (bad) student.
    EXPECT_EQ(run.err.rfind(dir / "close.csv:3: column 作业成绩: \"作业\" is not a plain", 0), 0u)
        << run.err;
}

// The words Chinese registers put in a score cell of a student who sat no
// exam leave the student ungraded as EX does, with blanks and full-width
// forms; anything near them is still an error.
TEST(Sheets, ChineseMarkersLeaveTheStudentUngraded) {
    CTempDir dir;
    const std::string bare = Slurp(kClass);
    const std::string header = bare.substr(0, bare.find('\n') + 1);
    const std::string rest = ",1,6,1.7,2.9,1,4,7,1,5,5,2\n";
    const struct {
        std::string cell;
        std::string error; // empty: ungraded, with the reason as the cell says
    } cases[] = {
        {"缺考", "column 作业成绩: excused (\"\"缺考\"\")"},
        {"缓考", "column 作业成绩: excused (\"\"缓考\"\")"},
        {" 免修 ", "column 作业成绩: excused (\"\"免修\"\")"},
        {"\u3000免考\u3000", "column 作业成绩: excused (\"\"免考\"\")"},
        {"ＥＸ", "column 作业成绩: excused (\"\"ＥＸ\"\")"},
        {"ｅｘ", "column 作业成绩: excused (\"\"ｅｘ\"\")"},
        {"Ｎ／Ａ", "column 作业成绩: no score (\"\"Ｎ／Ａ\"\")"},
        {"－", "column 作业成绩: no score (\"\"－\"\")"},
        {"缺 考", ""},
        {"缺考缺考", ""},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "m.csv", header + "1,王芳,一班," + c.cell + rest);
        const ProgramRun run = Grade({dir / "m.csv"});
        const std::string row = "1,王芳,一班," + c.cell + rest.substr(0, rest.size() - 1);
        if (c.error.empty()) {
            EXPECT_EQ(run.status, 2) << c.cell;
            EXPECT_NE(run.err.find("is not a plain decimal number"), std::string::npos) << c.cell;
            continue;
        }
        EXPECT_EQ(run.status, 0) << c.cell << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.substr(header.size() + 18), row + ",,未评分,\"" + c.error + "\"\n")
            << c.cell;
    }
}

// A row of twelve scores, each `score`, with its ID.
std::string Row(const std::string& id, const std::string& score, const std::string& first = {}) {
    std::string row = id + ",学生," + (first.empty() ? score : first);
    for (int m = 1; m < 12; ++m)
        row += "," + score;
    return row + "\n";
}

const std::string kHeaderLine = "学号,姓名,作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,"
                                "出错几率,纠错能力,老师评价,工作评价,获得证书,获得奖励\n";

// 百分制: the five levels, full marks for all and for one measure, a score
// above its full marks; and the four bands said to be the wrong scale for a
// class kept out of 100.
TEST(Sheets, PercentSchemeAndFullMarks) {
    CTempDir dir;
    WriteFile(dir / "pct.csv", kHeaderLine + Row("1", "85.2") + Row("2", "60") + Row("3", "59.99") +
                                   Row("4", "90") + Row("5", "70"));
    ProgramRun run = Grade({dir / "pct.csv", "--scheme", "percent"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* text :
         {"良好（85.20）", "及格（60.00）", "不及格（59.99）", "优秀（90.00）", "中等（70.00）"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;

    // Graded on the four bands, every student is 优秀, and that is said
    // after the run, the exit status unchanged; report and stability say it
    // too.
    const std::string warning = "warning: 5 of 5 totals exceed 10 (mean 73.0); if the sheet holds "
                                "百分制 scores, --scheme percent grades them on 60/70/80/90\n";
    run = Grade({dir / "pct.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, warning);
    run = Grade({"--jobs", "2", dir / "pct.csv"});
    EXPECT_EQ(run.err, warning);
    run = RunProgram({"stability", "--judgements", kJudgements, dir / "pct.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, warning);
    run = RunProgram({"report", "--judgements", kJudgements, "--scores", dir / "pct.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, warning);
    EXPECT_NE(run.out.find("<p class=\"warning\">注意："), std::string::npos);
    EXPECT_NE(run.out.find("<th>等级</th><td>四档（2/4/6）</td>"), std::string::npos);
    // A class on its scale hears nothing.
    EXPECT_EQ(Grade({kClass}).err, "");

    // Out of 20 for every measure, and a measure of its own out of 50.
    WriteFile(dir / "of20.csv",
              kHeaderLine + Row("1", "17.04") + Row("2", "10", "25") + Row("3", "20", "50.5"));
    run = Grade({dir / "of20.csv", "--scheme", "percent", "--full-marks", "20"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("1,学生,17.04"), std::string::npos) << "scores are written as read";
    EXPECT_NE(run.out.find(",良好（85.20）,"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, dir / "of20.csv:3: column 作业成绩: 25 is above its full marks 20\n" +
                           dir / "of20.csv:4: column 作业成绩: 50.5 is above its full marks 20\n");
    run = Grade({dir / "of20.csv", "--scheme", "percent", "--full-marks", "作业成绩=50",
                 "--full-marks", "20"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(",学生,25,10,10,10,10,10,10,10,10,10,10,10,"), std::string::npos);
    EXPECT_NE(run.out.find("不及格（50.00）"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, dir / "of20.csv:4: column 作业成绩: 50.5 is above its full marks 50\n");
    run = RunProgram({"report", "--judgements", kJudgements, "--scores", dir / "of20.csv",
                      "--scheme", "percent", "--full-marks", "20"});
    EXPECT_NE(run.out.find("<th>满分</th><td>每项 20</td>"), std::string::npos);

    const struct {
        std::vector<std::string> args;
        std::string err;
    } refusals[] = {
        {{"--full-marks", "20"},
         "grade: --full-marks needs --scheme percent: the four bands grade the scores as they "
         "are and have no full mark"},
        {{"--scheme", "percent", "--full-marks", "0"},
         "grade: --full-marks: \"0\" is not a number above 0 and at most 1000 (or LABEL=N)"},
        {{"--scheme", "percent", "--full-marks", "作业=20"},
         "grade: --full-marks: \"作业\" is not one of the twelve measure labels"},
        {{"--scheme", "百分制"}, "grade: --scheme: \"百分制\" is not four-band or percent"},
    };
    for (const auto& c : refusals) {
        std::vector<std::string> args = {dir / "of20.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run = Grade(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "ostrel-cli: " + c.err + "\n");
    }
}

// --language zh: the added headers and every row error in Chinese, on one
// thread and on several alike; en is the default's bytes. report's page is
// Chinese whatever the option, its rows with errors included.
TEST(Sheets, ChineseOutputs) {
    const std::string shapes = OSTREL_CLI_DATA "/class-shapes.csv";
    const ProgramRun en = Grade({shapes});
    EXPECT_EQ(Grade({shapes, "--language", "en"}).out, en.out);
    for (const std::string jobs : {"1", "3"}) {
        const ProgramRun zh = Grade({shapes, "--language", "zh", "--jobs", jobs});
        EXPECT_EQ(zh.status, 2);
        // The sheet's line ends are CR LF, and so are the graded sheet's.
        const std::string firstLine = zh.out.substr(0, zh.out.find('\n'));
        EXPECT_TRUE(firstLine.ends_with(",备注,总分,等级,错误\r")) << firstLine;
        EXPECT_NE(zh.out.find(",,,作业成绩：成绩为空\r\n"), std::string::npos) << zh.out;
        EXPECT_NE(zh.out.find(",,,这一行有 5 个字段，与标题行不同\r\n"), std::string::npos);
        EXPECT_EQ(zh.err.substr(0, zh.err.find('\n', zh.err.find('\n') + 1) + 1),
                  shapes + ":6: 作业成绩：成绩为空\n" + shapes + ":7: 考试成绩：“abc”不是数字\n")
            << "--jobs " << jobs;
        // The rows themselves are the English run's.
        EXPECT_EQ(zh.out.substr(firstLine.size(), 200), en.out.substr(en.out.find('\n'), 200));
    }
    for (const std::string language : {"en", "zh"}) {
        const ProgramRun report = RunProgram(
            {"report", "--judgements", kJudgements, "--scores", shapes, "--language", language});
        EXPECT_NE(report.out.find(":6: 作业成绩：成绩为空</bdi>"), std::string::npos);
        EXPECT_EQ(report.out.find("column 作业成绩"), std::string::npos);
        EXPECT_EQ(report.err.find(language == "zh" ? "column " : "成绩为空"), std::string::npos)
            << report.err;
    }
    EXPECT_EQ(Grade({shapes, "--language", "fr"}).err,
              "ostrel-cli: grade: --language: \"fr\" is not en or zh\n");
}

} // namespace
