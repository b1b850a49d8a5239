// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet of an Excel workbook (.xlsx, Office Open XML as Excel, WPS and
// LibreOffice write it), read as rows the way a CSV sheet is: the zip
// through libzip, the sheet's XML through expat a row at a time, so that
// memory does not grow with the rows. Shared strings stay in memory up to a
// budget and go to a temporary file past it.
#pragma once

#include "grading/Echo.h"
#include "grading/Sheet.h"
#include "grading/SheetOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The sheet options.sheet names (a name first, then a 1-based number; the
// first sheet when empty) of the workbook at `path`. `source` names it in
// messages; `onBlock` sees every byte of the file once, in order, before
// the first row. Errors are CInputError naming the workbook.
std::unique_ptr<CSheetReader> OpenWorkbookSheet(const std::string& path, std::string source,
                                                const SheetOptions& options,
                                                std::function<void(std::string_view)> onBlock = {},
                                                std::size_t sharedStringsBudget = 8u << 20);

// The sheet options.sheet names of the OpenDocument spreadsheet (.ods) at
// `path`, as OpenWorkbookSheet reads a workbook's: its content.xml through
// expat as it inflates, a row at a time.
std::unique_ptr<CSheetReader> OpenOdsSheet(const std::string& path, std::string source,
                                           const SheetOptions& options,
                                           std::function<void(std::string_view)> onBlock = {});

// A workbook held in memory, for the fuzzer: every row of its first sheet
// handed to `onRow` as its fields. Errors are CInputError.
void ReadWorkbookBytes(std::string_view bytes,
                       const std::function<void(std::size_t line, std::size_t fields)>& onRow);

// The same for an OpenDocument spreadsheet.
void ReadOdsBytes(std::string_view bytes,
                  const std::function<void(std::size_t line, std::size_t fields)>& onRow);

// Every byte of the file at `path` handed to `onBlock` once, in order (a
// checksum of the input, for a reader that then reads the file its own
// way); its size. `source` names it in a read error.
std::uint64_t ReadFileOnce(const std::string& path, const std::string& source,
                           const std::function<void(std::string_view)>& onBlock);

// "A" for column 0, "Z", "AA", ... as Excel names columns.
std::string ColumnName(std::size_t column);

// What the sheets of the three workbook formats (.xlsx, .ods, .xls) share:
// they are named in messages by sheet and cell ("class.xlsx:成绩!D7"), their
// rows below the header are as wide as it is, and a graded CSV of one has a
// byte-order mark and CRLF line ends, as Excel writes them.
class CWorkbookSheetReader : public CSheetReader {
public:
    std::string Where(const CsvRow& row, std::size_t column) const override {
        return m_source + ":" + EchoText(m_sheetName) + "!" +
               ColumnName(column == std::string_view::npos ? 0 : column) + std::to_string(row.line);
    }
    std::string WhereRow(std::size_t line) const override {
        return m_source + ":" + EchoText(m_sheetName) + "!" + std::to_string(line);
    }
    void HeaderFound(const CsvRow& header) override { m_headerWidth = header.fields.size(); }
    std::string HowRead() const override { return m_kind + ", sheet " + Quoted(m_sheetName); }
    bool WantsBom() const override { return true; }
    std::string_view LineEnd() const override { return "\r\n"; }
    bool IsWorkbook() const override { return true; }

    // The bytes of a file of `fileSize` read so far, when `done` of the
    // `total` bytes its sheet unpacks to are read.
    static std::uint64_t ShareOfFile(std::uint64_t fileSize, std::uint64_t done,
                                     std::uint64_t total) {
        if (total == 0)
            return fileSize;
        return static_cast<std::uint64_t>(static_cast<double>(fileSize) *
                                          static_cast<double>(done) / static_cast<double>(total));
    }

protected:
    // `kind` says what was read: "an Excel workbook".
    CWorkbookSheetReader(std::string source, std::string kind)
        : CSheetReader(std::move(source)), m_kind(std::move(kind)) {}

    std::string m_sheetName;
    std::size_t m_headerWidth = 0;

private:
    std::string m_kind;
};
