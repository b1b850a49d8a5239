// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The graded sheet: every row of the score sheet as it was read, with the
// columns total, grade and error appended, line ends as the sheet had them.
// It is UTF-8 CSV with commas, whatever the sheet was; a byte-order mark
// first, when asked, lets Excel show its Chinese.
#pragma once

#include "grading/Csv.h"
#include "grading/Grader.h"
#include "grading/Output.h"
#include "grading/Sheet.h"
#include "grading/SheetOptions.h"

#include <cstddef>
#include <string>
#include <string_view>

class CGradedSheetWriter {
public:
    // Writes into `out`, which must outlive the writer; `bom`: a UTF-8
    // byte-order mark before the header.
    CGradedSheetWriter(CBufferedOutput& out, const CClassGrader& grader, std::string_view lineEnd,
                       bool bom = false, OutputLanguage language = OutputLanguage::En);

    // The header row: the sheet's fields, then total, grade, error (总分,
    // 等级, 错误 in Chinese), after the title rows.
    void Header();
    // One graded or bad row.
    void Row(const CsvRow& row, const RowGrade& grade);
    // The same row appended to `out` instead, so that a worker of a parallel
    // pass can write its rows into its own chunk.
    void AppendRow(std::string& out, const CsvRow& row, const RowGrade& grade) const;

private:
    CBufferedOutput& m_out;
    const CClassGrader& m_grader;
    std::string m_lineEnd;
    bool m_bom;
    OutputLanguage m_language;
};

// Whether the graded CSV of `sheet` starts with a byte-order mark: as
// `choice` says, or when the sheet had one or was not UTF-8.
bool GradedSheetWantsBom(BomChoice choice, const CSheetReader& sheet);
