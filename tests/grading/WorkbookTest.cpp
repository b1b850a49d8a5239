// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook reader's shared strings past their memory budget, and the
// total the graded workbook stores, against Excel's rounding.
#include "grading/Workbook.h"
#include "grading/Evaluation.h"
#include "grading/GradedWorkbook.h"
#include "grading/Grader.h"
#include "grading/Judgements.h"

#include "engine/Hierarchy.h"
#include "engine/NumberText.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A workbook of `rows` students with names of their own, written by
// libxlsxwriter in its normal mode, which puts every text in the shared
// strings.
void WriteClass(const std::string& path, int rows) {
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "成绩");
    worksheet_write_string(sheet, 0, 0, "姓名", nullptr);
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(m + 1), kMeasureLabels[m], nullptr);
    for (int r = 1; r <= rows; ++r) {
        const std::string name = "学生 " + std::to_string(r) + " 号，名字长一些以便超出预算";
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), 0, name.c_str(), nullptr);
        for (std::size_t m = 0; m < kMeasureCount; ++m)
            worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(m + 1),
                                   static_cast<double>((r + m) % 10) + 0.5, nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

TEST(WorkbookReader, SpilledSharedStringsReadAsInMemory) {
    const fs::path path =
        fs::temp_directory_path() / ("ostrel-spill-" + std::to_string(::getpid()) + ".xlsx");
    WriteClass(path.string(), 3000);
    std::vector<std::string> inMemory, spilled;
    for (const std::size_t budget : {std::size_t{8} << 20, std::size_t{4096}}) {
        std::vector<std::string>& names = budget > 4096 ? inMemory : spilled;
        auto sheet = OpenWorkbookSheet(path.string(), "class.xlsx", SheetOptions{}, {}, budget);
        CsvRow row;
        while (sheet->Next(row)) {
            ASSERT_EQ(row.fields.size(), kMeasureCount + 1);
            names.emplace_back(row.fields[0]);
        }
    }
    fs::remove(path);
    ASSERT_EQ(inMemory.size(), 3001u);
    EXPECT_EQ(inMemory, spilled);
    EXPECT_EQ(spilled[2999], "学生 2999 号，名字长一些以便超出预算");
}

TEST(GradedWorkbook, ExcelShowsTheGradeTextsDecimals) {
    // Ties held exactly (4.125: the text rounds to even, Excel away from
    // zero), values just below a tie in binary that Excel's 15 digits make
    // one (2.675, 1.005), and plain totals.
    for (const double total : {4.125, 2.675, 1.005, 0.125, 4.385414542405015, 6.0, 0.0, 1000.0,
                               5.1660160508249175, 999.995}) {
        const double stored = StoredTotal(total);
        EXPECT_EQ(ExcelTwoDecimals(stored), FormatFixed2(total)) << total;
        EXPECT_LE(std::fabs(stored - total), 0.005 + 1e-12) << total;
    }
    EXPECT_EQ(ExcelTwoDecimals(4.125), "4.13");
    EXPECT_EQ(ExcelTwoDecimals(2.675), "2.68");
    EXPECT_EQ(ExcelTwoDecimals(0.004), "0.00");
    EXPECT_EQ(ExcelTwoDecimals(999.995), "1000.00");
    EXPECT_EQ(StoredTotal(4.125), 4.12);
    // Away from ties, the total to the 16 digits the workbook holds.
    EXPECT_EQ(StoredTotal(5.1660160508249175), 5.166016050824918);
}

} // namespace
