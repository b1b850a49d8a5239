// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliTesting.h"
#include "cli/RunCli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun RunIn(std::vector<std::string_view> args) {
    CliRun run;
    run.status = RunCli(args, run.out, run.err);
    return run;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        words.push_back(text.substr(0, space));
        if (space == std::string_view::npos)
            break;
        text.remove_prefix(space + 1);
    }
    return words;
}

std::string Repeat(std::string_view word, int count) {
    std::string text;
    // Appended piece by piece: "text" + std::string trips GCC 12's
    // -Wrestrict at -O3 with a false positive.
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += word;
    }
    return text;
}

TEST(Cli, WeightsAsText) {
    const CliRun run = RunIn(Words("weights 2 3 4"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "result: AHP_INCONSISTENT\n"
                       "status: 不满足一致性。\n"
                       "order: 3\n"
                       "weights: 0.5119463869463869 0.36013986013986016 0.12791375291375293\n"
                       "lambda_max: 3.108651451341982\n"
                       "ci: 0.05432572567099103\n"
                       "cr: 0.10550733282383187\n");
    EXPECT_EQ(run.err, "");

    const CliRun ok = RunIn(Words("weights 2 4 2"));
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out.substr(0, ok.out.find("weights:")),
              "result: AHP_OK\nstatus: 验证成功。\norder: 3\n");

    // A readable number that makes no valid matrix is a result, not an input
    // error: 0 has an infinite reciprocal, -2 is not a preference.
    struct Bad {
        const char* args;
        const char* order;
    };
    for (const Bad& c : {Bad{"weights 0 3 4", "3"}, Bad{"weights -2", "2"},
                         Bad{"weights --matrix 1 2 0.5 1.1", "2"}}) {
        const CliRun bad = RunIn(Words(c.args));
        EXPECT_EQ(bad.status, 1) << c.args;
        EXPECT_EQ(bad.out, std::string("result: AHP_BAD_MATRIX\nstatus: 输入矩阵错误。\norder: ") +
                               c.order + "\n")
            << c.args;
        EXPECT_EQ(bad.err, "") << c.args;
    }
}

TEST(Cli, WeightsAsJson) {
    struct Case {
        std::string args;
        int status;
        std::string out;
    } cases[] = {
        {"weights --json 2 3 4", 1,
         R"({"order": 3, "result": "AHP_INCONSISTENT", "code": -2, "status": "不满足一致性。", )"
         R"("weights": [0.5119463869463869, 0.36013986013986016, 0.12791375291375293], )"
         R"("lambda_max": 3.108651451341982, "ci": 0.05432572567099103, )"
         R"("cr": 0.10550733282383187})"
         "\n"},
        // Order 2 is consistent with a ratio of 0, whatever the sign of the
        // rounding error in CI.
        {"weights --json --matrix 1 2 0.5 1", 0,
         R"({"order": 2, "result": "AHP_OK", "code": 0, "status": "验证成功。", )"
         R"("weights": [0.6666666666666666, 0.3333333333333333], "lambda_max": 2, "ci": 0, )"
         R"("cr": 0})"
         "\n"},
        {"weights --matrix --json 1 2 0.5004 1", 0,
         R"({"order": 2, "result": "AHP_OK", "code": 0, "status": "验证成功。", )"
         R"("weights": [0.6665778014751622, 0.3334221985248378], )"
         R"("lambda_max": 2.000399920031984, "ci": 0.0003999200319841911, )"
         R"("cr": 0})"
         "\n"},
        {"weights --json --matrix 1 2 0.4996 1", 0,
         R"({"order": 2, "result": "AHP_OK", "code": 0, "status": "验证成功。", )"
         R"("weights": [0.6667555792655819, 0.33324442073441807], )"
         R"("lambda_max": 1.9995999199679844, "ci": -0.00040008003201563724, )"
         R"("cr": 0})"
         "\n"},
        {"weights --json 2 3 nan", 2, ""},
        {"weights --json --matrix 1.00002 2 4 0.5 1 2 0.25 0.5 1", 1,
         R"({"order": 3, "result": "AHP_BAD_MATRIX", "code": -1, "status": "输入矩阵错误。", )"
         R"("weights": null, "lambda_max": null, "ci": null, "cr": null})"
         "\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunIn(Words(c.args));
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
}

TEST(Cli, WeightsAtOrderFifteen) {
    const std::string upperArgs = std::string("weights ").append(Repeat("1", 105));
    const CliRun upper = RunIn(Words(upperArgs));
    EXPECT_EQ(upper.status, 0);
    EXPECT_NE(upper.out.find("order: 15\n"), std::string::npos);
    const std::string wholeArgs = std::string("weights --matrix ").append(Repeat("1", 225));
    const CliRun whole = RunIn(Words(wholeArgs));
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.out, upper.out);
}

TEST(Cli, Score) {
    const std::string example = "score --criteria 0.5,0.3,0.2 --education 0.5,0.3,0.2 "
                                "--practice 0.4,0.2,0.2,0.1,0.1 --appraisal 0.4,0.3,0.2,0.1 "
                                "--scores 8,7,9,5,6,7,4,6,3,5,2,1";
    const CliRun text = RunIn(Words(example));
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "total: 6.27\ngrade: 优秀（6.27）\n");
    EXPECT_EQ(text.err, "");

    const CliRun json = RunIn(Words("score --json" + example.substr(5)));
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "{\"total\": 6.27, \"grade\": \"优秀（6.27）\"}\n");
}

