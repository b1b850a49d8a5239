// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli advise, and --method and --ri on weights, evaluate and advise,
// through the real program.
#include "CliTesting.h"
#include "cli/Json.h"
#include "grading/Evaluation.h"
#include "grading/Judgements.h"

#include "engine/Weighting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clitest::ProgramRun;
using clitest::RunProgram;

const std::string kInconsistent = OSTREL_CLI_DATA "/judgements-inconsistent.json";
const std::string kExample = OSTREL_EXAMPLES "/judgements.json";

std::vector<double> FromUpper(int n, const std::vector<double>& upper) {
    std::vector<double> matrix(static_cast<std::size_t>(n * n));
    AssembleFromUpper(n, upper.data(), matrix.data());
    return matrix;
}

// The ratio of `matrix` with the change a JSON entry names, computed here by
// the engine: what the program promises is what a page would then show.
double RatioAfter(int n, std::vector<double> matrix, const Json& change,
                  const WeightingOptions& weighting) {
    const int row = change["cell"][0].get<int>() - 1;
    const int col = change["cell"][1].get<int>() - 1;
    EXPECT_LT(row, col);
    EXPECT_EQ(matrix[static_cast<std::size_t>(row * n + col)], change["from"].get<double>());
    const double to = change["to"].get<double>();
    matrix[static_cast<std::size_t>(row * n + col)] = to;
    matrix[static_cast<std::size_t>(col * n + row)] = 1.0 / to;
    std::vector<double> weights(static_cast<std::size_t>(n));
    AhpDetail detail;
    EXPECT_NE(ComputeWeightsWith(weighting, n, matrix.data(), weights.data(), &detail),
              AHP_BAD_MATRIX);
    return detail.cr;
}

TEST(Advise, BareMatrixAsText) {
    const ProgramRun run = RunProgram({"advise", "2", "3", "4"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "cr: 0.10550733282383187, not below 0.1 (不满足一致性。)\n"
                       "best single changes (3 of 3):\n"
                       "  (1,3) 3 -> 8: cr 0\n"
                       "  (1,2) 2 -> 1: cr 0.008941852002861449\n"
                       "  (2,3) 4 -> 2: cr 0.008942189718753256\n"
                       "path:\n"
                       "  1. (1,3) 3 -> 8: cr 0\n"
                       "consistent after 1 change\n");

    // --top cuts the list, not the path; the whole matrix gives the same.
    const ProgramRun top = RunProgram({"advise", "--top", "1", "--matrix", "1", "2", "3", "0.5",
                                       "1", "4", "0.3333333333333333", "0.25", "1"});
    EXPECT_EQ(top.status, 1);
    EXPECT_EQ(top.out, "cr: 0.10550733282383187, not below 0.1 (不满足一致性。)\n"
                       "best single changes (1 of 3):\n"
                       "  (1,3) 3 -> 8: cr 0\n"
                       "path:\n"
                       "  1. (1,3) 3 -> 8: cr 0\n"
                       "consistent after 1 change\n");
}

// A cycle of the largest judgements a page takes: the Saaty scale changes all
// three cells and still fails, and the program says so; the free scale gets
// there.
TEST(Advise, SaysPlainlyWhenNoPathIsFound) {
    const ProgramRun run = RunProgram({"advise", "--top", "0", "1000", "0.001", "1000"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "cr: 969.1211885803067, not below 0.1 (不满足一致性。)\n"
                       "best single changes (0 of 3):\n"
                       "path:\n"
                       "  1. (1,2) 1000 -> 1/9: cr 200.18863871718557\n"
                       "  2. (1,3) 0.001 -> 9: cr 1.0872008013929797\n"
                       "  3. (2,3) 1000 -> 9: cr 0.6090514232368951\n"
                       "no path found: changing each judgement at most once, the best change at "
                       "each step leaves cr at 0.6090514232368951 after 3 changes, not below "
                       "0.1\n");

    const ProgramRun json = RunProgram({"advise", "--json", "1000", "0.001", "1000"});
    EXPECT_EQ(json.status, 1);
    const Json doc = Json::parse(json.out);
    EXPECT_EQ(doc["reaches"], false);
    EXPECT_EQ(doc["path"].size(), 3u);

    const ProgramRun free =
        RunProgram({"advise", "--json", "--scale", "free", "1000", "0.001", "1000"});
    EXPECT_EQ(free.status, 1);
    const Json freeDoc = Json::parse(free.out);
    EXPECT_EQ(freeDoc["scale"], "free");
    EXPECT_EQ(freeDoc["reaches"], true);
    EXPECT_LT(freeDoc["path"].back()["cr_after"].get<double>(), 0.1);
}

TEST(Advise, JudgementsFileByLabels) {
    const ProgramRun run = RunProgram({"advise", "--judgements", kInconsistent});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "name: 2026 秋 程序设计 (draft)\n"
                       "\n"
                       "node: criteria (程序设计能力)\n"
                       "already consistent: cr 0.008942189718753256 is below 0.1, nothing to "
                       "change\n"
                       "\n"
                       "node: education (教育学习)\n"
                       "cr: 0.10550733282383187, not below 0.1 (不满足一致性。)\n"
                       "best single changes (3 of 3):\n"
                       "  作业成绩 : 教育学历 3 -> 8: cr 0\n"
                       "  作业成绩 : 考试成绩 2 -> 1: cr 0.008941852002861449\n"
                       "  考试成绩 : 教育学历 4 -> 2: cr 0.008942189718753256\n"
                       "path:\n"
                       "  1. 作业成绩 : 教育学历 3 -> 8: cr 0\n"
                       "consistent after 1 change\n"
                       "\n"
                       "node: practice (实践经历)\n"
                       "already consistent: cr 0.015271171745674461 is below 0.1, nothing to "
                       "change\n"
                       "\n"
                       "node: appraisal (获得评价)\n"
                       "cr: 0.20889530697534145, not below 0.1 (不满足一致性。)\n"
                       "best single changes (3 of 6):\n"
                       "  获得证书 : 获得奖励 1/5 -> 2: cr 0.01158492970336291\n"
                       "  工作评价 : 获得奖励 3 -> 1: cr 0.1262335798140313\n"
                       "  老师评价 : 获得证书 3 -> 9: cr 0.13925473045861045\n"
                       "path:\n"
                       "  1. 获得证书 : 获得奖励 1/5 -> 2: cr 0.01158492970336291\n"
                       "consistent after 1 change\n");

    // The standard input reads the same.
    const ProgramRun piped =
        RunProgram({"advise", "--judgements", "-"}, clitest::StdinFrom(kInconsistent));
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, run.out);
}

