// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as RFC 4180 describes it, read as a stream: quoted fields with commas,
// doubled quotes and line breaks inside, LF or CRLF line ends; the separator
// may be a semicolon or a tab instead of the comma. The bytes come decoded to
// UTF-8 (grading/Decode.h), so the parser sees UTF-8 only. One row is held at
// a time, so memory does not grow with the number of rows.
#pragma once

#include "grading/Decode.h"
#include "grading/InputError.h"
#include "grading/SheetOptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The longest row, and so the longest field, that is read: a score sheet's
// rows are a few hundred bytes, and a file with no line end (/dev/zero)
// would otherwise grow one row without limit.
inline constexpr std::size_t kCsvMaxRowBytes = 1 << 20;
// The most bytes a row within kCsvMaxRowBytes can take in the file, its line
// end included: every field quoted, every character of it a doubled quote.
inline constexpr std::size_t kCsvMaxRowRawBytes = 3 * kCsvMaxRowBytes + 4;

// A row past kCsvMaxRowBytes ("SOURCE:LINE: the row is longer than 1 MiB
// ..."), with its line kept, so that a reader of a part of the input that
// counts lines from that part can be placed in the whole.
class CCsvRowTooLong : public CInputError {
public:
    CCsvRowTooLong(const std::string& source, std::size_t line);
    const std::string& Source() const { return m_source; }
    std::size_t Line() const { return m_line; }

private:
    std::string m_source;
    std::size_t m_line;
};

// The quote rules every reading of CSV here follows, whatever the separator:
// a quote opens a quoted field only at the start of a field; inside one, a
// doubled quote is a quote and a separator or a line end is text; after the
// closing quote the field runs on to the next separator or line end. LF, CR
// LF and a lone CR each end a row outside quotes. The states of a field:
enum class CsvState : unsigned char { FieldStart, Unquoted, Quoted, QuoteInQuoted };

// Where a part of a CSV text that starts at a row start may be cut: just past
// the last row end in `text` that is sure to be one (a line end outside
// quotes, not a CR that may yet be followed by its LF), as CCsvReader reads
// rows with `separator`. 0 when there is none. The second reads UTF-16 code
// units, for a cutter that works before the decoding.
std::size_t CsvLastRowEnd(std::string_view text, char separator);
std::size_t CsvLastRowEnd(std::u16string_view text, char16_t separator);

// What a workbook's cell held, for a writer that keeps the cell types.
// NoSavedValue: a formula whose value the file does not hold.
enum class CellKind : unsigned char { Empty, Text, Number, Boolean, NoSavedValue };
// How a row's CSV is malformed.
enum class CsvProblem { None, TextAfterClosingQuote, QuoteNotClosed };

struct CsvRow {
    std::size_t line = 0;                 // where the row starts, from 1
    std::vector<std::string_view> fields; // valid until the next Next()
    // The row's bytes as read, without the line end, when none of its
    // fields is quoted or holds a CR (isPlain): written back as they are,
    // they are the same fields.
    std::string_view plain;
    bool isPlain = false;
    // What was malformed in the row ("a quoted field is not closed"), with
    // the field it was in; empty when nothing was.
    std::string problem;
    std::size_t problemField = 0;
    // Each field's cell type when the row comes from a workbook; empty for
    // CSV, whose fields are all text.
    std::vector<CellKind> kinds;
    CsvProblem problemKind = CsvProblem::None;
};

class CCsvReader {
public:
    // Reads `fd` (not closed here), decoded from `encoding`. `source` names
    // it in messages.
    CCsvReader(int fd, std::string source, SheetEncoding encoding = SheetEncoding::Detect);

    // The character between fields, ',' unless set before the first row.
    void SetSeparator(char separator) { m_separator = separator; }
    char Separator() const { return m_separator; }
    // The first block of the decoded input, before the first row is read,
    // to choose the separator from the header line.
    std::string_view Peek();
    // How the input is decoded; null for data given in memory.
    const CTextDecoder* Decoder() const { return m_decoder.get(); }
    CTextDecoder* Decoder() { return m_decoder.get(); }

    // The next row into `row`; false at the end of the input. A read error,
    // a row longer than kCsvMaxRowBytes, or a byte that is not of the input's
    // encoding, is a CInputError naming the source (and the line:
    // "SOURCE:LINE: ...").
    bool Next(CsvRow& row);

