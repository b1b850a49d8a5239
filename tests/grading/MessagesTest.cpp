// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Chinese wording of the core's errors: every kind has its own sentence
// with its details in it, and the inputs a window meets most (an .xls, a
// folder, a workbook with a DTD or a cell A0, a byte that is not UTF-8, ...)
// come out of the core as a kind, never as the generic sentence.
#include "grading/Messages.h"
#include "grading/Grader.h"
#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/Judgements.h"
#include "grading/Output.h"
#include "grading/Sheet.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Details no sentence could hold by chance.
InputErrorDetails Distinct() {
    return {.file = "班级七.csv",
            .line = 4321,
            .column = "纠错能力",
            .key = "practice",
            .index = 17,
            .value = "VALUE-X",
            .limit = 9876,
            .systemError = ENOSPC,
            .part = "xl/worksheets/sheet9.xml",
            .sheet = "表壹",
            .encoding = "GB18030"};
}

TEST(ChineseMessages, EveryKindIsWordedWithItsDetails) {
    using K = InputErrorKind;
    // For each kind, the texts of the details its sentence must show.
    const std::string file = "班级七.csv", line = "4321", column = "纠错能力", index = "17",
                      index1 = "18", value = "VALUE-X", limit = "9876", disk = "磁盘空间不足",
                      part = "xl/worksheets/sheet9.xml", sheet = "表壹", encoding = "GB18030",
                      node = "“实践经历”";
    const std::map<K, std::vector<std::string>> shows = {
        {K::CannotOpen, {file, disk}},
        {K::CannotRead, {file, disk}},
        {K::TooLarge, {file, limit}},
        {K::CannotCreate, {file, disk}},
        {K::CannotWrite, {file, disk}},
        {K::NoHeader, {file}},
        {K::MissingColumn, {file, line, column}},
        {K::RepeatedColumn, {file, line, column}},
        {K::NotJson, {file, limit}},
        {K::NotJudgements, {file, "practice"}},
        {K::BadJudgement, {file, node, index1, value}},
        {K::WrongValueCount, {file, node, index, limit}},
        {K::JsonTooDeep, {file, limit}},
        {K::JsonTooManyValues, {file, limit}},
        {K::JsonTooManyKeys, {file, limit}},
        {K::RowTooLong, {file, line}},
        {K::NotInEncoding, {file, line, value, encoding}},
        {K::CutCharacter, {file, line, value, encoding}},
        {K::CannotDecode, {file, encoding, disk}},
        {K::ZipAsText, {file, ".xlsx"}},
        {K::OldExcelFormat, {file, ".xlsx"}},
        {K::HeaderQuoteNotClosed, {file, line, index1}},
        {K::HeaderTextAfterQuote, {file, line, index1}},
        {K::NotWorkbook, {file, value}},
        {K::MissingPart, {file, part}},
        {K::DuplicatePart, {file, part}},
        {K::ZipBomb, {file, part, limit}},
        {K::EncryptedPart, {file, part}},
        {K::CannotReadPart, {file, part, value}},
        {K::PartLongerThanSaid, {file, part}},
        {K::BadXml, {file, part, line, value}},
        {K::XmlDoctype, {file, part, line}},
        {K::XmlTooDeep, {file, part, line, limit}},
        {K::CellTooLong, {file, part, line, limit}},
        {K::BadRowNumber, {file, part, line, value}},
        {K::RowsOutOfOrder, {file, part, index, limit}},
        {K::BadCellReference, {file, part, line, value}},
        {K::CellPastLastColumn, {file, part, line, "XFD"}},
        {K::BadSharedString, {file, part, line, value, limit}},
        {K::NoSheet, {file}},
        {K::SheetWithoutPart, {file, sheet}},
        {K::NoSuchSheet, {file, value, limit, sheet}},
        {K::TemporaryFile, {file, disk}},
        {K::OutOfMemory, {file}},
        {K::TooManyRows, {file, limit}},
        {K::BadColumnOption, {value}},
        {K::UnknownMeasure, {value, column}},
        {K::WeightCount, {index, limit}},
        {K::BadWeight, {value}},
        {K::NotRegularFile, {file}},
    };
    for (int k = static_cast<int>(K::Other) + 1; k < static_cast<int>(K::Count); ++k) {
        const auto kind = static_cast<K>(k);
        const std::string message =
            InputErrorMessage(CInputError("english text", kind, Distinct()));
        EXPECT_NE(message, kGenericInputError) << "kind " << k << " has no wording of its own";
        EXPECT_EQ(message.find("english"), std::string::npos) << message;
        const auto it = shows.find(kind);
        ASSERT_NE(it, shows.end()) << "kind " << k << " is missing from this table";
        for (const std::string& detail : it->second)
            EXPECT_NE(message.find(detail), std::string::npos)
                << "kind " << k << ": " << message << " lacks " << detail;
    }
}