// Every change the JSON lists gives, computed by the engine, the ratio it
// promises, under the method and table asked for.
TEST(Advise, JudgementsFileAsJsonUnderEachMethod) {
    const Judgements judgements = ParseJudgements(clitest::Slurp(kInconsistent), "j.json");
    struct Case {
        std::vector<std::string> options;
        WeightingOptions weighting;
        const char* method;
        const char* table;
    } cases[] = {
        {{}, {}, "column", "seed"},
        {{"--method", "eigen", "--ri", "saaty"},
         {WeightMethod::Eigen, RandomIndexTable::Saaty},
         "eigen",
         "saaty"},
        {{"--method", "geometric"},
         {WeightMethod::Geometric, RandomIndexTable::Seed},
         "geometric",
         "seed"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"advise", "--json",       "--top",
                                         "10",     "--judgements", kInconsistent};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = RunProgram(args);
        ASSERT_EQ(run.err, "") << c.method;
        const Json doc = Json::parse(run.out);
        EXPECT_EQ(doc["name"], "2026 秋 程序设计 (draft)");
        EXPECT_EQ(doc["method"], c.method);
        EXPECT_EQ(doc["ri"], c.table);
        EXPECT_EQ(doc["scale"], "saaty");
        bool anyAdvice = false;
        for (std::size_t i = 0; i < kNodes.size(); ++i) {
            const Json& node = doc["nodes"][kNodeKeys[i]];
            const int n = kNodes[i].order;
            const std::vector<double> matrix = FromUpper(n, judgements.upper[i]);
            std::vector<double> weights(static_cast<std::size_t>(n));
            AhpDetail detail;
            const int result =
                ComputeWeightsWith(c.weighting, n, matrix.data(), weights.data(), &detail);
            EXPECT_EQ(node["cr"].get<double>(), detail.cr) << c.method << " " << kNodeKeys[i];
            EXPECT_EQ(node["result"], result == AHP_OK ? "AHP_OK" : "AHP_INCONSISTENT");
            if (result == AHP_OK) {
                EXPECT_TRUE(node["changes"].empty() && node["path"].empty());
                EXPECT_EQ(node["reaches"], true);
                continue;
            }
            anyAdvice = true;
            EXPECT_EQ(node["changes"].size(), static_cast<std::size_t>(n * (n - 1) / 2));
            for (const Json& change : node["changes"]) {
                EXPECT_EQ(change["labels"].size(), 2u);
                EXPECT_EQ(RatioAfter(n, matrix, change, c.weighting),
                          change["cr_after"].get<double>())
                    << c.method << " " << kNodeKeys[i];
            }
            EXPECT_EQ(node["path"].front(), node["changes"].front());
        }
        EXPECT_TRUE(anyAdvice) << c.method;
        EXPECT_EQ(run.status, anyAdvice ? 1 : 0);
    }
}

