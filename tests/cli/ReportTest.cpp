// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli report, run as a user runs it: the page parses strictly, refers
// to nothing outside itself, shows hostile text as text, says what it was
// made from, gives the class's figures that grade's own output implies, and
// renders and prints in a real browser.
#include "CliTesting.h"
#include "grading/Csv.h"

#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using clitest::CTempDir;
using clitest::ProgramRun;
using clitest::RunProgram;
using clitest::Slurp;
using clitest::WriteFile;

namespace {

const std::string kJudgements = OSTREL_EXAMPLES "/judgements.json";
const std::string kClass = OSTREL_EXAMPLES "/class.csv";
const std::string kShapes = OSTREL_CLI_DATA "/class-shapes.csv";
const std::string kCheck = OSTREL_CLI_TESTS "/report_check.py";
const std::string kHeader = "学号,姓名,作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,"
                            "出错几率,纠错能力,老师评价,工作评价,获得证书,获得奖励";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A shell command's status and standard output.
struct Shell {
    int status = -1;
    std::string out;
};

Shell RunShell(const std::string& command) {
    CTempDir dir;
    const std::string out = dir / "out";
    const int raw = std::system((command + " >" + out + " 2>" + dir / "err").c_str());
    Shell shell;
    shell.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    shell.out = Slurp(out);
    if (shell.status != 0)
        ADD_FAILURE() << command << "\n" << Slurp(dir / "err");
    return shell;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Headless Chromium with a profile of its own in `dir`, as a shell command's
// start.
std::string Chromium(const CTempDir& dir) {
    std::string chromium = "HOME=" + dir.Path() +
                           " chromium --headless --disable-gpu --no-first-run "
                           "--disable-background-networking --disable-component-update "
                           "--disable-sync --user-data-dir=" +
                           Quote(dir / "profile");
    if (geteuid() == 0)
        chromium += " --no-sandbox";
    return chromium;
}

// The page's text, one text node a line, once the page has passed the strict
// parse and the reference check; empty (and a failure) otherwise.
std::string CheckedText(const std::string& page) {
    return RunShell("/usr/bin/python3 " + Quote(kCheck) + " " + Quote(page)).out;
}

// The judgements of the pages' defaults: every node inconsistent.
const std::string kDefaults = R"({"format": "ostrel-judgements", "version": 1,
 "criteria": [2, 3, 4], "education": [2, 3, 4], "practice": [2, 3, 4, 5, 5, 6, 7, 8, 9, 10],
 "appraisal": [2, 3, 4, 5, 6, 7]})";

TEST(Report, ExampleClassFiguresAgreeWithGrade) {
    CTempDir dir;
    const std::string page = dir / "report.html";
    const ProgramRun run =
        RunProgram({"report", "--judgements", kJudgements, "--scores", kClass, "--output", page});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string html = Slurp(page);
    const std::string text = CheckedText(page);

    // What it was made from: the version and each input's SHA-256.
    const std::string version = RunProgram({"--version"}).out;
    EXPECT_TRUE(Contains(text, version.substr(0, version.size() - 1))) << version;
    const Shell sums = RunShell("sha256sum " + Quote(kJudgements) + " " + Quote(kClass));
    EXPECT_TRUE(Contains(text, sums.out.substr(0, 64)));
    EXPECT_TRUE(Contains(text, sums.out.substr(sums.out.find('\n') + 1, 64)));
    for (const std::string label : {"2026 秋 程序设计", "作业成绩", "获得奖励", "验证成功。",
                                    "不及格", "及格", "良好", "优秀", "中位数"})
        EXPECT_TRUE(Contains(text, label)) << label;

    // The class's figures from grade's own totals and grades.
    const ProgramRun graded = RunProgram({"grade", "--judgements", kJudgements, kClass});
    ASSERT_EQ(graded.status, 0);
    std::vector<double> totals;
    std::vector<std::string> grades;
    bool header = true;
    CCsvReader::ParseAll(graded.out, [&](const CsvRow& row) {
        if (!std::exchange(header, false)) {
            totals.push_back(*ParseNumber(row.fields[row.fields.size() - 3]));
            grades.emplace_back(row.fields[row.fields.size() - 2]);
        }
    });
    ASSERT_EQ(totals.size(), 12u);
    std::sort(totals.begin(), totals.end());
    const double median = (totals[5] + totals[6]) / 2;
    const auto shown = [&](double value) {
        return "<td title=\"" + FormatNumber(value) + "\">" + FormatFixed2(value) + "</td>";
    };
    EXPECT_TRUE(Contains(html, shown(median))) << shown(median);
    EXPECT_TRUE(Contains(html, shown(totals.front())));
    EXPECT_TRUE(Contains(html, shown(totals.back())));
    EXPECT_TRUE(Contains(text, "已评分的学生\n12\n有误的行\n0\n数据行共计\n12"));
    for (const std::string band : {"不及格", "及格", "良好", "优秀"}) {
        const auto count = std::count_if(grades.begin(), grades.end(),
                                         [&](const std::string& g) { return g.starts_with(band); });
        const std::string n = std::to_string(count);
        EXPECT_TRUE(Contains(text, "\n" + band + " " + n + "\n" + n + " 人（")) << band;
    }
}

