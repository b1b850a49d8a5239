// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli combine, evaluate of a team and stability: what they write, the
// files and JSON they give, and how they fail.
#include "CliTesting.h"
#include "cli/RunCli.h"
#include "grading/Judgements.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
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
const std::string kInconsistent = OSTREL_CLI_DATA "/judgements-inconsistent.json";

struct InRun {
    int status;
    std::string out;
    std::string err;
};

InRun RunIn(const std::vector<std::string>& args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    InRun run;
    run.status = RunCli(views, run.out, run.err);
    return run;
}

const std::string kOther = R"({"format": "ostrel-judgements", "version": 1, "name": "乙",
 "criteria": [3, 2, 1], "education": [2, 2, 2],
 "practice": [2, 3, 4, 5, 2, 3, 4, 2, 3, 2], "appraisal": [3, 3, 4, 2, 3, 2]})";

TEST(Combine, WritesAJudgementsFileEveryCommandReads) {
    CTempDir dir;
    const std::string other = dir.Path() + "/other.json";
    const std::string out = dir.Path() + "/team.json";
    WriteFile(other, kOther);
    const InRun run = RunIn(
        {"combine", "--weights", "1,3", "--name", "教学组", "--output", out, kJudgements, other});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const Judgements team = ReadJudgementsFile(out, 0);
    const Judgements a = ReadJudgementsFile(kJudgements, 0);
    const Judgements b = ReadJudgementsFile(other, 0);
    EXPECT_EQ(team.name, "教学组");
    // criteria[0]: 2^(1/4) 3^(3/4); a cell both give is kept as it is.
    EXPECT_NEAR(team.upper[0][0], std::pow(2, 0.25) * std::pow(3, 0.75), 1e-14);
    EXPECT_EQ(team.upper[2], a.upper[2]);
    EXPECT_EQ(team.upper[3][1], b.upper[3][1]);
    // Read by the other commands unchanged.
    EXPECT_EQ(RunIn({"evaluate", out}).status, 0);
    EXPECT_EQ(RunIn({"grade", "--judgements", out, kClass}).status, 0);

    // A team of one identical file twice gives the same judgements back.
    const InRun same = RunIn({"combine", kJudgements, kJudgements});
    ASSERT_EQ(same.status, 0);
    const Judgements back = ParseJudgements(same.out, "out");
    EXPECT_EQ(back.upper, a.upper);
    EXPECT_EQ(back.name, "");

    // Weights may be fractions, as every list of the command line takes
    // them: 1/4,3/4 weighs as 1,3 does.
    const InRun fractions = RunIn({"combine", "--weights", "1/4,3/4", kJudgements, other});
    ASSERT_EQ(fractions.status, 0) << fractions.err;
    EXPECT_EQ(fractions.out, RunIn({"combine", "--weights", "1,3", kJudgements, other}).out);
}

TEST(Combine, ErrorsNameTheCulprit) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"combine", kJudgements, "/nonexistent.json"},
         "ostrel-cli: /nonexistent.json: cannot open: No such file or directory\n"},
        {{"combine", "--weights", "1,2,3", kJudgements, kJudgements},
         "ostrel-cli: combine: --weights: 3 weights for 2 judgements files\n"},
        {{"combine", "--weights", "1,x", kJudgements, kJudgements},
         "ostrel-cli: combine: --weights: \"x\" is not a plain decimal number\n"},
        {{"combine", "--weights", "1,0", kJudgements, kJudgements},
         "ostrel-cli: combine: --weights: 0 is outside 0.001..1000\n"},
        {{"combine", "--weights", "", kJudgements, kJudgements},
         "ostrel-cli: combine: --weights: empty (give one weight per judgements file)\n"},
        {{"combine", "-", "-"},
         "ostrel-cli: combine: the standard input ('-') can hold only one of the judgements "
         "files\n"},
    };
    for (const Case& c : cases) {
        const InRun run = RunIn(c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    // A member that is not a judgements file names that file.
    CTempDir dir;
    const std::string bad = dir.Path() + "/bad.json";
    WriteFile(bad, R"({"format": "ostrel-judgements", "version": 1})");
    const InRun run = RunIn({"combine", kJudgements, bad});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ostrel-cli: " + bad + ": criteria: missing\n");
}

TEST(EvaluateTeam, JsonHoldsMembersGroupConsensusAndAip) {
    CTempDir dir;
    const std::string other = dir.Path() + "/other.json";
    WriteFile(other, kOther);
    const InRun run = RunIn({"evaluate", "--json", "--method", "geometric", kJudgements, other});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    ASSERT_EQ(doc["members"].size(), 2u);
    EXPECT_EQ(doc["members"][0]["file"], kJudgements);
    EXPECT_EQ(doc["members"][1]["name"], "乙");
    EXPECT_EQ(doc["members"][1]["weight"], 0.5);
    for (const char* node : {"criteria", "education", "practice", "appraisal"}) {
        EXPECT_EQ(doc["members"][0]["nodes"][node]["result"], "AHP_OK");
        const auto& group = doc["group"]["nodes"][node]["weights"];
        const auto& aip = doc["aip"]["nodes"][node];
        ASSERT_EQ(group.size(), aip.size());
        // Under the geometric method the two aggregations agree.
        for (std::size_t k = 0; k < aip.size(); ++k)
            EXPECT_NEAR(group[k].get<double>(), aip[k].get<double>(), 1e-14);
        const double s = doc["consensus"][node];
        EXPECT_GT(s, 0.5);
        EXPECT_LE(s, 1);
    }
    // Same practice judgements: full consensus.
    EXPECT_EQ(doc["consensus"]["practice"], 1);

    const InRun text = RunIn({"evaluate", kJudgements, other});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("team: 2 members\n"), std::string::npos);
    EXPECT_NE(text.out.find("  consensus: 1 (very high)\n"), std::string::npos);
}