// Finite inputs can still overflow the total; a total beyond the double
// range is a failure, never a score. Options come in any order.
TEST(Cli, ScoreThatOverflowsIsAnError) {
    struct Case {
        const char* scores;
        const char* gives;
    } cases[] = {
        {"1e308,1e308,1e308,1e308,1e308,1e308,1e308,1e308,1e308,1e308,1e308,1e308", "Infinity"},
        {"-1e308,-1e308,-1e308,-1e308,-1e308,-1e308,-1e308,-1e308,-1e308,-1e308,-1e308,-1e308",
         "-Infinity"},
        {"1e308,1e308,1e308,1e308,1e308,1e308,-1e308,-1e308,-1e308,-1e308,-1e308,-1e308", "NaN"},
    };
    for (const Case& c : cases)
        for (const bool json : {true, false}) {
            std::vector<std::string_view> args = {
                "score",     "--scores",    c.scores, "--appraisal", "1,1,1,1",    "--practice",
                "1,1,1,1,1", "--education", "1,1,1",  "--criteria",  "100,100,100"};
            if (json)
                args.push_back("--json");
            const CliRun run = RunIn(args);
            EXPECT_EQ(run.status, 2) << c.scores;
            EXPECT_EQ(run.out, "") << c.scores;
            EXPECT_EQ(run.err,
                      std::string("ostrel-cli: score: the total overflows (the weights and "
                                  "scores give ") +
                          c.gives + ")\n")
                << c.scores;
        }
}

// Every usage and input error: status 2, nothing on standard output, one line
// on standard error that names the culprit.
TEST(Cli, ErrorsNameTheBadArgument) {
    const std::string options = " --education 1,1,1 --practice 1,1,1,1,1 --appraisal 1,1,1,1 "
                                "--scores 1,1,1,1,1,1,1,1,1,1,1,1";
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "\"frobnicate\""},
        {{"weights"}, "no values"},
        {{"weights", "--json"}, "no values"},
        {{"weights", "2", "3"}, "2 values"},
        {{"weights", "--matrix", "1", "2", "3"}, "3 values"},
        {{"weights", "nan"}, "\"nan\""},
        {{"weights", "2", "inf", "4"}, "\"inf\""},
        {{"weights", "-Infinity"}, "\"-Infinity\""},
        {{"weights", "0x10"}, "\"0x10\""},
        {{"weights", "1,5"}, "\"1,5\""},
        {{"weights", "2", "3", "4x"}, "\"4x\""},
        {{"weights", "1e400"}, "\"1e400\""},
        {{"weights", ""}, "\"\""},
        {{"weights", "2\n3"}, "\"2\\x0a3\""},
        {{"weights", "--bogus", "2"}, "\"--bogus\""},
        {{"score"}, "--criteria is missing"},
        {{"score", "--criteria"}, "score: --criteria: no value given"},
        {{"score", "--criteria", "1,1"}, "--criteria takes 3"},
        {{"score", "--criteria", "1,1,1,1"}, "got 4"},
        {{"score", "--criteria", "1,,1"}, "\"\""},
        {{"score", "--criteria", "1,x,1"}, "\"x\""},
        {{"score", "--criteria", "1,1,1", "--criteria", "1,1,1"}, "--criteria given twice"},
        {{"score", "--criteria", "1,1,1", "stray"}, "\"stray\""},
        {{"score", "--criteria", "1,1,1", "--nope"}, "\"--nope\""},
        {{"score", "--criteria", "1,1,nan"}, "\"nan\""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> args(c.args.begin(), c.args.end());
        std::string out = "stale";
        std::string err;
        const int status = RunCli(args, out, err);
        const std::string label = testing::PrintToString(c.args);
        EXPECT_EQ(status, 2) << label;
        EXPECT_EQ(out, "") << label;
        EXPECT_EQ(err.rfind("ostrel-cli: ", 0), 0u) << label << err;
        ASSERT_FALSE(err.empty()) << label;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << label << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << label << err;
    }
    // A missing option after good ones, with the rest present.
    const CliRun missing = RunIn(Words("score" + options));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--criteria is missing"), std::string::npos);
}