// The same inputs give the same bytes; a date only when one is given.
TEST(Report, SameInputsSameBytes) {
    const std::vector<std::string> args = {"report", "--judgements", kJudgements, "--scores",
                                           kClass};
    const ProgramRun first = RunProgram(args);
    const ProgramRun second = RunProgram(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_FALSE(first.out.empty());
    EXPECT_EQ(first.out, second.out);
    EXPECT_FALSE(Contains(first.out, "日期"));

    std::vector<std::string> dated = args;
    dated.insert(dated.end(), {"--date", "2026 年 12 月 22 日"});
    const ProgramRun withDate = RunProgram(dated);
    EXPECT_TRUE(Contains(withDate.out,
                         "<th class=\"row\">日期</th><td><bdi>2026 年 12 月 22 日</bdi></td>"));
}

// A team's section and the stability of a class: each member's CR with the
// inconsistent marked, the consensus, and the borderline students, with
// their IDs and names as text.
TEST(Report, TeamAndStabilitySections) {
    CTempDir dir;
    const std::string defaults = dir / "defaults.json";
    WriteFile(defaults, kDefaults);
    const std::string sheet = dir / "class.csv";
    // 7.9, 8.9, ... gives 优秀 0.0422 away from 良好 at the example's weights.
    WriteFile(sheet, kHeader + "\n<b>20260004</b>,\"<i>刘洋</i>\",7.9,8.9,4,3,1,5,5.3,3,8.2,7,8,4\n"
                               "20260005,陈杰,5,5,5,5,5,5,5,5,5,5,5,5\n");
    const std::string page = dir / "page.html";
    const ProgramRun single =
        RunProgram({"report", "--judgements", kJudgements, "--scores", sheet, "--output", page});
    ASSERT_EQ(single.status, 0) << single.err;
    const std::string text = CheckedText(page);
    EXPECT_TRUE(Contains(text, "成绩稳定性\n"));
    EXPECT_TRUE(Contains(text, "±0.05\n1 人（50.0%）\n"));
    EXPECT_TRUE(Contains(text, "<b>20260004</b>\n<i>刘洋</i>\n"));
    EXPECT_FALSE(Contains(text, "教学团队"));
    EXPECT_FALSE(Contains(Slurp(page), "<b>20260004"));

    const std::string teamPage = dir / "team.html";
    const ProgramRun team =
        RunProgram({"report", "--judgements", kJudgements, "--judgements", defaults, "--weights",
                    "1000,1", "--scores", sheet, "--output", teamPage});
    ASSERT_EQ(team.status, 0) << team.err;
    const std::string teamText = CheckedText(teamPage);
    EXPECT_TRUE(Contains(teamText, "教学团队\n"));
    EXPECT_TRUE(Contains(teamText, defaults + "\n"));
    // Every node of the pages' defaults fails; the team's pass.
    EXPECT_TRUE(Contains(teamText, "0.1055 ✗\n"));
    EXPECT_TRUE(Contains(teamText, "一致程度\n"));
    EXPECT_TRUE(Contains(teamText, "成绩稳定性\n"));
}

// Markup in the name, in a file name and in the CSV's fields shows as the
// text it is.
TEST(Report, HostileTextIsEscaped) {
    CTempDir dir;
    const std::string judgements = dir / "j<i>.json";
    WriteFile(judgements,
              R"({"format": "ostrel-judgements", "version": 1, "name": ")" +
                  std::string("<script>alert(\\\"x\\\")</script> & 'q' <b>粗</b>\\u0007") +
                  R"(", "criteria": [2, 3, 2], "education": [2, 3, 2],
 "practice": [2, 3, 4, 5, 2, 3, 4, 2, 3, 2], "appraisal": [2, 3, 4, 2, 3, 2]})");
    const std::string scores = dir / "c&lt;.csv";
    WriteFile(scores, kHeader +
                          ",<em>x</em>\n1,\"<img src=x>\",1,2,3,4,5,6,7,8,9,1,2,3,\"\"\"&\"\n" +
                          "2,x,<b>,2,3,4,5,6,7,8,9,1,2,3,\n");
    const std::string page = dir / "out.html";
    const ProgramRun run =
        RunProgram({"report", "--judgements", judgements, "--scores", scores, "--output", page});
    EXPECT_EQ(run.status, 2) << run.err; // the row with <b> as a score
    const std::string html = Slurp(page);
    const std::string text = CheckedText(page);
    // The bell, which a page may not hold, is the replacement character.
    EXPECT_TRUE(Contains(text, "<script>alert(\"x\")</script> & 'q' <b>粗</b>\ufffd")) << text;
    EXPECT_TRUE(Contains(text, "j<i>.json"));
    EXPECT_TRUE(Contains(text, "c&lt;.csv"));
    EXPECT_TRUE(Contains(text, scores + ":3: 作业成绩：“<b>”不是数字")) << text;
    EXPECT_FALSE(Contains(html, "<script"));
    EXPECT_FALSE(Contains(html, "<b>"));
    EXPECT_FALSE(Contains(html, "<i>"));
}