TEST(EvaluateTeam, ExitStatusIsTheGroups) {
    // Two inconsistent members make an inconsistent group: 1.
    EXPECT_EQ(RunIn({"evaluate", kInconsistent, kInconsistent}).status, 1);
    // An inconsistent member outweighed by a consistent one: the group's
    // verdict counts.
    const InRun run =
        RunIn({"evaluate", "--json", "--weights", "1000,1", kJudgements, kInconsistent});
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    const bool groupOk = doc["group"]["nodes"]["criteria"]["result"] == "AHP_OK" &&
                         doc["group"]["nodes"]["education"]["result"] == "AHP_OK" &&
                         doc["group"]["nodes"]["practice"]["result"] == "AHP_OK" &&
                         doc["group"]["nodes"]["appraisal"]["result"] == "AHP_OK";
    EXPECT_EQ(run.status, groupOk ? 0 : 1);
    EXPECT_TRUE(groupOk);
    // --weights without a team, and a count that does not match.
    EXPECT_EQ(RunIn({"evaluate", "--weights", "1", kJudgements}).status, 2);
    EXPECT_EQ(RunIn({"evaluate", "--weights", "1", kJudgements, kJudgements}).status, 2);
}

TEST(Stability, JsonOfAClass) {
    const InRun run = RunIn({"stability", "--json", "--judgements", kJudgements, kClass});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["level"], "criteria");
    ASSERT_EQ(doc["weights"].size(), 3u);
    EXPECT_EQ(doc["weights"][0]["label"], "教育学习");
    ASSERT_FALSE(doc["students"].empty());
    const auto& first = doc["students"][0];
    EXPECT_EQ(first["line"], 2);
    EXPECT_EQ(first["id"], "20260001");
    EXPECT_EQ(first["name"], "王芳");
    for (const auto& student : doc["students"]) {
        ASSERT_EQ(student["intervals"].size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const double w = doc["weights"][k]["weight"];
            EXPECT_LE(student["intervals"][k]["low"].get<double>(), w);
            EXPECT_GE(student["intervals"][k]["high"].get<double>(), w);
        }
        if (!student["margin"].is_null()) {
            // To another band than the student's own ("良好（4.39）").
            const std::string to = student["margin"]["to"];
            EXPECT_NE(student["grade"].get<std::string>().rfind(to + "（", 0), 0u);
        }
    }
    const InRun measures =
        RunIn({"stability", "--json", "--level", "measures", "--judgements", kJudgements, kClass});
    ASSERT_EQ(measures.status, 0);
    EXPECT_EQ(nlohmann::json::parse(measures.out)["students"][0]["intervals"].size(), 12u);
}

TEST(Stability, SheetsWithoutNamesBadRowsAndErrors) {
    CTempDir dir;
    const std::string sheet = dir.Path() + "/s.csv";
    WriteFile(sheet, "作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,出错几率,纠错能力,"
                     "老师评价,工作评价,获得证书,获得奖励\n"
                     "1,2,3,4,5,6,7,8,9,1,2,3\n"
                     "1,2,x,4,5,6,7,8,9,1,2,3\n");
    const InRun run = RunIn({"stability", "--json", "--judgements", kJudgements, sheet});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, sheet + ":3: column 教育学历: \"x\" is not a plain decimal number\n");
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    ASSERT_EQ(doc["students"].size(), 1u);
    EXPECT_TRUE(doc["students"][0]["id"].is_null());
    EXPECT_TRUE(doc["students"][0]["name"].is_null());

    EXPECT_EQ(RunIn({"stability", "--judgements", kInconsistent, sheet}).status, 1);
    const InRun level = RunIn({"stability", "--level", "goal", "--judgements", kJudgements, sheet});
    EXPECT_EQ(level.status, 2);
    EXPECT_EQ(level.err, "ostrel-cli: stability: --level: \"goal\" is not criteria or measures\n");
}

