// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The judgements file and ostrel-cli evaluate.
#include "grading/Judgements.h"
#include "CliTesting.h"
#include "cli/CliCore.h"
#include "cli/RunCli.h"
#include "grading/Evaluation.h"

#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The example file's lists, as JSON text to build variations from.
const std::string kCriteria = R"("criteria": [2, 3, 2])";
const std::string kEducation = R"("education": [2, 3, 2])";
const std::string kPractice = R"("practice": [2, 3, 4, 5, 2, 3, 4, 2, 3, 2])";
const std::string kAppraisal = R"("appraisal": [2, 3, 4, 2, 3, 2])";
const std::string kHead = R"("format": "ostrel-judgements", "version": 1)";

std::string Doc(const std::vector<std::string>& items) {
    std::string doc = "{";
    for (const std::string& item : items)
        doc += (doc.size() > 1 ? ", " : "") + item;
    return doc + "}";
}

std::string Good() {
    return Doc(
        {kHead, R"("name": "2026 秋 程序设计")", kCriteria, kEducation, kPractice, kAppraisal});
}

std::string ParseError(const std::string& text) {
    try {
        ParseJudgements(text, "j.json");
    } catch (const CCliError& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(Judgements, MalformedFilesAreRefusedWithTheKeyAndPosition) {
    const std::string practiceWithZero = R"("practice": [2, 3, 4, 0, 2, 3, 4, 2, 3, 2])";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {Doc({kHead, kCriteria, kEducation, practiceWithZero, kAppraisal}),
         "j.json: practice[3]: 0 is outside 0.001..1000"},
        {Doc({kHead, kCriteria, kEducation, R"("practise": [1])", kAppraisal}),
         "j.json: practise: unknown key (the keys are format, version, name, criteria, "
         "education, practice and appraisal)"},
        {Doc({kHead, kCriteria, kEducation, kAppraisal}), "j.json: practice: missing"},
        {Doc({R"("version": 1)", kCriteria, kEducation, kPractice, kAppraisal}),
         "j.json: format: missing (it is \"ostrel-judgements\")"},
        {Doc({R"("format": "ostrel-judgments", "version": 1)", kCriteria, kEducation, kPractice,
              kAppraisal}),
         "j.json: format: \\\"ostrel-judgments\\\" is not \"ostrel-judgements\""},
        {Doc({R"("format": "ostrel-judgements")", kCriteria, kEducation, kPractice, kAppraisal}),
         "j.json: version: missing (it is 1)"},
        {Doc({R"("format": "ostrel-judgements", "version": 2)", kCriteria}),
         "j.json: version: 2 is not a version this program reads (1)"},
        {Doc({R"("format": "ostrel-judgements", "version": "1")", kCriteria}),
         "j.json: version: \\\"1\\\" is not a version this program reads (1)"},
        {Doc({kHead, R"("criteria": [2, 3])"}),
         "j.json: criteria: 2 values, it takes 3 (the upper triangle, row by row)"},
        {Doc({kHead, R"("criteria": 2)"}), "j.json: criteria: not a list of 3 numbers"},
        {Doc({kHead, R"("criteria": [2, "3", 2])"}),
         "j.json: criteria[1]: \\\"3\\\" is not a number"},
        {Doc({kHead, R"("criteria": [2, 3, null])"}), "j.json: criteria[2]: null is not a number"},
        {Doc({kHead, R"("criteria": [0.0009999, 3, 2])"}),
         "j.json: criteria[0]: 0.0009999 is outside 0.001..1000"},
        {Doc({kHead, R"("criteria": [2, 1000.0000001, 2])"}),
         "j.json: criteria[1]: 1000.0000001 is outside 0.001..1000"},
        {Doc({kHead, R"("criteria": [2, -3, 2])"}),
         "j.json: criteria[1]: -3 is outside 0.001..1000"},
        {Doc({kHead, R"("criteria": [2, 1e400, 2])"}),
         "j.json: not valid JSON (a number beyond the double range)"},
        {Doc({kHead, R"("name": 7)"}), "j.json: name: 7 is not a string"},
        {Doc({kHead, kCriteria, kCriteria}), "j.json: criteria: given twice"},
        {"[1, 2, 3]", "j.json: not a JSON object"},
        {"{\"format\": ", "j.json: not valid JSON (at byte 12)"},
        {"", "j.json: not valid JSON (at byte 1)"},
        {Good() + " x",
         "j.json: not valid JSON (at byte " + std::to_string(Good().size() + 2) + ")"},
        // An echoed key is shortened and its controls escaped.
        {Doc({kHead, "\"\\u202eevil\\u001b[31m\": 1"}),
         "j.json: \\u202eevil\\x1b[31m: unknown key (the keys are format, version, name, "
         "criteria, education, practice and appraisal)"},
        {Doc({kHead, "\"" + std::string(100, 'k') + "\": 1"}),
         "j.json: " + std::string(64, 'k') +
             "…: unknown key (the keys are format, version, name, "
             "criteria, education, practice and appraisal)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(Judgements, BoundsAreInclusiveAndTheNameIsOptional) {
    const Judgements j = ParseJudgements(
        Doc({kHead, R"("criteria": [0.001, 1000, 1])", kEducation, kPractice, kAppraisal}), "j");
    EXPECT_EQ(j.name, "");
    EXPECT_EQ(j.upper[0], (std::vector<double>{0.001, 1000, 1}));
    EXPECT_EQ(ParseJudgements(Good(), "j").name, "2026 秋 程序设计");
}

// The lower triangle is the reciprocal of the mirrored judgement, as on the
// pages, and the global weights are criterion x measure.
TEST(Judgements, EvaluateAssemblesAsThePagesDo) {
    const Evaluation e = Evaluate(ParseJudgements(Good(), "j"));
    EXPECT_TRUE(e.AllConsistent());
    const double* m = e.model.m_practiceMatrix;
    EXPECT_EQ(m[0], 1.0);
    EXPECT_EQ(m[1 * 5 + 0], 1.0 / 2);
    EXPECT_EQ(m[4 * 5 + 3], 1.0 / 2);
    EXPECT_EQ(m[3 * 5 + 4], 2.0);
    EXPECT_EQ(m[4 * 5 + 0], 1.0 / 5);
    const auto global = GlobalWeights(e.model);
    EXPECT_EQ(global[0], e.model.m_criteriaWeights[0] * e.model.m_educationWeights[0]);
    EXPECT_EQ(global[7], e.model.m_criteriaWeights[1] * e.model.m_practiceWeights[4]);
    EXPECT_EQ(global[11], e.model.m_criteriaWeights[2] * e.model.m_appraisalWeights[3]);
}

TEST(Evaluate, ExitStatusAndOutput) {
    clitest::CTempDir dir;
    const std::string good = dir / "good.json";
    const std::string bad = dir / "inconsistent.json";
    clitest::WriteFile(good, Good());
    clitest::WriteFile(
        bad, Doc({kHead, kCriteria, kEducation,
                  R"("practice": [9, 0.2, 9, 0.2, 9, 0.2, 9, 0.2, 9, 0.2])", kAppraisal}));

    std::string out, err;
    std::vector<std::string_view> args = {"evaluate", good};
    EXPECT_EQ(RunCli(args, out, err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.rfind("name: 2026 秋 程序设计\n\nnode: criteria (程序设计能力)\nresult: AHP_OK\n"
                        "status: 验证成功。\norder: 3\nweights:\n  教育学习 0.538961038961039\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("global weights:\n  作业成绩 0.2904790015179626\n"), std::string::npos);

    args = {"evaluate", "--json", good};
    EXPECT_EQ(RunCli(args, out, err), 0);
    EXPECT_EQ(out.rfind(R"({"name": "2026 秋 程序设计", "nodes": {"criteria": {"order": 3, )"
                        R"("result": "AHP_OK", "code": 0, "status": "验证成功。", "weights": )"
                        R"([0.538961038961039, 0.2972582972582972, 0.16378066378066375], )",
                        0),
              0u)
        << out;
    EXPECT_NE(
        out.find(R"("global_weights": [{"label": "作业成绩", "weight": 0.2904790015179626}, )"),
        std::string::npos);

    args = {"evaluate", "--json", bad};
    EXPECT_EQ(RunCli(args, out, err), 1);
    EXPECT_NE(out.find(R"("practice": {"order": 5, "result": "AHP_INCONSISTENT")"),
              std::string::npos);
    EXPECT_NE(out.find(R"("global_weights": null})"), std::string::npos);
    args = {"evaluate", bad};
    EXPECT_EQ(RunCli(args, out, err), 1);
    EXPECT_NE(out.find("global weights: none (not every node is consistent)\n"), std::string::npos);

    // Unreadable and malformed files: one line, nothing on the output.
    const std::string missing = dir / "missing.json";
    for (const auto& [file, error] : std::vector<std::pair<std::string, std::string>>{
             {missing, missing + ": cannot open: No such file or directory"},
             {dir.Path(), dir.Path() + ": cannot read: Is a directory"}}) {
        args = {"evaluate", file};
        EXPECT_EQ(RunCli(args, out, err), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "ostrel-cli: " + error + "\n");
    }
}

TEST(Evaluate, ReadsTheStandardInput) {
    clitest::CTempDir dir;
    clitest::WriteFile(dir / "j.json", Doc({kHead, R"("criteria": [2, 3, 0])"}));
    const clitest::ProgramRun run =
        clitest::RunProgram({"evaluate", "-"}, clitest::StdinFrom(dir / "j.json"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ostrel-cli: standard input: criteria[2]: 0 is outside 0.001..1000\n");
}

} // namespace

namespace {

// Files under the size limit shaped to make the reader work hardest: each is
// refused with one line, and none takes much longer than reading a valid
// file of the same size (a name of a megabyte), measured in one run,
// interleaved and repeated.
TEST(Judgements, HostileShapesAreRefusedQuickly) {
    const auto repeat = [](std::string_view piece, std::size_t times) {
        std::string text;
        text.reserve(piece.size() * times);
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    std::string manyKeys = "{";
    for (std::size_t i = 0; manyKeys.size() < kJudgementsMaxBytes - 16; ++i)
        manyKeys += "\"" + std::to_string(i) + "\":0,";
    manyKeys.back() = '}';
    std::string nestedKeys = "{" + kHead + ", \"criteria\": [{";
    for (std::size_t i = 0; nestedKeys.size() < kJudgementsMaxBytes - 16; ++i)
        nestedKeys += "\"" + std::to_string(i) + "\":0,";
    nestedKeys.back() = '}';
    nestedKeys += "]}";
    const std::string deep = repeat("[", 50000) + repeat("]", 50000);
    const struct {
        const char* shape;
        std::string text;
        const char* error;
    } cases[] = {
        {"deep name", "{\"name\": " + deep + "}",
         "j.json: nested deeper than 16 levels (a judgements file is an object of lists)"},
        {"deep list", "{" + kHead + ", \"criteria\": " + deep + "}",
         "j.json: nested deeper than 16 levels (a judgements file is an object of lists)"},
        {"deep objects", repeat("{\"a\":", 50000) + "0" + repeat("}", 50000),
         "j.json: nested deeper than 16 levels (a judgements file is an object of lists)"},
        {"distinct keys", manyKeys, "j.json: more than 256 keys (a judgements file has seven)"},
        {"keys in a list", nestedKeys, "j.json: more than 256 keys (a judgements file has seven)"},
        {"numbers", "{\"criteria\": [" + repeat("1,", 500000) + "1]}",
         "j.json: more than 4096 values (a judgements file has 33)"},
        {"empty lists", "{\"criteria\": [" + repeat("[],", 300000) + "[]]}",
         "j.json: more than 4096 values (a judgements file has 33)"},
        {"long key", "{\"" + std::string(kJudgementsMaxBytes - 16, 'k') + "\": 1}",
         "j.json: kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk…: unknown "
         "key (the keys are format, version, name, criteria, education, practice and "
         "appraisal)"},
    };
    const std::string valid =
        Doc({kHead, "\"name\": \"" + std::string(kJudgementsMaxBytes - 200, 'n') + "\"", kCriteria,
             kEducation, kPractice, kAppraisal});
    for (const auto& c : cases) {
        ASSERT_LE(c.text.size(), kJudgementsMaxBytes) << c.shape;
        EXPECT_EQ(ParseError(c.text), c.error) << c.shape;
    }
    ASSERT_EQ(ParseJudgements(valid, "j.json").name.size(), kJudgementsMaxBytes - 200);

    using Clock = std::chrono::steady_clock;
    const auto seconds = [](const std::string& text) {
        const auto start = Clock::now();
        ParseError(text);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    constexpr int kRounds = 5;
    std::vector<double> base;
    std::vector<std::vector<double>> shapes(std::size(cases));
    for (int round = 0; round < kRounds; ++round) {
        base.push_back(seconds(valid));
        for (std::size_t i = 0; i < std::size(cases); ++i)
            shapes[i].push_back(seconds(cases[i].text));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double baseline = median(base);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const double ratio = median(shapes[i]) / baseline;
        std::printf("%-16s %8.3f ms, %6.2f x a valid file of a megabyte (%.3f ms)\n",
                    cases[i].shape, median(shapes[i]) * 1e3, ratio, baseline * 1e3);
        EXPECT_LT(ratio, 20) << cases[i].shape;
    }
}

} // namespace