TEST(Cli, HelpGoesToStandardOutput) {
    const CliRun run = RunIn({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("ostrel-cli weights"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

using clitest::RunProgram;

TEST(CliProgram, EndToEnd) {
    const auto text = RunProgram({"weights", "2", "3", "4"});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("result: AHP_INCONSISTENT\n"), std::string::npos);
    EXPECT_NE(text.out.find("cr: 0.10550733282383187\n"), std::string::npos);
    EXPECT_EQ(text.err, "");

    const auto json = RunProgram({"weights", "--json", "2", "4", "2"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out.rfind("{\"order\": 3, \"result\": \"AHP_OK\"", 0), 0u) << json.out;

    const auto score =
        RunProgram({"score", "--criteria", "0.5,0.3,0.2", "--education", "0.5,0.3,0.2",
                    "--practice", "0.4,0.2,0.2,0.1,0.1", "--appraisal", "0.4,0.3,0.2,0.1",
                    "--scores", "8,7,9,5,6,7,4,6,3,5,2,1"});
    EXPECT_EQ(score.status, 0);
    EXPECT_EQ(score.out, "total: 6.27\ngrade: 优秀（6.27）\n");

    const auto error = RunProgram({"weights", "2", "0x3", "4"});
    EXPECT_EQ(error.status, 2);
    EXPECT_EQ(error.out, "");
    EXPECT_EQ(error.err, "ostrel-cli: weights: \"0x3\" is not a plain decimal number\n");
}

// Value lists take a reciprocal as advise prints it, read as the pages read
// it: "1/3" is the same double as a field's 1/3. A fraction over 0 is out of
// range, as a number beyond the double range is.
// Every option takes one value each time it is given: the word after it is
// the next argument, as the documented orders have it.
TEST(Cli, OptionsTakeOneValueEach) {
    const std::string judgements = OSTREL_EXAMPLES "/judgements.json";
    const std::string sheet = OSTREL_EXAMPLES "/class.csv";
    for (const std::string command : {"grade", "stability"}) {
        const CliRun mapped =
            RunIn({command, "--judgements", judgements, "--column", "作业成绩=作业成绩", sheet});
        const CliRun plain = RunIn({command, "--judgements", judgements, sheet});
        EXPECT_EQ(mapped.status, 0) << command << ": " << mapped.err;
        EXPECT_EQ(mapped.out, plain.out) << command;
    }
    const CliRun team = RunIn({"report", "--judgements", judgements, judgements});
    EXPECT_EQ(team.status, 2);
    EXPECT_EQ(team.err, "ostrel-cli: report: unexpected argument \"" + judgements +
                            "\" (a team is --judgements A --judgements B)\n");
    EXPECT_EQ(RunIn({"report", "--judgements", judgements, "--judgements", judgements}).status, 0);
}

TEST(Cli, ValueListsTakeFractions) {
    const CliRun fraction = RunIn(Words("weights --json 1/2 1/3 1/2"));
    const CliRun decimal = RunIn(Words("weights --json 0.5 0.3333333333333333 0.5"));
    EXPECT_EQ(fraction.status, decimal.status);
    EXPECT_EQ(fraction.out, decimal.out);
    EXPECT_EQ(RunIn(Words("advise 1/5 3 2")).status, RunIn(Words("advise 0.2 3 2")).status);

    const CliRun score = RunIn(Words("score --criteria 1/3,1/3,1/3 --education 0.5,0.3,0.2 "
                                     "--practice 0.4,0.2,0.2,0.1,0.1 --appraisal 1/4,1/4,1/4,1/4 "
                                     "--scores 8,7,9,5,6,7,4,6,3,5,2,1"));
    EXPECT_EQ(score.status, 0) << score.err;

    const struct {
        const char* args;
        const char* err;
    } refused[] = {
        {"weights 2 1/0 4", "ostrel-cli: weights: \"1/0\" is out of range\n"},
        {"weights 2 1e400 4", "ostrel-cli: weights: \"1e400\" is out of range\n"},
        {"weights 2 1/ 4", "ostrel-cli: weights: \"1/\" is not a plain decimal number\n"},
        {"score --criteria 1/0,1,1 --education 1,1,1 --practice 1,1,1,1,1 --appraisal 1,1,1,1 "
         "--scores 1,1,1,1,1,1,1,1,1,1,1,1",
         "ostrel-cli: score: --criteria: \"1/0\" is out of range\n"},
    };
    for (const auto& r : refused) {
        const CliRun run = RunIn(Words(r.args));
        EXPECT_EQ(run.status, 2) << r.args;
        EXPECT_EQ(run.err, r.err);
    }
}

} // namespace