// The sheet as grade reads it: a semicolon-separated GB18030 export with an
// excused student, who is left out without an error.
TEST(Stability, ReadsTheSheetsGradeReads) {
    CTempDir dir;
    const std::string sheet = dir.Path() + "/s.csv";
    // 学号;姓名;作业成绩;... in GB18030, then one excused and one graded row.
    std::string text = "\xd1\xa7\xba\xc5;\xd0\xd5\xc3\xfb";
    const char* labels[] = {"作业成绩", "考试成绩", "教育学历", "实践次数", "课题难度", "完成程度",
                            "出错几率", "纠错能力", "老师评价", "工作评价", "获得证书", "获得奖励"};
    std::string utf8Labels;
    for (const char* label : labels) {
        utf8Labels += ';';
        utf8Labels += label;
    }
    WriteFile(dir.Path() + "/labels.txt", utf8Labels);
    ASSERT_EQ(std::system(("iconv -f utf-8 -t gb18030 " + dir.Path() + "/labels.txt > " +
                           dir.Path() + "/labels.gb")
                              .c_str()),
              0);
    text += Slurp(dir.Path() + "/labels.gb");
    text += "\n1;a;EX;1;1;1;1;1;1;1;1;1;1;1\n2;b;5;5;5;5;5;5;5;5;5;5;5;5\n";
    WriteFile(sheet, text);
    const InRun run = RunIn({"stability", "--json", "--judgements", kJudgements, sheet});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    ASSERT_EQ(doc["students"].size(), 1u);
    EXPECT_EQ(doc["students"][0]["id"], "2");
    EXPECT_EQ(doc["students"][0]["line"], 3);

    // Forced the wrong way, the same sheet is refused with its line.
    const InRun forced =
        RunIn({"stability", "--encoding", "utf-8", "--judgements", kJudgements, sheet});
    EXPECT_EQ(forced.status, 2);
    EXPECT_NE(forced.err.find("s.csv:1: "), std::string::npos) << forced.err;
}

// The built program streams to a pipe as grade does.
TEST(Stability, BuiltProgram) {
    const ProgramRun run = RunProgram({"stability", "--judgements", kJudgements, kClass});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("level: criteria\nweights: 教育学习 ", 0), 0u);
    EXPECT_NE(run.out.find("line 2 (20260001 王芳): "), std::string::npos);
}

// --jobs: every output of stability, at both levels, as text and JSON, is
// one thread's byte for byte, with the same errors and exit status: on the
// file with every shape, and on a class with quoted rows over lines, mixed
// line ends, bad rows and a byte that is not UTF-8 late in it, from a file
// and from the standard input.
TEST(Stability, AnyNumberOfJobsGivesTheSameBytes) {
    CTempDir dir;
    const std::string large = dir.Path() + "/large.csv";
    {
        std::string text = "学号,姓名,作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,"
                           "出错几率,纠错能力,老师评价,工作评价,获得证书,获得奖励\n";
        for (int r = 0; r < 20'000; ++r) {
            text += r % 997 == 3 ? "\"a\nb, \"\"c\"\"\"" : std::to_string(2026'000'000 + r);
            text += r % 5 == 0 ? ",\"王,小\"" : ",李";
            for (int m = 0; m < 12; ++m) {
                const int v = (r * 31 + m * 7) % 101;
                text += ',' + std::to_string(v / 10);
                if (v % 3 == 0)
                    text += '.' + std::to_string(v % 10);
            }
            if (r % 1999 == 5)
                text += ",extra";
            if (r == 17'000)
                text += "\xff";
            text += r % 3 == 0 ? "\r\n" : "\n";
        }
        WriteFile(large, text);
    }
    const std::vector<std::vector<std::string>> modes = {
        {}, {"--json"}, {"--level", "measures"}, {"--json", "--level", "measures"}};
    for (const std::string& sheet : {std::string(OSTREL_CLI_DATA "/class-shapes.csv"), large})
        for (const auto& mode : modes) {
            const auto stability = [&](const char* jobs, const std::string& input,
                                       const clitest::ProgramOptions& options = {}) {
                std::vector<std::string> args = {"stability", "--jobs", jobs, "--judgements",
                                                 kJudgements};
                args.insert(args.end(), mode.begin(), mode.end());
                args.push_back(input);
                return RunProgram(args, options);
            };
            const clitest::ProgramOptions fromStdin = clitest::StdinFrom(sheet);
            const ProgramRun one = stability("1", sheet);
            const ProgramRun oneIn = stability("1", "-", fromStdin);
            EXPECT_EQ(one.status, 2) << sheet;
            EXPECT_GT(one.out.size(), 500u) << sheet;
            EXPECT_TRUE(oneIn.out == one.out) << sheet;
            const ProgramRun four = stability("4", sheet);
            const ProgramRun threeIn = stability("3", "-", fromStdin);
            EXPECT_EQ(four.status, one.status) << sheet << " " << mode.size();
            EXPECT_TRUE(four.out == one.out) << sheet << " " << mode.size();
            EXPECT_EQ(four.err, one.err) << sheet << " " << mode.size();
            EXPECT_EQ(threeIn.status, oneIn.status) << sheet << " " << mode.size();
            EXPECT_TRUE(threeIn.out == oneIn.out) << sheet << " " << mode.size();
            EXPECT_EQ(threeIn.err, oneIn.err) << sheet << " " << mode.size();
        }
}

} // namespace
