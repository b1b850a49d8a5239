// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Arguments a hostile-input audit found mishandled: values far outside the
// judgement range, words after "--", empty values and an option taken as the
// value of the one before it. Each is a usage error, or the arguments it
// stands for.
#include "cli/RunCli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

const std::string kJudgements = OSTREL_EXAMPLES "/judgements.json";
const std::string kClass = OSTREL_EXAMPLES "/class.csv";

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

CliRun RunWords(const std::vector<std::string>& words) {
    const std::vector<std::string_view> args(words.begin(), words.end());
    CliRun run;
    run.status = RunCli(args, run.out, run.err);
    return run;
}

const std::vector<std::string> kScoreLists = {"--criteria",  "0.5,0.3,0.2",
                                              "--education", "0.5,0.3,0.2",
                                              "--practice",  "0.2,0.2,0.2,0.2,0.2",
                                              "--appraisal", "0.25,0.25,0.25,0.25",
                                              "--scores",    "6,6,6,6,6,6,6,6,6,6,6,6"};

std::vector<std::string> Score(std::vector<std::string> more) {
    std::vector<std::string> words = {"score"};
    words.insert(words.end(), kScoreLists.begin(), kScoreLists.end());
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

TEST(Audit, UsageErrors) {
    const std::string J = kJudgements;
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        // Values outside the pages' range lose all precision: 1e308
        // everywhere passed as consistent.
        {{"weights", "--method", "eigen", "1e308", "1e308", "1e308"},
         "weights: 1e+308 is outside 0.001..1000"},
        {{"weights", "--method", "geometric", "1e50", "1", "1"},
         "weights: 1e+50 is outside 0.001..1000"},
        {{"weights", "0.0009", "1", "1"}, "weights: 9e-04 is outside 0.001..1000"},
        {{"weights", "--matrix", "1", "1000.5", "0.001", "1"},
         "weights: 1000.5 is outside 0.001..1000"},
        {{"weights", "2", "1e-300", "1"}, "weights: 1e-300 is outside 0.001..1000"},
        {{"advise", "1e308", "1e308", "1e308"}, "advise: 1e+308 is outside 0.001..1000"},
        // A command without positionals has no room for words after "--".
        {{"report", "--judgements", J, "--", "--scores", kClass},
         "report: unexpected argument \"--scores\" after --"},
        {Score({"--", "--json", "foo"}), "score: unexpected argument \"--json\" after --"},
        {{"grade", "--judgements", J, kClass, "--", "x"},
         "grade: unexpected argument \"x\" after --"},
        {{"evaluate", "--", ""}, "evaluate: FILE: an empty value"},
        {{"stability", "--judgements", J, kClass, "--", "x"},
         "stability: unexpected argument \"x\" after --"},
        {{"combine", J, "--", ""}, "combine: J: an empty value"},
        {{"stability", "--judgements", J, "--", ""}, "stability: SHEET: an empty value"},
        // An empty value is no value, never the default.
        {{"grade", "--judgements", J, "--output", "", kClass}, "grade: --output: an empty value"},
        {{"grade", "--judgements", "", kClass}, "grade: --judgements: an empty value"},
        {{"grade", "--judgements", J, ""}, "grade: INPUT: an empty value"},
        {{"report", "--judgements", J, "--scores", ""}, "report: --scores: an empty value"},
        {{"report", "--judgements", J, "--judgements", ""}, "report: --judgements: an empty value"},
        {{"grade", "--judgements", J, "--jobs=", kClass}, "grade: --jobs: an empty value"},
        {{"stability", "--judgements", J, "--encoding", "", kClass},
         "stability: --encoding: an empty value"},
        {{"grade", "--judgements", J, "--column", "", kClass}, "grade: --column: an empty value"},
        {{"report", "--judgements", ""}, "report: --judgements: an empty value"},
        {{"report", "--judgements", J, "--date", ""}, "report: --date: an empty value"},
        {{"advise", "--judgements", ""}, "advise: --judgements: an empty value"},
        {{"advise", "--top", "", "2", "3", "4"}, "advise: --top: an empty value"},
        {{"advise", "--scale", "", "2", "3", "4"}, "advise: --scale: an empty value"},
        {{"weights", "--method", "", "2", "3", "4"}, "weights: --method: an empty value"},
        {{"weights", "--ri", "", "2", "3", "4"}, "weights: --ri: an empty value"},
        {{"evaluate", ""}, "evaluate: FILE: an empty value"},
        {{"evaluate", "--method=", J}, "evaluate: --method: an empty value"},
        {{"weights", "--ri=", "2", "3", "4"}, "weights: --ri: an empty value"},
        {{"\x1b[2J", "--ri="}, "\\x1b[2J: --ri: an empty value"}, // echoed safely
        {{"report", "--judgements", J, "--date", "--output"},
         "report: --date: no value given (\"--output\" is an option)"},
        {{"report", "--judgements", J, "--output", "--date=x"},
         "report: --output: no value given (\"--date=x\" is an option)"},
        {{"evaluate"}, "evaluate: no judgements file given"},
        {{"combine"}, "combine: no judgements files given (give two or more)"},
        {{"grade"}, "grade: --judgements is missing"},
        {{"grade", "--jobs"}, "grade: --jobs: no value given"},
        {{"stability", "--judgements", J, "--level", "criteria", "--level", "measures"},
         "stability: --level given 2 times (it takes one value)"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunWords(c.args);
        std::string line;
        for (const std::string& word : c.args)
            line += "'" + word + "' ";
        EXPECT_EQ(run.status, kCliUsageError) << line;
        EXPECT_EQ(run.out, "") << line;
        EXPECT_EQ(run.err, std::string("ostrel-cli: ") + c.err + "\n") << line;
    }
}

// After "--" a command that takes positionals takes every word as one, the
// same as without the mark.
TEST(Audit, WordsAfterTheMarkArePositionals) {
    const std::string J = kJudgements;
    const struct {
        std::vector<std::string> with;
        std::vector<std::string> without;
    } cases[] = {
        {{"weights", "--", "2", "3", "4"}, {"weights", "2", "3", "4"}},
        {{"weights", "2", "--", "3", "4"}, {"weights", "2", "3", "4"}},
        {{"weights", "--json", "--", "2", "3", "4"}, {"weights", "--json", "2", "3", "4"}},
        {{"advise", "--", "2", "3", "4"}, {"advise", "2", "3", "4"}},
        {{"evaluate", "--", J}, {"evaluate", J}},
        {{"grade", "--judgements", J, "--", kClass}, {"grade", "--judgements", J, kClass}},
        {Score({"--"}), Score({})},
    };
    for (const auto& c : cases) {
        const CliRun with = RunWords(c.with);
        const CliRun without = RunWords(c.without);
        EXPECT_NE(without.status, kCliUsageError) << c.with[0] << ": " << without.err;
        EXPECT_EQ(with.status, without.status) << c.with[0] << ": " << with.err;
        EXPECT_EQ(with.out, without.out) << c.with[0];
        EXPECT_EQ(with.err, without.err) << c.with[0];
    }
    // The limits themselves are judgements.
    EXPECT_NE(RunWords({"weights", "0.001", "1000", "1"}).status, kCliUsageError);
}

// The name of a judgements file reaches the JSON outputs with DEL, C1 and
// bidirectional controls escaped, as every other control is.
TEST(Audit, JsonOutputsEscapeEveryControl) {
    char path[] = "/tmp/ostrel-audit-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string doc =
        R"({"format": "ostrel-judgements", "version": 1, "name": "a\u007f\u0085\u202e\u2066b\n",)"
        R"( "criteria": [2, 3, 2], "education": [2, 3, 2],)"
        R"( "practice": [2, 3, 4, 5, 2, 3, 4, 2, 3, 2], "appraisal": [2, 3, 4, 2, 3, 2]})";
    ASSERT_EQ(write(fd, doc.data(), doc.size()), static_cast<ssize_t>(doc.size()));
    close(fd);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"evaluate", "--json", path},
          std::vector<std::string>{"advise", "--json", "--judgements", path}}) {
        const CliRun run = RunWords(args);
        EXPECT_NE(run.status, kCliUsageError) << run.err;
        EXPECT_NE(run.out.find(R"("name": "a\u007f\u0085\u202e\u2066b\u000a")"), std::string::npos)
            << run.out;
        for (const char* raw : {"\x7f", "\xc2\x85", "\xe2\x80\xae", "\xe2\x81\xa6"})
            EXPECT_EQ(run.out.find(raw), std::string::npos) << args[0];
    }
    unlink(path);
}

} // namespace
