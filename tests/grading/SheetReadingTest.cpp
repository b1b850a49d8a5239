// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Score sheets as teachers have them: saved in GB18030 or UTF-16 by Excel and
// WPS, with semicolons or tabs, exported by learning platforms with their own
// column names, a Points Possible row and excused students. Each is graded to
// the same bits as the plain UTF-8 CSV of the same data.
#include "grading/ClassStats.h"
#include "grading/Decode.h"
#include "grading/Echo.h"
#include "grading/Evaluation.h"
#include "grading/GradedSheet.h"
#include "grading/Grader.h"
#include "grading/InputError.h"
#include "grading/Judgements.h"
#include "grading/MeasureColumns.h"
#include "grading/Sheet.h"
#include "grading/StudentColumns.h"

#include "engine/Hierarchy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

Judgements Example() {
    return ReadJudgementsFile(std::string(OSTREL_EXAMPLES) + "/judgements.json", 0);
}

// `text` (UTF-8) in `encoding`, through iconv.
std::string Encode(const std::string& text, const char* encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &toLeft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - toLeft);
    return out;
}

// A class of `rows` students with Chinese names, `sep` between fields.
std::string Sheet(int rows, char sep = ',', const std::string& headerSuffix = "") {
    std::string text = std::string("学号") + sep + "姓名";
    for (const char* label : kMeasureLabels)
        text += sep + std::string(label) + headerSuffix;
    text += "\r\n";
    static const char* const kNames[] = {"王芳", "李伟", "张静", "刘洋", "陈杰", "欧阳娜娜"};
    for (int r = 0; r < rows; ++r) {
        text += std::to_string(20260000 + r) + sep + kNames[r % 6];
        for (int m = 0; m < kMeasureCount; ++m)
            text += sep + std::to_string((r * 7 + m * 3) % 10) + "." + std::to_string(r % 10);
        text += "\r\n";
    }
    return text;
}

struct Graded {
    std::vector<double> totals;
    std::vector<std::string> grades;
    ClassStats stats;
    std::string how;
    std::string errors;
};

class SheetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        static int s_count = 0;
        m_dir = fs::temp_directory_path() /
                ("ostrel-sheets-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    Graded Grade(const std::string& path, const SheetOptions& options = {}) {
        Graded graded;
        CClassPass pass(path, 0, options, m_evaluation.model);
        graded.how = pass.Sheet().HowRead();
        pass.Run([&](const CsvRow& row, const RowGrade& grade) {
            graded.totals.push_back(grade.total);
            graded.grades.push_back(grade.grade);
            graded.stats.Add(grade);
            AppendProblemLines(graded.errors, pass.Sheet(), row, grade);
        });
        return graded;
    }

    fs::path m_dir;
    Evaluation m_evaluation = Evaluate(Example());
};

TEST_F(SheetFiles, EveryEncodingAndSeparatorGradesToTheSameBits) {
    // Enough rows that characters fall across the reader's 64 KiB blocks.
    const std::string utf8 = Sheet(5000);
    const Graded plain = Grade(Write("plain.csv", utf8));
    ASSERT_EQ(plain.stats.graded, 5000u);
    const struct {
        const char* name;
        std::string bytes;
        const char* how;
    } cases[] = {
        {"bom.csv", "\xef\xbb\xbf" + utf8, "UTF-8 (its byte-order mark) with comma separators"},
        {"gb.csv", Encode(utf8, "GB18030"),
         "GB18030 (no byte-order mark, not UTF-8) with comma separators"},
        {"gb-semicolon.csv", Encode(Sheet(5000, ';'), "GB18030"),
         "GB18030 (no byte-order mark, not UTF-8) with semicolon separators"},
        {"unicode.txt", "\xff\xfe" + Encode(Sheet(5000, '\t'), "UTF-16LE"),
         "UTF-16LE (its byte-order mark) with tab separators"},
        {"be.csv", "\xfe\xff" + Encode(utf8, "UTF-16BE"),
         "UTF-16BE (its byte-order mark) with comma separators"},
        {"semicolon.csv", Sheet(5000, ';'),
         "UTF-8 (no byte-order mark, valid UTF-8) with semicolon separators"},
    };
    for (const auto& c : cases) {
        const Graded graded = Grade(Write(c.name, c.bytes));
        EXPECT_EQ(graded.how, c.how) << c.name;
        EXPECT_EQ(graded.totals, plain.totals) << c.name;
        EXPECT_EQ(graded.grades, plain.grades) << c.name;
        EXPECT_EQ(graded.errors, "") << c.name;
    }
}

