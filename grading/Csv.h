// CSV as RFC 4180 describes it, read as a stream: quoted fields with commas,
// doubled quotes and line breaks inside, UTF-8 with or without a byte-order
// mark, LF or CRLF line ends. One row is held at a time, so memory does not
// grow with the number of rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The longest row, and so the longest field, that is read: a score sheet's
// rows are a few hundred bytes, and a file with no line end (/dev/zero)
// would otherwise grow one row without limit.
inline constexpr std::size_t kCsvMaxRowBytes = 1 << 20;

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
};

class CCsvReader {
public:
    // Reads `fd` (not closed here). `source` names it in messages.
    CCsvReader(int fd, std::string source);

    // The next row into `row`; false at the end of the input. A read error,
    // and a row longer than kCsvMaxRowBytes, is a CInputError naming the
    // source (and the row's line: "SOURCE:LINE: ...").
    bool Next(CsvRow& row);

    // Whether the first row ended with CR (LF), so that a writer can answer
    // in kind.
    bool FirstRowEndedWithCrLf() const { return m_firstCrLf; }

    // The bytes read from the input so far (a block ahead of the rows
    // returned), for a progress bar against the file's size.
    std::uint64_t BytesRead() const { return m_bytesRead; }

    // Called with every block of bytes as it is read from the file, so that
    // a caller can checksum exactly the bytes the rows came from.
    void OnBlockRead(std::function<void(std::string_view)> observer) {
        m_onBlock = std::move(observer);
    }

    // Parses `data` as a whole input, calling `onRow` for each row: the same
    // parser without a file, for tests, the fuzzer and the benchmark.
    template <class F> static void ParseAll(std::string_view data, F&& onRow);

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    bool Fill();
    // One read of up to `room` bytes into `at`, counted and shown to the
    // block observer; 0 at the end of the input.
    std::size_t ReadInto(char* at, std::size_t room);
    // Reads on after the bytes of the first block until it holds `want`
    // bytes or the input ends: a pipe may deliver the first bytes one by one.
    void FillFirstBlock(std::size_t want);
    // A whole row without quotes inside the block, split in place.
    bool FastRow(CsvRow& row);
    // Consumes input up to the end of one row; true when a row is complete.
    bool Scan();
    void EndField();
    // Refuses the row being read once it has grown past kCsvMaxRowBytes.
    void CheckRowLength(std::size_t commas) const;
    void Problem(std::string_view what);
    void Finish(CsvRow& row);

    int m_fd;
    std::string m_source;
    std::array<char, 65536> m_block;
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

    std::uint64_t m_bytesRead = 0;
    std::function<void(std::string_view)> m_onBlock;

    // Data given in memory instead of a file.
    std::string_view m_memory;
    bool m_fromMemory = false;
};

// `field` as RFC 4180 writes it: in double quotes, with its quotes doubled,
// when it holds a comma, a quote or a line break; as it is otherwise.
void AppendCsvField(std::string& out, std::string_view field);

template <class F> void CCsvReader::ParseAll(std::string_view data, F&& onRow) {
    CCsvReader reader(-1, "memory");
    reader.m_memory = data;
    reader.m_fromMemory = true;
    CsvRow row;
    while (reader.Next(row))
        onRow(row);
}