// Judgements that fail: the page is written with each node's advice, no
// global weights and no grading; the exit status says so.
TEST(Report, InconsistentJudgementsGetAdvice) {
    CTempDir dir;
    const std::string judgements = dir / "defaults.json";
    WriteFile(judgements, kDefaults);
    const std::string page = dir / "out.html";
    const ProgramRun run =
        RunProgram({"report", "--judgements", judgements, "--scores", kClass, "--output", page});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string text = CheckedText(page);
    EXPECT_TRUE(Contains(text, "不满足一致性。"));
    EXPECT_FALSE(Contains(text, "验证成功。"));
    EXPECT_FALSE(Contains(text, "全局权重\n"));
    EXPECT_FALSE(Contains(text, "成绩表\n"));
    EXPECT_TRUE(Contains(text, "未评分"));
    // The advice on the criteria as advise ranks it: one table per node.
    const std::string html = Slurp(page);
    std::size_t tables = 0;
    for (std::size_t at = 0; (at = html.find("<h4>修改建议</h4>", at)) != std::string::npos; ++at)
        ++tables;
    EXPECT_EQ(tables, 4u);
    EXPECT_TRUE(Contains(text, "教育学习 : 实践经历")) << text;
}

// A class with bad rows: they are listed on the page as grade lists them on
// the error stream, and reported there the same way.
TEST(Report, BadRowsListedAsGradeReportsThem) {
    CTempDir dir;
    const std::string page = dir / "out.html";
    const ProgramRun run =
        RunProgram({"report", "--judgements", kJudgements, "--scores", kShapes, "--output", page});
    const ProgramRun graded = RunProgram({"grade", "--judgements", kJudgements, kShapes});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, graded.err);
    // The page is Chinese: its lines are grade's in Chinese.
    const ProgramRun chinese =
        RunProgram({"grade", "--judgements", kJudgements, "--language", "zh", kShapes});
    const std::string text = CheckedText(page);
    EXPECT_TRUE(Contains(text, chinese.err)) << text;
}

