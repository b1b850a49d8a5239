// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The graded sheet as an Excel workbook, through libxlsxwriter in its
// constant-memory mode (a row is written and forgotten): every row as read,
// then total, grade and error. A workbook's cells keep their types; from CSV
// every column is text but the twelve scores and the total, so that a 学号
// like "0212" keeps its zero. The total shows two decimals, the header is
// bold and stays in view.
#pragma once

#include "grading/Csv.h"
#include "grading/Grader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CLibraryPrints;

class CGradedWorkbookWriter {
public:
    // Makes the workbook at `path` (overwritten), one sheet named `sheetName`.
    // `keepTypes`: the rows come from a workbook and carry their cell types.
    // Messages name the output `name` (the file the user asked for, where
    // `path` is its temporary file), whole.
    CGradedWorkbookWriter(const std::string& path, std::string name, const CClassGrader& grader,
                          bool keepTypes, const std::string& sheetName = "评分表");
    ~CGradedWorkbookWriter();
    CGradedWorkbookWriter(const CGradedWorkbookWriter&) = delete;
    CGradedWorkbookWriter& operator=(const CGradedWorkbookWriter&) = delete;

    void Header();
    void Row(const CsvRow& row, const RowGrade& grade);
    // Writes the workbook out; a CInputError naming the output when it
    // cannot.
    void Close();

private:
    void Check(int error, std::size_t row);
    // A CannotWrite error of the output: `what`, with what the library said
    // about it (it prints to the standard error, which is kept from the
    // user and put in the one message instead).
    CInputError WriteError(const std::string& what, const char* reason);

    std::string m_path;
    std::string m_name;
    const CClassGrader& m_grader;
    bool m_keepTypes;
    void* m_workbook = nullptr; // lxw_workbook
    void* m_sheet = nullptr;    // lxw_worksheet
    void* m_bold = nullptr;     // lxw_format
    void* m_twoDecimals = nullptr;
    std::uint32_t m_row = 0;
    std::vector<bool> m_isScore; // by column: one of the twelve measures
    std::unique_ptr<CLibraryPrints> m_prints;
};

// The total as the graded workbook stores it: the total to the 16
// significant digits the workbook's number holds, unless Excel, which rounds
// its 15 significant digits half away from zero, would show two decimals
// other than the grade text's; then the value the text shows, so that the
// cell and the grade always agree.
double StoredTotal(double total);
// A number cell's text (of a workbook graded into a workbook) as the number
// the graded workbook stores, when it reads as one exactly: whole (blanks
// around it and a plus sign aside), within the double range and finite.
// Otherwise none: the cell is written as its text.
std::optional<double> WorkbookNumber(std::string_view text);

// `value` to two decimals as Excel shows it with the format 0.00.
std::string ExcelTwoDecimals(double value);