TEST(Advise, ConsistentMatricesGetOneLine) {
    const ProgramRun run = RunProgram({"advise", "2", "4", "2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "already consistent: cr 0 is below 0.1, nothing to change\n");

    // Inconsistent under the seed table, consistent under Saaty's.
    const ProgramRun saaty = RunProgram({"advise", "--ri", "saaty", "2", "3", "4"});
    EXPECT_EQ(saaty.status, 0);
    EXPECT_EQ(saaty.out, "method: column, ri: saaty\n\nalready consistent: cr "
                         "0.09366504426032937 is below 0.1, nothing to change\n");

    const ProgramRun file = RunProgram({"advise", "--judgements", kExample});
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.err, "");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = file.out.find("already consistent: ", at)) != std::string::npos;
         ++at)
        ++lines;
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(file.out.find("path"), std::string::npos);
}

TEST(Advise, BadInputIsAUsageError) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"advise"}, "advise: no values given"},
        {{"advise", "2", "3"},
         "advise: 2 values do not make the upper triangle of an n x n matrix for n from 2 to 15 "
         "(it takes n(n-1)/2 values)"},
        {{"advise", "2", "nan", "4"}, "advise: \"nan\" is not a plain decimal number"},
        {{"advise", "2", "3", "-Infinity"}, "advise: \"-Infinity\" is not a plain decimal number"},
        {{"advise", "--scale", "big", "2", "3", "4"},
         "advise: --scale: \"big\" is not saaty or free"},
        {{"advise", "--scale", "\x1b[31m", "2", "3", "4"},
         "advise: --scale: \"\\x1b[31m\" is not saaty or free"},
        {{"advise", "--top", "-1", "2", "3", "4"},
         "advise: --top: \"-1\" is not a whole number from 0 up"},
        {{"advise", "--top", "2x", "2", "3", "4"},
         "advise: --top: \"2x\" is not a whole number from 0 up"},
        {{"advise", "--method", "power", "2", "3", "4"},
         "advise: --method: \"power\" is not column, eigen or geometric"},
        {{"advise", "--ri", "x", "2", "3", "4"}, "advise: --ri: \"x\" is not seed or saaty"},
        {{"advise", "--judgements", kExample, "2"},
         "advise: \"2\": give either V... or --judgements, not both"},
        {{"advise", "--matrix", "--judgements", kExample},
         "advise: --matrix is for V..., not for --judgements"},
        {{"advise", "--judgements", "/nonexistent/j.json"},
         "/nonexistent/j.json: cannot open: No such file or directory"},
        {{"advise", "--bogus", "2", "3", "4"}, "advise: unknown option \"--bogus\""},
        // Nothing to advise: the matrix fails the tests.
        {{"advise", "0", "3", "4"}, "advise: not a valid judgement matrix (输入矩阵错误。)"},
        {{"advise", "--matrix", "1", "2", "0.5", "1.1"},
         "advise: not a valid judgement matrix (输入矩阵错误。)"},
        {{"weights", "--method", "eigenvector", "2", "3", "4"},
         "weights: --method: \"eigenvector\" is not column, eigen or geometric"},
        {{"evaluate", "--ri", "Saaty", kExample}, "evaluate: --ri: \"Saaty\" is not seed or saaty"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.out, "") << c.err;
        EXPECT_EQ(run.err, "ostrel-cli: " + c.err + "\n");
    }

    // The advice is written or the run fails.
    const ProgramRun full = RunProgram({"advise", "2", "3", "4"}, clitest::StdoutTo("/dev/full"));
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "ostrel-cli: cannot write to standard output: No space left on device\n");
}