// The class list: ranks (equal totals share one), the sheet's own ID and
// name headers, total and grade; an excused student is counted apart and not
// ranked. A class past 2000 graded students gets a sentence instead.
TEST(Report, ClassListRanksTheStudents) {
    CTempDir dir;
    WriteFile(dir / "c.csv", "Student,SIS User ID," + kHeader.substr(kHeader.find("作业成绩")) +
                                 "\n李伟,7,5,5,5,5,5,5,5,5,5,5,5,5\n"
                                 "王芳,3,9,9,9,9,9,9,9,9,9,9,9,9\n"
                                 "张静,4,5,5,5,5,5,5,5,5,5,5,5,5\n"
                                 "刘洋,5,EX,5,5,5,5,5,5,5,5,5,5,5\n"
                                 "陈杰,6,1,1,1,1,1,1,1,1,1,1,1,1\n");
    const std::string page = dir / "c.html";
    const ProgramRun run = RunProgram(
        {"report", "--judgements", kJudgements, "--scores", dir / "c.csv", "--output", page});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string text = CheckedText(page);
    EXPECT_TRUE(Contains(text, "未评分（免评或无成绩）\n1\n")) << text;
    // Each chart says what it draws to a screen reader: a title, a desc of
    // its numbers, and a table of them after it. The totals 1, 5, 5 and 9
    // in bins of 0.25 from 0; the bands 不及格 1, 良好 2, 优秀 1.
    const std::string html = Slurp(page);
    EXPECT_TRUE(Contains(html, "<title>总分分布</title><desc>总分 0–0.25 0 人；")) << html;
    EXPECT_TRUE(Contains(html, "总分 1–1.25 1 人；")) << html;
    EXPECT_TRUE(Contains(html, "总分 9–9.25 1 人；</desc>")) << html;
    EXPECT_TRUE(Contains(html, "<table class=\"sr\"><caption>总分分布</caption>")) << html;
    EXPECT_TRUE(Contains(html, "<title>等级人数</title><desc>不及格 1 人")) << html;
    EXPECT_TRUE(Contains(text, "名次\nSIS User ID\nStudent\n总分\n等级\n"
                               "1\n3\n王芳\n9.00\n优秀（9.00）\n"
                               "2\n7\n李伟\n5.00\n良好（5.00）\n"
                               "2\n4\n张静\n5.00\n良好（5.00）\n"
                               "4\n6\n陈杰\n1.00\n不及格（1.00）\n"))
        << text;

    std::string large = kHeader + "\n";
    for (int r = 0; r < 2001; ++r)
        large += std::to_string(r) + ",某,1,2,3,4,5,6,7,8,9,10,11,12\n";
    WriteFile(dir / "large.csv", large);
    ASSERT_EQ(RunProgram({"report", "--judgements", kJudgements, "--scores", dir / "large.csv",
                          "--output", page})
                  .status,
              0);
    const std::string largeText = CheckedText(page);
    EXPECT_TRUE(Contains(largeText, "已评分的学生多于 2000 人")) << largeText;
    EXPECT_FALSE(Contains(largeText, "名次"));
}

TEST(Report, Errors) {
    CTempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"report"}, "report: --judgements is missing"},
        {{"report", "--judgements", dir / "none.json"}, "none.json: cannot open"},
        {{"report", "--judgements", "-", "--scores", "-"}, "cannot both come"},
        {{"report", "--judgements", kJudgements, "--scores", kJudgements},
         "no row names any measure label"},
        {{"report", "--judgements", kJudgements, "--output", "/dev/full"}, "/dev/full"},
        {{"report", "--judgements", kJudgements, "--output", dir / "no/such/dir.html"}, "dir.html"},
        {{"report", "--judgements", kJudgements, "--bogus"}, "unknown option"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    EXPECT_EQ(
        RunProgram({"report", "--judgements", kJudgements}, clitest::StdoutTo("/dev/full")).status,
        2);
}