    // Whether the first row ended with CR (LF), so that a writer can answer
    // in kind.
    bool FirstRowEndedWithCrLf() const { return m_firstCrLf; }

    // The bytes read from the input so far (a block ahead of the rows
    // returned), for a progress bar against the file's size.
    std::uint64_t BytesRead() const { return m_decoder ? m_decoder->BytesRead() : m_bytesRead; }

    // Called with every block of bytes as it is read from the file, so that
    // a caller can checksum exactly the bytes the rows came from.
    void OnBlockRead(std::function<void(std::string_view)> observer) {
        if (m_decoder)
            m_decoder->OnBlockRead(std::move(observer));
    }

    // Reads `data` in memory with the same parser: as a whole input, or
    // (atStart false) as a part of one that starts at a row start, where a
    // byte-order mark is text.
    CCsvReader(std::string_view data, std::string source, bool atStart = true);

    // Where the reader stands between rows, for a caller that takes the rest
    // of the input over after the first rows: the bytes read but not parsed
    // yet, whether a LF right after them still belongs to the last row (it
    // ended with a CR), and the line the next row starts on.
    std::string_view Unparsed() const { return {m_pos, static_cast<std::size_t>(m_end - m_pos)}; }
    bool SkipsLf() const { return m_skipLf; }
    std::size_t Line() const { return m_line; }
    // The rest of the decoded input after Unparsed(), a block at a time:
    // empty at the end. A byte that is not of the encoding is the CInputError
    // that Next() would give on `line`, the line it is on.
    std::string_view NextDecoded(std::size_t line);

    // For data in memory that stops short of the input's end (at a byte
    // that is not of the encoding): a row it does not finish is not read,
    // and Line() is then the line the bytes stop on.
    void StopsShort() { m_stopsShort = true; }

    // Parses `data` as a whole input, calling `onRow` for each row: the same
    // parser without a file, for tests, the fuzzer and the benchmark.
    template <class F> static void ParseAll(std::string_view data, F&& onRow, char separator = ',');

private:
    using State = CsvState;

    bool Fill();
    // A whole row without quotes inside the block, split in place.
    bool FastRow(CsvRow& row);
    // Consumes input up to the end of one row; true when a row is complete.
    bool Scan();
    void EndField();
    // Refuses the row being read once it has grown past kCsvMaxRowBytes.
    void CheckRowLength(std::size_t commas) const;
    void Problem(CsvProblem kind);
    void Finish(CsvRow& row);

    std::string m_source;
    std::unique_ptr<CTextDecoder> m_decoder;
    char m_separator = ',';
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    bool m_eof = false;
    bool m_started = false;  // the BOM check is done
    bool m_skipLf = false;   // the last row ended with CR: a LF right after it belongs to it
    bool m_inRow = false;    // a byte of the current row has been read
    bool m_rowsSeen = false; // the first row has ended
    bool m_firstCrLf = false;
    State m_state = State::FieldStart;
    std::size_t m_line = 1;          // the line being read
    std::size_t m_rowLine = 1;       // where the current row started
    std::string m_text;              // the current row's field texts, back to back
    std::vector<std::size_t> m_ends; // end of each finished field in m_text
    std::string m_problem;
    std::size_t m_problemField = 0;
    CsvProblem m_problemKind = CsvProblem::None;

    std::uint64_t m_bytesRead = 0;

    // Data given in memory instead of a file.
    std::string_view m_memory;
    bool m_fromMemory = false;
    bool m_stopsShort = false;
};

// A byte of the input that is not of its encoding ("SOURCE:LINE: \xA3\x20 is
// not GB18030 (read as ...; --encoding chooses another)"): `problem` as
// the decoder says it, `howRead` its HowRead(), `encoding` its EncodingText().
CInputError EncodingError(const std::string& source, std::size_t line, const DecodeProblem& problem,
                          const std::string& howRead, std::string_view encoding);

// `field` as RFC 4180 writes it: in double quotes, with its quotes doubled,
// when it holds a comma, a quote or a line break; as it is otherwise.
void AppendCsvField(std::string& out, std::string_view field);

template <class F> void CCsvReader::ParseAll(std::string_view data, F&& onRow, char separator) {
    CCsvReader reader(data, "memory");
    reader.m_separator = separator;
    CsvRow row;
    while (reader.Next(row))
        onRow(row);
}
