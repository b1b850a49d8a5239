// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The one error of the grading core: an input that cannot be used (a file
// that does not open or read, a judgements file or score sheet that is not
// one) or an output that cannot be written. Its text is one line in English
// that names the culprit, any echoed input passed through EchoText or
// Quoted; the command line shows it as it is. Its kind and details say the
// same in parts, for a front that words its messages in its own language.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

enum class InputErrorKind {
    Other,
    CannotOpen,     // file, systemError
    CannotRead,     // file, systemError
    TooLarge,       // file, limit
    CannotCreate,   // file (the output), systemError: no temporary file beside it
    CannotWrite,    // file (the output), systemError; value: the library's reason, if any
    NoHeader,       // file: the score sheet is empty
    MissingColumn,  // file, line, column: a measure label the header lacks
    RepeatedColumn, // file, line, column: a measure label named twice
    NotJson,        // file, limit (the byte where it stops; 0 when a number overflows)
    NotJudgements,  // file, key: the document is not a judgements file there
    BadJudgement,   // file, key, index, value: a value that is not a judgement
    // Judgements files.
    WrongValueCount,   // file, key, index (the values given), limit (the values it takes)
    JsonTooDeep,       // file, limit (levels)
    JsonTooManyValues, // file, limit
    JsonTooManyKeys,   // file, limit
    // Score sheets as text.
    RowTooLong,           // file, line, limit (bytes)
    NotInEncoding,        // file, line, value (the bytes), encoding
    CutCharacter,         // file, line, value (the bytes), encoding: the input ends inside one
    CannotDecode,         // file, encoding, systemError
    ZipAsText,            // file: a workbook under a name that does not end in .xlsx
    OldExcelFormat,       // file: an .xls (or another file that is no sheet)
    HeaderQuoteNotClosed, // file, line, index (the field, from 0)
    HeaderTextAfterQuote, // file, line, index
    // Workbooks.
    NotWorkbook,        // file, value (the zip library's reason)
    MissingPart,        // file, part
    DuplicatePart,      // file, part: two entries of one name
    ZipBomb,            // file, part, limit (how many times its packed size)
    EncryptedPart,      // file, part
    CannotReadPart,     // file, part, value (the zip library's reason)
    PartLongerThanSaid, // file, part
    BadXml,             // file, part, line, value (the XML parser's reason)
    XmlDoctype,         // file, part, line
    XmlTooDeep,         // file, part, line, limit
    CellTooLong,        // file, part, line, limit (bytes)
    BadRowNumber,       // file, part, line, value
    RowsOutOfOrder,     // file, part, line, index (the row), limit (the row before it)
    BadCellReference,   // file, part, line, value
    CellPastLastColumn, // file, part, line
    BadSharedString,    // file, part, line, value (the index), limit (how many there are)
    NoSheet,            // file
    SheetWithoutPart,   // file, sheet
    NoSuchSheet,        // file, value (as asked), limit (how many there are), sheet (their names)
    TemporaryFile,      // file (the sheet), systemError (0: the file came back short)
    OutOfMemory,        // file
    // The graded workbook.
    TooManyRows, // file (the output), limit
    // Options of the command line.
    BadColumnOption, // value
    UnknownMeasure,  // value (the option), column
    WeightCount,     // index (the weights given), limit (the files)
    BadWeight,       // value
    NotRegularFile,  // file: a FIFO, a device or a folder where the window program wants a file
    // Not a kind: how many there are, for a table that covers them all.
    Count,
};

struct InputErrorDetails {
    std::string file{}; // as the English line names it (echo-safe)
    std::size_t line = 0;
    std::string column{}; // a measure label
    std::string key{};    // a key of the judgements file
    std::size_t index = 0;
    std::string value{}; // the offending value, echo-safe; empty when none
    std::size_t limit = 0;
    int systemError = 0;    // errno
    std::string part{};     // a part of a workbook (xl/worksheets/sheet1.xml)
    std::string sheet{};    // a sheet's name, echo-safe
    std::string encoding{}; // as the sheet was read (GB18030)
};

class CInputError : public std::runtime_error {
public:
    explicit CInputError(const std::string& what) : std::runtime_error(what) {}
    CInputError(const std::string& what, InputErrorKind kind, InputErrorDetails details)
        : std::runtime_error(what), m_kind(kind), m_details(std::move(details)) {}

    InputErrorKind Kind() const { return m_kind; }
    const InputErrorDetails& Details() const { return m_details; }

private:
    InputErrorKind m_kind = InputErrorKind::Other;
    InputErrorDetails m_details;
};