// --method and --ri change what weights and evaluate compute, and the output
// names them; without them it is as it always was (the other tests hold its
// bytes).
TEST(Weighting, MethodAndTableOnWeightsAndEvaluate) {
    const std::vector<double> matrix = FromUpper(3, {2, 3, 4});
    struct Case {
        std::vector<std::string> options;
        WeightingOptions weighting;
        const char* method;
        const char* table;
    } cases[] = {
        {{"--method", "eigen"}, {WeightMethod::Eigen, RandomIndexTable::Seed}, "eigen", "seed"},
        {{"--ri", "saaty"}, {WeightMethod::Column, RandomIndexTable::Saaty}, "column", "saaty"},
        {{"--method", "geometric", "--ri", "saaty"},
         {WeightMethod::Geometric, RandomIndexTable::Saaty},
         "geometric",
         "saaty"},
        {{"--method", "column", "--ri", "seed"}, {}, "column", "seed"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"weights", "--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"2", "3", "4"});
        const ProgramRun run = RunProgram(args);
        ASSERT_EQ(run.err, "") << c.method << " " << c.table;
        const Json doc = Json::parse(run.out);
        double weights[3];
        AhpDetail detail;
        const int result = ComputeWeightsWith(c.weighting, 3, matrix.data(), weights, &detail);
        EXPECT_EQ(run.status, result == AHP_OK ? 0 : 1);
        EXPECT_EQ(doc["method"], c.method);
        EXPECT_EQ(doc["ri"], c.table);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(doc["weights"][static_cast<std::size_t>(k)].get<double>(), weights[k]);
        EXPECT_EQ(doc["lambda_max"].get<double>(), detail.lambdaMax);
        EXPECT_EQ(doc["cr"].get<double>(), detail.cr);

        // The text names them on its first line.
        args.erase(args.begin() + 1);
        const ProgramRun text = RunProgram(args);
        EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
                  std::string("method: ") + c.method + ", ri: " + c.table);
    }
    // The verdict can depend on the table: the same matrix passes under Saaty's.
    EXPECT_EQ(RunProgram({"weights", "2", "3", "4"}).status, 1);
    EXPECT_EQ(RunProgram({"weights", "--ri", "saaty", "2", "3", "4"}).status, 0);
    EXPECT_EQ(RunProgram({"weights", "--json", "2", "3", "4"}).out.find("\"method\""),
              std::string::npos);

    // evaluate: every node by the method asked for, named in the document.
    const ProgramRun run =
        RunProgram({"evaluate", "--json", "--method", "eigen", "--ri", "saaty", kInconsistent});
    EXPECT_EQ(run.err, "");
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["method"], "eigen");
    EXPECT_EQ(doc["ri"], "saaty");
    const Judgements judgements = ParseJudgements(clitest::Slurp(kInconsistent), "j.json");
    bool consistent = true;
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const int n = kNodes[i].order;
        const std::vector<double> node = FromUpper(n, judgements.upper[i]);
        std::vector<double> weights(static_cast<std::size_t>(n));
        AhpDetail detail;
        const int result = ComputeWeightsWith({WeightMethod::Eigen, RandomIndexTable::Saaty}, n,
                                              node.data(), weights.data(), &detail);
        consistent = consistent && result == AHP_OK;
        const Json& shown = doc["nodes"][kNodeKeys[i]];
        EXPECT_EQ(shown["code"], result) << kNodeKeys[i];
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(shown["weights"][static_cast<std::size_t>(k)].get<double>(),
                      weights[static_cast<std::size_t>(k)])
                << kNodeKeys[i];
        EXPECT_EQ(shown["cr"].get<double>(), detail.cr) << kNodeKeys[i];
    }
    EXPECT_EQ(run.status, consistent ? 0 : 1);
    const ProgramRun text = RunProgram({"evaluate", "--method", "eigen", kInconsistent});
    EXPECT_NE(text.out.find("(draft)\n\nmethod: eigen, ri: seed\n\nnode: criteria"),
              std::string::npos);
}

} // namespace
