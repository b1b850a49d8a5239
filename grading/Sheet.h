// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A score sheet opened for reading, whatever it was saved as: CSV in UTF-8,
// GB18030 or UTF-16 with a comma, semicolon or tab between fields, or a
// sheet of an Excel workbook. Every front opens one the same way, from a
// path and the sheet options, and reads its rows as CsvRow.
#pragma once

#include "grading/Csv.h"
#include "grading/SheetOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CRowChunks;

class CSheetReader {
public:
    virtual ~CSheetReader() = default;

    // The next row; false at the end. Errors are CInputError.
    virtual bool Next(CsvRow& row) = 0;
    // The bytes of the file read so far, for progress against its size.
    virtual std::uint64_t BytesRead() const = 0;
    // Where a row's problem lies, for a message: "class.csv:7", or for a
    // workbook with the cell of `column` ("class.xlsx:成绩!D7"; the row's
    // first cell when `column` is npos).
    virtual std::string Where(const CsvRow& row, std::size_t column) const = 0;
    // Where a whole row is, for a message about it: "class.csv:3", or for a
    // workbook "class.xlsx:成绩!3".
    virtual std::string WhereRow(std::size_t line) const {
        return m_source + ":" + std::to_string(line);
    }
    // Told the header once it is found among the first rows: a workbook's
    // rows below it are as wide as it is.
    virtual void HeaderFound(const CsvRow& /*header*/) {}
    // How the sheet was read, for a refusal: "UTF-8 (its byte-order mark)
    // with comma separators".
    virtual std::string HowRead() const = 0;
    // Whether a graded CSV of it carries a byte-order mark when the user
    // leaves it to the program: when it had one or was not UTF-8, so that
    // Excel shows its Chinese.
    virtual bool WantsBom() const = 0;
    // The line end to answer it in kind.
    virtual std::string_view LineEnd() const = 0;
    // Whether it is a workbook's sheet, whose rows carry cell types.
    virtual bool IsWorkbook() const { return false; }
    // The CSV reader underneath, for a pass that takes the rest of its text
    // over (CParallelPass); null for a workbook.
    virtual CCsvReader* Csv() { return nullptr; }
    // Whether the rest of a sheet that is not CSV may be read in chunks of
    // rows on several threads, and those chunks, once the header is read:
    // null when it cannot be (CParallelPass then reads on with Next).
    virtual bool ReadsInChunks() const { return false; }
    virtual std::unique_ptr<CRowChunks> RowChunks();
    // Its name in messages.
    const std::string& Source() const { return m_source; }

protected:
    explicit CSheetReader(std::string source) : m_source(std::move(source)) {}
    std::string m_source;
};

// CSV from `fd` (not closed here): encoding and separator as `options` say
// or as the start of the input shows. `onBlock` sees every block of bytes as
// read (a checksum of the file).
std::unique_ptr<CSheetReader> OpenCsvSheet(int fd, std::string source, const SheetOptions& options,
                                           std::function<void(std::string_view)> onBlock = {});

// The sheet at `path` ("-": `standardInput`, as CSV): a workbook by its
// name's ending (.xlsx, .xls, .ods), CSV otherwise (and text with a
// byte-order mark under .xls, as some platforms save it); what
// to save them as. Errors are CInputError naming the file.
std::unique_ptr<CSheetReader> OpenSheet(const std::string& path, int standardInput,
                                        const SheetOptions& options,
                                        std::function<void(std::string_view)> onBlock = {});

// The separator that splits a row of `headerLines` (the lines the header
// may be on) into the measures' headers: of comma, semicolon and tab the one
// that yields most of them in one row, then the one that yields most fields
// in that row; comma when none splits any.
char ChooseSeparator(std::string_view headerLines, const SheetOptions& options);
