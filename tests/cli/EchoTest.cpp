// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Input echoed in messages: shortened, and nothing a terminal would act on.
#include "grading/Echo.h"
#include "CliTesting.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(Echo, EscapesControlsBidiAndBadUtf8) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain 2026 秋", "plain 2026 秋"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\n\t\x1b[31m\x7f", "\\x0a\\x09\\x1b[31m\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},                          // the 8-bit CSI
        {"\xc2\x85\xc2\xa0", "\\u0085\xc2\xa0"}, // NEL escaped, NBSP kept
        {"\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9", "\\u202a\\u202e\\u2066\\u2069"},
        {"\xe2\x80\xa9\xe2\x81\xaa", "\xe2\x80\xa9\xe2\x81\xaa"}, // neighbours kept
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc0\xaf", "\\xc0\\xaf"},                   // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
        {"\xe6\x98", "\\xe6\\x98"},                   // cut short
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // past U+10FFFF
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(65, 'x'), std::string(64, 'x') + "…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EchoText(c.in), c.out) << testing::PrintToString(c.in);

    // 64 characters, not bytes: CJK and escapes count one each.
    std::string cjk;
    for (int i = 0; i < 70; ++i)
        cjk += "秋";
    EXPECT_EQ(EchoText(cjk), cjk.substr(0, 64 * 3) + "…");
    EXPECT_EQ(EchoText(std::string(70, '\x01')).size(), 64u * 4 + std::string("…").size());
}

// Long hostile arguments give short single-line messages.
TEST(Echo, ErrorLinesStayShort) {
    // The longest argument Linux passes is 131071 bytes.
    const std::string controls(131071, '\x9b');
    const std::string letters(131071, 'x');
    const auto fill = [](const std::string& prefix, char c) {
        return prefix + std::string(131071 - prefix.size(), c);
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"weights", "2", letters, "4"},
          std::vector<std::string>{"weights", "2", controls, "4"},
          std::vector<std::string>{letters},
          std::vector<std::string>{"score", "--criteria", fill("1,1,", '\x9b')},
          std::vector<std::string>{"weights", fill("--", 'x')},
          std::vector<std::string>{"evaluate", fill("/nonexistent/", '\x9b')}}) {
        const clitest::ProgramRun run = clitest::RunProgram(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // A path is shown whole up to the longest one the system opens,
        // each byte escaped in at most four.
        const std::size_t most = args[0] == "evaluate" ? 4 * PATH_MAX + 400 : 400;
        EXPECT_LT(run.err.size(), most) << run.err.substr(0, 200);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1);
        EXPECT_EQ(run.err.find('\x9b'), std::string::npos);
    }
}

// A path is a name: cut, two sheets in deep folders would read the same.
// Controls in it are escaped all the same.
TEST(Echo, PathsAreShownWhole) {
    const std::string deep = "/nonexistent/" + std::string(200, 'd') + "/\x1b[2J\u202eclass.csv";
    const clitest::ProgramRun run =
        clitest::RunProgram({"grade", "--judgements", OSTREL_EXAMPLES "/judgements.json", deep});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ostrel-cli: /nonexistent/" + std::string(200, 'd') +
                           "/\\x1b[2J\\u202eclass.csv: cannot open: No such file or directory\n");
    EXPECT_EQ(PathText(""), "\"\"");
    EXPECT_EQ(PathText(std::string(5000, 'p')), std::string(PATH_MAX, 'p') + "…");
}

} // namespace
