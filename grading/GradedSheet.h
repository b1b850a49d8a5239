// The graded sheet: every row of the score sheet as it was read, with the
// columns total, grade and error appended, line ends as the sheet had them.
#pragma once

#include "grading/Csv.h"
#include "grading/Grader.h"
#include "grading/Output.h"

#include <cstddef>
#include <string>
#include <string_view>

class CGradedSheetWriter {
public:
    // Writes into `out`, which must outlive the writer.
    CGradedSheetWriter(CBufferedOutput& out, const CClassGrader& grader, std::string_view lineEnd);

    // The header row: the sheet's fields, then total, grade, error.
    void Header();
    // One graded or bad row.
    void Row(const CsvRow& row, const RowGrade& grade);

private:
    CBufferedOutput& m_out;
    const CClassGrader& m_grader;
    std::string m_lineEnd;
};
