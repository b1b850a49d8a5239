// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// grade gives the same bits as the pages: the judgements assembled by the
// comparison pages' own step into the application's model, the weights by
// the pages' call, the total by the result page's call, every number read as
// the pages' fields read it.
#include "CliTesting.h"
#include "grading/Csv.h"

#include "dialogs/ComparisonPage.h"
#include "engine/NumberText.h"
#include "engine/Score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The judgements as typed into the pages, the same texts as in
// judgements-decimals.json.
const std::vector<std::vector<std::string>> kTyped = {
    {"1.7", "3.1", "2.05"},
    {"0.3333", "0.2", "0.7"},
    {"2.5", "3", "4.75", "5.5", "1.1", "3.3", "4.4", "2.2", "3.9", "1.95"},
    {"0.5", "1.5", "2.25", "3.75", "4.1", "0.9"},
};

// A field's text as the pages' fields read it (DDX_Text: ReadNumberOrFraction
// after full-width digits are mapped to ASCII, which these texts have none of).
double Field(const std::string& text) {
    const NumberReading reading = ReadNumberOrFraction(text);
    EXPECT_EQ(reading.status, NumberStatus::Number) << text;
    return reading.value;
}

template <Node kNode> void ComputeAsThePageDoes(const std::vector<std::string>& typed) {
    constexpr int n = kOrderOf<kNode>;
    double cells[n][n + 1];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= n; ++j)
            cells[i][j] = i == j ? 1.0 : 0.1;
    std::size_t next = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            cells[i][j] = Field(typed[next++]);
    const NodeArrays node = NodeArraysOf(theApp.m_model, kNode);
    AssembleMatrix(cells, node.matrix);
    double ratio = 0;
    EXPECT_EQ(CAhpModel::ComputeWeights(n, node.matrix, node.weights, &ratio), AHP_OK);
}

TEST(PagesMatch, GradeTotalsAreTheResultPagesBits) {
    theApp.m_model.Reset();
    ComputeAsThePageDoes<Node::Criteria>(kTyped[0]);
    ComputeAsThePageDoes<Node::Education>(kTyped[1]);
    ComputeAsThePageDoes<Node::Practice>(kTyped[2]);
    ComputeAsThePageDoes<Node::Appraisal>(kTyped[3]);

    const std::string classFile = OSTREL_EXAMPLES "/class.csv";
    const clitest::ProgramRun run = clitest::RunProgram(
        {"grade", "--judgements", OSTREL_CLI_DATA "/judgements-decimals.json", classFile});
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::vector<std::string>> in, out;
    CCsvReader::ParseAll(clitest::Slurp(classFile), [&](const CsvRow& row) {
        in.emplace_back(row.fields.begin(), row.fields.end());
    });
    CCsvReader::ParseAll(run.out, [&](const CsvRow& row) {
        out.emplace_back(row.fields.begin(), row.fields.end());
    });
    ASSERT_EQ(in.size(), out.size());
    ASSERT_GT(in.size(), 1u);
    // The example's columns: three of the school's, then the measures in order.
    for (std::size_t r = 1; r < in.size(); ++r) {
        double scores[12];
        for (std::size_t m = 0; m < 12; ++m)
            scores[m] = Field(in[r][3 + m]);
        const double total = ComputeTotalScore(theApp.m_model, scores);
        ASSERT_EQ(out[r].size(), in[r].size() + 3);
        // The shortest text that reads back to a double is unique to it.
        EXPECT_EQ(out[r][15], FormatNumber(total)) << r;
        EXPECT_EQ(out[r][16], FormatGrade(total)) << r;
        EXPECT_EQ(out[r][17], "") << r;
    }
}

} // namespace