TEST_F(SheetFiles, AForcedEncodingOrSeparatorWins) {
    // Latin-1-looking bytes that are valid UTF-8 would be read as UTF-8;
    // forced, the GB18030 file is read as what it is.
    const std::string gb = Encode(Sheet(3, ';'), "GB18030");
    SheetOptions options;
    options.encoding = SheetEncoding::Gb18030;
    options.separator = SheetSeparator::Semicolon;
    const Graded graded = Grade(Write("gb.csv", gb), options);
    EXPECT_EQ(graded.stats.graded, 3u);
    EXPECT_EQ(graded.how, "GB18030 (as --encoding says) with semicolon separators");

    // Forced wrong, the refusal says how it was read and what was looked for.
    options.separator = SheetSeparator::Comma;
    try {
        Grade(Write("gb2.csv", gb), options);
        FAIL() << "no error";
    } catch (const CMeasureColumnsError& e) {
        EXPECT_NE(std::string(e.what()).find("read as GB18030 (as --encoding says) with comma "
                                             "separators"),
                  std::string::npos)
            << e.what();
        EXPECT_EQ(e.Found().missing.size(), kMeasureCount);
        ASSERT_EQ(e.Header().size(), 1u);
    }
}

TEST_F(SheetFiles, AByteNotOfTheEncodingLaterOnNamesItsLine) {
    // 64 KiB of valid UTF-8 decide UTF-8; a GB18030 name after them is not.
    std::string text = Sheet(3000);
    ASSERT_GT(text.size(), 64u * 1024);
    const std::size_t lines = 1 + 3000;
    text += "1," + Encode("王芳", "GB18030") + ",1,2,3,4,5,6,7,8,9,1,2,3\r\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"late.csv", text,
         ":" + std::to_string(lines + 1) +
             ": \\xCD is not UTF-8 (read as UTF-8 (no byte-order mark, valid UTF-8); --encoding "
             "chooses another)"},
        {"gb.csv", Encode(Sheet(2), "GB18030") + "9,\xff\xff,1,2,3,4,5,6,7,8,9,1,2,3\r\n",
         ":4: \\xFF\\xFF is not GB18030 (read as GB18030 (no byte-order mark, not UTF-8); "
         "--encoding chooses another)"},
        {"cut.csv", "\xef\xbb\xbf" + Sheet(2) + "9,\xe7\x8e",
         ":4: the input ends inside a character (\\xE7\\x8E) (read as UTF-8 (its byte-order "
         "mark); --encoding chooses another)"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        try {
            Grade(path);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const CInputError& e) {
            EXPECT_EQ(std::string(e.what()), EchoText(path) + c.error) << c.name;
        }
    }
}