// A scratch folder of its own.
class RefusedInputs : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("ostrel-messages-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // A workbook of the parts a sheet needs, `sheet` its sheet's XML, and
    // `extra` parts after them. A name in `extra` that ends in "X.xml" ends
    // in "1.xml" in the file: libzip refuses to write two entries of one
    // name, so the bytes of the name are changed once it is written.
    std::string Workbook(const std::string& name, const std::string& sheet,
                         const std::vector<std::pair<std::string, std::string>>& extra = {},
                         bool encrypt = false) {
        const std::string path = (m_dir / name).string();
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        std::vector<std::pair<std::string, std::string>> parts = {
            {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
            {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook><sheets><sheet name=\"表一\" "
                                "sheetId=\"1\" r:id=\"rId1\" xmlns:r=\"r\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" "
             "Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {"xl/worksheets/sheet1.xml", sheet}};
        parts.insert(parts.end(), extra.begin(), extra.end());
        for (const auto& [partName, data] : parts) {
            // Copied by libzip (freep 1 hands it a malloc'ed copy).
            void* copy = std::malloc(data.size() + 1);
            std::memcpy(copy, data.data(), data.size());
            zip_source_t* source = zip_source_buffer(zip, copy, data.size(), 1);
            const zip_int64_t at = zip_file_add(zip, partName.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(at, 0) << partName;
            if (encrypt && partName == "xl/worksheets/sheet1.xml") {
                EXPECT_EQ(zip_file_set_encryption(zip, static_cast<zip_uint64_t>(at),
                                                  ZIP_EM_AES_256, "secret"),
                          0);
            }
        }
        EXPECT_EQ(zip_close(zip), 0);
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (std::size_t at = 0; (at = bytes.find("sheetX.xml", at)) != std::string::npos;)
            bytes[at + 5] = '1';
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    fs::path m_dir;
};

// The message a window shows for grading `path`.
std::string WindowMessage(const std::string& path) {
    static const Evaluation evaluation =
        Evaluate(ReadJudgementsFile(std::string(OSTREL_EXAMPLES) + "/judgements.json", 0));
    try {
        CClassPass pass(path, -1, SheetOptions{}, evaluation.model);
        pass.Run([](const CsvRow&, const RowGrade&) {});
    } catch (const CInputError& error) {
        return InputErrorMessage(error);
    }
    return "graded";
}

std::string Header() {
    std::string text = "学号";
    for (const char* label : kMeasureLabels)
        text += std::string(",") + label;
    return text + "\n";
}

std::string SheetXml(const std::string& rows) {
    return "<?xml version=\"1.0\"?><worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

TEST_F(RefusedInputs, SayWhyInChinese) {
    struct Case {
        std::string path;
        std::vector<std::string> says;
    };
    const std::string inline1 =
        "<row r=\"1\"><c r=\"A0\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    const std::string bigCell = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                std::string(2 << 20, 'x') + "</t></is></c></row>";
    std::string goodRows;
    for (int r = 0; r < 10000; ++r)
        goodRows += "1,1,1,1,1,1,1,1,1,1,1,1,1\n";
    const std::vector<Case> cases = {
        {Write("old.xls", "\xd0\xcf\x11\xe0 not a sheet"), {"old.xls", ".xlsx"}},
        // Past the first 64 KiB, on which the encoding is chosen.
        {Write("bad.csv", Header() + goodRows + "1,\xff\xff,1\n"),
         {"bad.csv", "第 10002 行", "\\xFF", "UTF-8"}},
        {Write("long.csv", Header() + std::string((1 << 20) + 10, '1') + "\n"),
         {"long.csv", "第 2 行", "1 MiB"}},
        {m_dir.string(), {"这是一个文件夹"}},
        {"/dev/zero", {"/dev/zero", "第 1 行"}},
        {Workbook("dtd.xlsx", "<?xml version=\"1.0\"?><!DOCTYPE x []><worksheet/>"),
         {"dtd.xlsx", "xl/worksheets/sheet1.xml", "DTD"}},
        {Workbook("a0.xlsx", SheetXml(inline1)), {"a0.xlsx", "“A0”"}},
        {Workbook("cell.xlsx", SheetXml(bigCell)), {"cell.xlsx", "1048576 字节"}},
        {Workbook("twice.xlsx", SheetXml(""), {{"xl/worksheets/sheetX.xml", SheetXml("")}}),
         {"twice.xlsx", "xl/worksheets/sheet1.xml", "两次"}},
        {Workbook("locked.xlsx", SheetXml(""), {}, true),
         {"locked.xlsx", "xl/worksheets/sheet1.xml", "加密"}},
    };
    for (const Case& c : cases) {
        const std::string message = WindowMessage(c.path);
        EXPECT_NE(message, kGenericInputError) << c.path;
        for (const std::string& part : c.says)
            EXPECT_NE(message.find(part), std::string::npos) << message << " lacks " << part;
    }
}

// The window program's files by name: a FIFO, or a link to one, is refused
// at once (no writer is waited for), and so is a device; the command line,
// which leaves this off, reads a FIFO as before.
TEST_F(RefusedInputs, RegularFilesOnlyRefusesFifosWithoutBlocking) {
    const std::string fifo = (m_dir / "fifo.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (m_dir / "last.json").string();
    fs::create_symlink(fifo, link);
    static const Evaluation evaluation =
        Evaluate(ReadJudgementsFile(std::string(OSTREL_EXAMPLES) + "/judgements.json", 0));
    SetRegularFilesOnly(true);
    const auto refused = [](const std::function<void()>& use) {
        try {
            use();
        } catch (const CInputError& error) {
            return error.Kind();
        }
        return InputErrorKind::Other;
    };
    for (const std::string& path : {fifo, link, std::string("/dev/zero")}) {
        EXPECT_EQ(refused([&] { ReadJudgementsFile(path, -1); }), InputErrorKind::NotRegularFile)
            << path;
        EXPECT_EQ(refused([&] { CClassPass(path, -1, SheetOptions{}, evaluation.model); }),
                  InputErrorKind::NotRegularFile)
            << path;
        EXPECT_EQ(refused([&] { COutputFile out(path); }), InputErrorKind::NotRegularFile) << path;
    }
    EXPECT_NE(InputErrorMessage(CInputError("", InputErrorKind::NotRegularFile, {.file = fifo}))
                  .find("不是普通文件"),
              std::string::npos);
    SetRegularFilesOnly(false);
    std::thread writer([&] {
        std::ofstream(fifo) << ReadWholeInput(std::string(OSTREL_EXAMPLES) + "/judgements.json", -1,
                                              1 << 20);
    });
    EXPECT_NO_THROW(ReadJudgementsFile(fifo, -1));
    writer.join();
}

} // namespace
