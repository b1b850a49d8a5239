// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/GradedSheet.h"

#include "engine/NumberText.h"

#include <array>

CGradedSheetWriter::CGradedSheetWriter(CBufferedOutput& out, const CClassGrader& grader,
                                       std::string_view lineEnd, bool bom, OutputLanguage language)
    : m_out(out), m_grader(grader), m_lineEnd(lineEnd), m_bom(bom), m_language(language) {}

void CGradedSheetWriter::Header() {
    std::string& buffer = m_out.Buffer();
    if (m_bom)
        buffer += "\xef\xbb\xbf";
    // Title rows as they were, their added columns empty.
    if (!m_grader.TitleRows().empty()) {
        RowGrade copied;
        copied.copied = true;
        for (const TitleRow& title : m_grader.TitleRows())
            AppendRow(buffer, title.View(), copied);
    }
    for (std::size_t i = 0; i < m_grader.FieldCount(); ++i) {
        AppendCsvField(buffer, m_grader.HeaderField(i));
        buffer += ',';
    }
    buffer += m_language == OutputLanguage::Zh ? "总分,等级,错误" : "total,grade,error";
    buffer += m_lineEnd;
    m_out.Commit();
}

void CGradedSheetWriter::Row(const CsvRow& row, const RowGrade& grade) {
    AppendRow(m_out.Buffer(), row, grade);
    m_out.Commit();
}

void CGradedSheetWriter::AppendRow(std::string& out, const CsvRow& row,
                                   const RowGrade& grade) const {
    if (row.isPlain) {
        out.append(row.plain);
        out += ',';
    } else {
        for (const std::string_view field : row.fields) {
            AppendCsvField(out, field);
            out += ',';
        }
    }
    // A short row is padded so that its total, grade and error stand in
    // their columns; a long one keeps every field it has.
    for (std::size_t i = row.fields.size(); i < m_grader.FieldCount(); ++i)
        out += ',';
    if (grade.graded) {
        // FormatNumber's text of a finite total, without its string.
        std::array<char, 64> text;
        out.append(text.data(), WriteShortest(text.data(), text.data() + text.size(), grade.total));
        out += ',';
        out += grade.grade; // a word and a number: nothing to quote
        out += ',';
    } else if (grade.copied) {
        out += ",,";
    } else {
        out += ',';
        out += grade.grade; // 未评分 for an excused student, empty for a bad row
        out += ',';
        AppendCsvField(out, JoinProblems(grade, m_language));
    }
    out += m_lineEnd;
}

bool GradedSheetWantsBom(BomChoice choice, const CSheetReader& sheet) {
    if (choice != BomChoice::Auto)
        return choice == BomChoice::Yes;
    return sheet.WantsBom();
}