TEST(PlatformSuffixes, AreDroppedBeforeAHeaderIsMatched) {
    const struct {
        const char* header;
        const char* stripped;
    } cases[] = {
        {"作业成绩 (Real)", "作业成绩"},
        {"Quiz 3 [Total Pts: 10] |664617", "Quiz 3"},
        {"考试成绩 [Total Pts: 100 Score] |12", "考试成绩"},
        {"Quiz 1 (87568490)", "Quiz 1"},
        {"  作业成绩  ", "作业成绩"},
        {"作业成绩(Real)", "作业成绩(Real)"}, // no blank before the suffix
        {"Quiz (draft)", "Quiz (draft)"},     // not a number
        {"Quiz |abc", "Quiz |abc"},           // not an ID
        {"(12345)", "(12345)"},               // nothing left before it
        {"Total Pts: 10]", "Total Pts: 10]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripPlatformSuffix(c.header), c.stripped) << c.header;
}

TEST_F(SheetFiles, PlatformExportsMappedColumnsPointsAndExcusedStudents) {
    // A Moodle-shaped export: every measure " (Real)", a Points Possible row.
    std::string moodle = Sheet(4, ',', " (Real)");
    const std::size_t firstRow = moodle.find("\r\n") + 2;
    moodle.insert(firstRow, "    Points Possible,,10,10,10,10,10,10,10,10,10,10,10,10\r\n");
    {
        const Graded graded = Grade(Write("moodle.csv", moodle));
        EXPECT_EQ(graded.stats.rows, 4u);
        EXPECT_EQ(graded.stats.graded, 4u);
        const Graded plain = Grade(Write("plain.csv", Sheet(4)));
        EXPECT_EQ(std::vector<double>(graded.totals.begin() + 1, graded.totals.end()),
                  plain.totals);
    }
    // A Canvas-shaped one: ID suffixes, one column under a name of its own
    // (mapped), and excused or unscored students beside a bad one.
    std::string canvas = "Student,SIS User ID,平时作业 (2231)";
    for (std::size_t m = 1; m < kMeasureCount; ++m)
        canvas += std::string(",") + kMeasureLabels[m] + " (" + std::to_string(100 + m) + ")";
    canvas += "\n王芳,1,EX,1,2,3,4,5,6,7,8,9,1,2\n"
              "李伟,2,-,n/a,2,3,4,5,6,7,8,9,1,2\n"
              "张静,3,EX,abc,2,3,4,5,6,7,8,9,1,2\n"
              "刘洋,4,1,1,2,3,4,5,6,7,8,9,1,2\n";
    const std::string path = Write("canvas.csv", canvas);
    const std::string name = EchoText(path);
    EXPECT_THROW(Grade(path), CMeasureColumnsError);
    SheetOptions options;
    options.columns.push_back(ParseColumnMapping("作业成绩=平时作业"));
    const Graded graded = Grade(path, options);
    EXPECT_EQ(graded.stats.rows, 4u);
    EXPECT_EQ(graded.stats.graded, 1u);
    EXPECT_EQ(graded.stats.excused, 2u);
    EXPECT_EQ(graded.stats.bad, 1u);
    EXPECT_EQ(graded.grades[0], "未评分");
    EXPECT_EQ(graded.grades[1], "未评分");
    EXPECT_EQ(graded.grades[2], "");
    EXPECT_EQ(graded.errors, name + ":2: column 作业成绩: excused (\"EX\")\n" + name +
                                 ":3: column 作业成绩: no score (\"-\")\n" + name +
                                 ":3: column 考试成绩: no score (\"n/a\")\n" + name +
                                 ":4: column 作业成绩: excused (\"EX\")\n" + name +
                                 ":4: column 考试成绩: \"abc\" is not a plain decimal number\n");
}

TEST(ColumnMappings, AreCheckedAsTheyAreRead) {
    EXPECT_EQ(ParseColumnMapping("作业成绩=平时 作业=2").header, "平时 作业=2");
    for (const char* bad : {"作业成绩", "=平时作业", "作业成绩=", "平时作业=作业成绩"})
        EXPECT_THROW(ParseColumnMapping(bad), CInputError) << bad;
}

TEST(StudentColumnsList, FindsTheFirstIdAndNameInPreferenceOrder) {
    const std::vector<std::string> canvas = {"Student", "ID", "SIS User ID", "作业成绩"};
    const StudentColumns a = FindStudentColumns(canvas);
    EXPECT_EQ(a.id, 1u);
    EXPECT_EQ(a.name, 0u);
    const std::vector<std::string> school = {" 姓名 ", "student id", "学号"};
    const StudentColumns b = FindStudentColumns(school);
    EXPECT_EQ(b.id, 2u);
    EXPECT_EQ(b.name, 0u);
    const std::vector<std::string> none = {"作业成绩", "备注"};
    EXPECT_FALSE(FindStudentColumns(none).id);
    EXPECT_FALSE(FindStudentColumns(none).name);
}

// Blackboard's Grade Center downloads are UTF-16LE text with tabs under a
// name ending in .xls, with its suffixes on every column.
TEST_F(SheetFiles, ABlackboardExportIsTextUnderXls) {
    std::string text = "Last Name\tUsername";
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        text += std::string("\t") + kMeasureLabels[m] + " [Total Pts: 10 Score] |" +
                std::to_string(664617 + m);
    text += "\r\n王\twang\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t1\t2\r\n";
    const Graded graded = Grade(Write("gc_export.xls", "\xff\xfe" + Encode(text, "UTF-16LE")));
    EXPECT_EQ(graded.stats.graded, 1u);
    EXPECT_EQ(graded.how, "UTF-16LE (its byte-order mark) with tab separators");
}

TEST_F(SheetFiles, NotWorkbooksUnderWorkbookNamesAreRefused) {
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"class.xls", ": not an Excel 97-2003 workbook (No OLE2 signature)"},
        {"CLASS.ODS", ": not an OpenDocument spreadsheet (Not a zip archive)"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, "not read");
        try {
            Grade(path);
            ADD_FAILURE() << c.name;
        } catch (const CInputError& e) {
            EXPECT_EQ(std::string(e.what()), EchoText(path) + c.error);
        }
    }
}

TEST(Utf8Check, CutOffCharactersWaitForTheirEnd) {
    const struct {
        std::string data;
        std::size_t valid;
        bool cutOff;
    } cases[] = {
        {"abc", 3, false},
        {"a\xe7\x8e", 1, true},
        {"a\xe7\x8e\x8b", 4, false},
        {"a\xe7(", 1, false},
        {"a\xc0\xaf", 1, false},
        {"\xed\xa0\x80", 0, false},
        {"\xf4\x90\x80\x80", 0, false},
        {"0123456789abcdef\xf0\x9f\x98", 16, true},
    };
    for (const auto& c : cases) {
        bool cutOff = false;
        EXPECT_EQ(ValidUtf8Prefix(c.data, cutOff), c.valid) << c.data;
        EXPECT_EQ(cutOff, c.cutOff) << c.data;
    }
    // Every lead byte with continuations at each edge of their ranges: the
    // shortcut for two- and three-byte characters takes what DecodeUtf8
    // takes, no overlong form or surrogate among them.
    const unsigned char edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
        for (const unsigned char second : edges)
            for (const unsigned char third : edges) {
                const std::string data = {static_cast<char>(lead), static_cast<char>(second),
                                          static_cast<char>(third), 'z'};
                char32_t code = 0;
                const std::size_t decoded = DecodeUtf8(data, code);
                bool cutOff = false;
                const std::size_t valid = ValidUtf8Prefix(data, cutOff);
                const std::size_t rest =
                    decoded == 0 ? 0 : ValidUtf8Prefix(data.substr(decoded), cutOff);
                ASSERT_EQ(valid, decoded == 0 ? 0 : decoded + rest)
                    << std::hex << lead << " " << +second << " " << +third;
            }
}

} // namespace