// The page in Debian's Chromium: a screenshot that is not blank, and a print
// to PDF whose text holds the labels and the numbers.
TEST(Report, RendersAndPrintsInChromium) {
    CTempDir dir;
    const std::string page = dir / "report.html";
    ASSERT_EQ(
        RunProgram({"report", "--judgements", kJudgements, "--scores", kClass, "--output", page})
            .status,
        0);
    const std::string chromium = Chromium(dir);
    const std::string url = Quote("file://" + page);
    RunShell(chromium + " --window-size=900,2400 --screenshot=" + Quote(dir / "page.png") + " " +
             url);
    RunShell(chromium + " --no-pdf-header-footer --print-to-pdf=" + Quote(dir / "page.pdf") + " " +
             url);

    // A blank page has one colour; the report has text, boxes and bars.
    const Shell colours = RunShell("convert " + Quote(dir / "page.png") + " -format %k info:");
    EXPECT_GT(std::atoi(colours.out.c_str()), 50) << colours.out;

    const Shell info = RunShell("pdfinfo " + Quote(dir / "page.pdf"));
    EXPECT_TRUE(Contains(info.out, "(A4)")) << info.out;
    // pdftotext breaks lines where the font changes (digits, CJK): the text
    // is compared without its blanks.
    const auto squeezed = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    };
    const std::string pdf = squeezed(RunShell("pdftotext " + Quote(dir / "page.pdf") + " -").out);
    for (const std::string part :
         {"2026 秋 程序设计", "作业成绩", "纠错能力", "获得奖励", "验证成功。", "0.2905", "0.5390",
          "λmax", "中位数", "各措施的平均分"})
        EXPECT_TRUE(Contains(pdf, squeezed(part))) << part << "\n" << pdf;
}

// Bidirectional controls in the name or the date show as their codes and
// reorder nothing, and a name of 10,000 characters wraps on paper: every one
// of them is printed.
TEST(Report, BidiControlsAndLongNames) {
    CTempDir dir;
    const auto judgementsNamed = [&](const std::string& name) {
        const std::string path = dir / "j.json";
        WriteFile(path, R"({"format": "ostrel-judgements", "version": 1, "name": ")" + name +
                            R"(", "criteria": [2, 3, 2], "education": [2, 3, 2],
 "practice": [2, 3, 4, 5, 2, 3, 4, 2, 3, 2], "appraisal": [2, 3, 4, 2, 3, 2]})");
        return path;
    };
    const std::string page = dir / "bidi.html";
    ASSERT_EQ(RunProgram({"report", "--judgements", judgementsNamed("abc\\u202etxt.exe"), "--date",
                          "\u2067x\u2069 2026", "--output", page})
                  .status,
              0);
    const std::string html = Slurp(page);
    EXPECT_FALSE(Contains(html, "\u202e"));
    EXPECT_FALSE(Contains(html, "\u2067"));
    const std::string text = CheckedText(page);
    EXPECT_TRUE(Contains(text, "abc\\u202etxt.exe")) << text;
    EXPECT_TRUE(Contains(text, "\\u2067x\\u2069 2026")) << text;
    EXPECT_TRUE(Contains(html, "<h1><bdi>abc\\u202etxt.exe</bdi></h1>"));

    const std::string longPage = dir / "long.html";
    ASSERT_EQ(RunProgram({"report", "--judgements", judgementsNamed(std::string(10000, 'W')),
                          "--output", longPage})
                  .status,
              0);
    const std::string chromium = Chromium(dir);
    RunShell(chromium + " --no-pdf-header-footer --print-to-pdf=" + Quote(dir / "long.pdf") + " " +
             Quote("file://" + longPage));
    // The name is the one run of W's once the lines are joined (the folder's
    // random name may hold a W of its own).
    std::string pdf = RunShell("pdftotext " + Quote(dir / "long.pdf") + " -").out;
    std::erase_if(pdf, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    std::size_t longest = 0;
    for (std::size_t at = pdf.find('W'); at != std::string::npos; at = pdf.find('W', at)) {
        const std::size_t end = std::min(pdf.find_first_not_of('W', at), pdf.size());
        longest = std::max(longest, end - at);
        at = end;
    }
    EXPECT_EQ(longest, 10000u);
}

} // namespace
