// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Csv.h"

#include "grading/Input.h"
#include "grading/InputError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

CCsvRowTooLong::CCsvRowTooLong(const std::string& source, std::size_t line)
    : CInputError(source + ":" + std::to_string(line) +
                      ": the row is longer than 1 MiB (the most a row or a field may hold)",
                  InputErrorKind::RowTooLong,
                  {.file = source, .line = line, .limit = kCsvMaxRowBytes}),
      m_source(source), m_line(line) {}

CCsvReader::CCsvReader(int fd, std::string source, SheetEncoding encoding)
    : m_source(std::move(source)),
      m_decoder(std::make_unique<CTextDecoder>(fd, m_source, encoding)) {}

std::string_view CCsvReader::Peek() {
    if (m_pos == m_end)
        Fill();
    return std::string_view(m_pos, static_cast<std::size_t>(m_end - m_pos));
}

CCsvReader::CCsvReader(std::string_view data, std::string source, bool atStart)
    : m_source(std::move(source)), m_started(!atStart), m_memory(data), m_fromMemory(true) {}

bool CCsvReader::Fill() {
    if (m_eof)
        return false;
    if (m_fromMemory) {
        m_pos = m_memory.data();
        m_end = m_memory.data() + m_memory.size();
        m_eof = true;
        m_bytesRead = m_memory.size();
        return m_pos != m_end;
    }
    const std::string_view text = NextDecoded(m_line);
    if (text.empty()) {
        m_eof = true;
        return false;
    }
    m_pos = text.data();
    m_end = text.data() + text.size();
    return true;
}

std::string_view CCsvReader::NextDecoded(std::size_t line) {
    const std::string_view text = m_decoder->Next();
    // Every byte before the bad one has been parsed: `line` is the one that
    // holds it.
    if (text.empty() && !m_decoder->Problem().empty())
        throw EncodingError(
            m_source, line,
            {m_decoder->Problem(), m_decoder->ProblemBytes(), m_decoder->ProblemIsCutCharacter()},
            m_decoder->HowRead(), m_decoder->EncodingText());
    return text;
}

CInputError EncodingError(const std::string& source, std::size_t line, const DecodeProblem& problem,
                          const std::string& howRead, std::string_view encoding) {
    return CInputError(
        source + ":" + std::to_string(line) + ": " + problem.text + " (read as " + howRead +
            "; --encoding chooses another)",
        problem.cutCharacter ? InputErrorKind::CutCharacter : InputErrorKind::NotInEncoding,
        {.file = source, .line = line, .value = problem.bytes, .encoding = std::string(encoding)});
}

void CCsvReader::EndField() {
    m_ends.push_back(m_text.size());
    m_state = State::FieldStart;
    CheckRowLength(m_ends.size() - 1);
}

void CCsvReader::CheckRowLength(std::size_t commas) const {
    // The fields' text and its commas: the row as read, but for its quotes.
    if (m_text.size() + commas > kCsvMaxRowBytes)
        throw CCsvRowTooLong(m_source, m_rowLine);
}

void CCsvReader::Problem(CsvProblem kind) {
    if (m_problem.empty()) {
        m_problem = kind == CsvProblem::QuoteNotClosed
                        ? "a quoted field is not closed"
                        : "text after the closing quote of a quoted field";
        m_problemKind = kind;
        m_problemField = m_ends.size();
    }
}

bool CCsvReader::Scan() {
    while (m_pos != m_end) {
        if (m_skipLf) {
            m_skipLf = false;
            if (*m_pos == '\n') {
                ++m_pos;
                continue;
            }
        }
        if (!m_inRow) {
            m_inRow = true;
            m_rowLine = m_line;
        }
        switch (m_state) {
        case State::FieldStart:
            if (*m_pos == '"') {
                ++m_pos;
                m_state = State::Quoted;
                continue;
            }
            m_state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            // The common case: copy up to the next comma or line end at once.
            const char* stop = m_pos;
            while (stop != m_end && *stop != m_separator && *stop != '\n' && *stop != '\r')
                ++stop;
            m_text.append(m_pos, static_cast<std::size_t>(stop - m_pos));
            m_pos = stop;
            CheckRowLength(m_ends.size());
            if (m_pos == m_end)
                return false;
            const char c = *m_pos++;
            EndField();
            if (c == m_separator)
                continue;
            // A line end ends the row. The LF of a CR LF is taken now when
            // it is in the block, so that the next row may take the fast
            // path; only one cut off by the block's end waits.
            ++m_line;
            if (!m_rowsSeen)
                m_firstCrLf = c == '\r';
            m_skipLf = c == '\r';
            if (m_skipLf && m_pos != m_end && *m_pos == '\n') {
                ++m_pos;
                m_skipLf = false;
            }
            m_inRow = false;
            return true;
        }
        case State::Quoted: {
            const char* stop = m_pos;
            while (stop != m_end && *stop != '"') {
                if (*stop == '\n')
                    ++m_line;
                ++stop;
            }
            m_text.append(m_pos, static_cast<std::size_t>(stop - m_pos));
            m_pos = stop;
            CheckRowLength(m_ends.size());
            if (m_pos == m_end)
                return false;
            ++m_pos;
            m_state = State::QuoteInQuoted;
            continue;
        }
        case State::QuoteInQuoted: {
            const char c = *m_pos;
            if (c == '"') {
                m_text += '"';
                ++m_pos;
                m_state = State::Quoted;
                continue;
            }
            if (c == m_separator || c == '\n' || c == '\r') {
                // The closing quote: the field ends as an unquoted one would.
                m_state = State::Unquoted;
                continue;
            }
            // "ab"c: the text is kept as it stands, and the row is marked.
            Problem(CsvProblem::TextAfterClosingQuote);
            m_state = State::Unquoted;
            continue;
        }
        }
    }
    return false;
}

void CCsvReader::Finish(CsvRow& row) {
    row.line = m_rowLine;
    row.plain = {};
    row.isPlain = false;
    row.fields.clear();
    std::size_t start = 0;
    for (const std::size_t end : m_ends) {
        row.fields.emplace_back(m_text.data() + start, end - start);
        start = end;
    }
    row.problem.swap(m_problem);
    m_problem.clear();
    row.problemField = m_problemField;
    row.problemKind = m_problemKind;
    m_problemKind = CsvProblem::None;
    m_rowsSeen = true;
}

namespace {

// The separators, line feeds, quotes and CRs among the `size` bytes at `p`
// (at most 16), as the bits of their places: one pass over a block finds
// every field of it. Sixteen bytes are compared at once where the
// processor has SSE2 (every x86-64).
inline unsigned SpecialBits(const char* p, std::size_t size, char separator) {
#ifdef __SSE2__
    if (size == 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(separator)),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))));
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }
#endif
    unsigned bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = p[i];
        if (c == separator || c == '\n' || c == '"' || c == '\r')
            bits |= 1u << i;
    }
    return bits;
}

} // namespace

bool CCsvReader::FastRow(CsvRow& row) {
    // The commas split the row, a quote or a CR that does not end the line
    // sends it to the full parser, the line feed finishes it.
    row.fields.clear();
    const char* field = m_pos;
    for (const char* block = m_pos; block != m_end;) {
        const std::size_t size = std::min<std::size_t>(16, static_cast<std::size_t>(m_end - block));
        for (unsigned bits = SpecialBits(block, size, m_separator); bits != 0; bits &= bits - 1) {
            const char* p = block + __builtin_ctz(bits);
            const char c = *p;
            if (c == m_separator) {
                row.fields.emplace_back(field, static_cast<std::size_t>(p - field));
                field = p + 1;
                continue;
            }
            if (c == '\r' && p + 1 != m_end && p[1] == '\n')
                ++p;
            else if (c != '\n')
                return false;
            const char* stop = c == '\r' ? p - 1 : p;
            // Only a row held in memory can be this long here; the full
            // parser refuses it.
            if (static_cast<std::size_t>(stop - m_pos) > kCsvMaxRowBytes)
                return false;
            row.fields.emplace_back(field, static_cast<std::size_t>(stop - field));
            row.plain = std::string_view(m_pos, static_cast<std::size_t>(stop - m_pos));
            // Another separator than the comma: written back as CSV, the
            // row's bytes would be one field.
            row.isPlain = m_separator == ',';
            row.line = m_line++;
            row.problem.clear();
            row.problemKind = CsvProblem::None;
            if (!m_rowsSeen)
                m_firstCrLf = c == '\r';
            m_rowsSeen = true;
            m_pos = p + 1;
            return true;
        }
        block += size;
    }
    return false;
}

bool CCsvReader::Next(CsvRow& row) {
    m_text.clear();
    m_ends.clear();
    while (true) {
        if (m_pos == m_end && !Fill())
            break;
        if (!m_started) {
            m_started = true;
            // A byte-order mark, which spreadsheet programs write, is not
            // part of the first column's name.
            static constexpr std::string_view kBom = "\xef\xbb\xbf";
            if (static_cast<std::size_t>(m_end - m_pos) >= kBom.size() &&
                std::string_view(m_pos, kBom.size()) == kBom)
                m_pos += kBom.size();
            continue;
        }
        // Most rows hold no quote and end in the block already read: their
        // fields are read where they lie, without a copy.
        if (!m_inRow && !m_skipLf && FastRow(row))
            return true;
        if (Scan()) {
            Finish(row);
            return true;
        }
    }
    // The input ended inside a row that has no line end of its own.
    if (!m_inRow || m_stopsShort)
        return false;
    if (m_state == State::Quoted)
        Problem(CsvProblem::QuoteNotClosed);
    EndField();
    m_inRow = false;
    Finish(row);
    return true;
}

void AppendCsvField(std::string& out, std::string_view field) {
    // A plain loop: find_first_of looks each byte up in the set with a call.
    bool plain = true;
    for (const char c : field)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            plain = false;
            break;
        }
    if (plain) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// The first `c` in [p, end), or end; the last one before end, or null.
const char* FindChar(const char* p, const char* end, char c) {
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return hit == nullptr ? end : static_cast<const char*>(hit);
}
const char* FindLastChar(const char* p, const char* end, char c) {
    return static_cast<const char*>(::memrchr(p, c, static_cast<std::size_t>(end - p)));
}
const char16_t* FindChar(const char16_t* p, const char16_t* end, char16_t c) {
    return std::find(p, end, c);
}
const char16_t* FindLastChar(const char16_t* p, const char16_t* end, char16_t c) {
    for (const char16_t* q = end; q != p;)
        if (*--q == c)
            return q;
    return nullptr;
}

template <class Char> std::size_t LastRowEndIn(std::basic_string_view<Char> text, Char separator) {
    const Char* const begin = text.data();
    const Char* const end = begin + text.size();
    const Char kQuote = '"', kLf = '\n', kCr = '\r';
    // A text without quotes, the common case: every LF ends a row (or is the
    // LF of a CR LF that does), and without any LF a CR does, unless it is
    // the last unit and its LF is still to come.
    if (FindChar(begin, end, kQuote) == end) {
        if (const Char* lf = FindLastChar(begin, end, kLf))
            return static_cast<std::size_t>(lf - begin) + 1;
        if (text.size() < 2)
            return 0;
        const Char* cr = FindLastChar(begin, end - 1, kCr);
        return cr == nullptr ? 0 : static_cast<std::size_t>(cr - begin) + 1;
    }
    CsvState state = CsvState::FieldStart;
    std::size_t last = 0;
    for (const Char* p = begin; p != end; ++p) {
        const Char c = *p;
        switch (state) {
        case CsvState::Quoted:
            // Everything up to the next quote is the field's text.
            p = FindChar(p, end, kQuote);
            if (p == end)
                return last;
            state = CsvState::QuoteInQuoted;
            continue;
        case CsvState::QuoteInQuoted:
            if (c == kQuote) {
                state = CsvState::Quoted;
                continue;
            }
            break;
        case CsvState::FieldStart:
            if (c == kQuote) {
                state = CsvState::Quoted;
                continue;
            }
            break;
        case CsvState::Unquoted:
            break;
        }
        if (c == separator) {
            state = CsvState::FieldStart;
        } else if (c == kLf) {
            state = CsvState::FieldStart;
            last = static_cast<std::size_t>(p - begin) + 1;
        } else if (c == kCr) {
            state = CsvState::FieldStart;
            if (p + 1 == end)
                return last; // its LF may be in the next block
            if (p[1] == kLf)
                ++p;
            last = static_cast<std::size_t>(p - begin) + 1;
        } else {
            state = CsvState::Unquoted;
        }
    }
    return last;
}

} // namespace

std::size_t CsvLastRowEnd(std::string_view text, char separator) {
    return LastRowEndIn(text, separator);
}

std::size_t CsvLastRowEnd(std::u16string_view text, char16_t separator) {
    return LastRowEndIn(text, separator);
}
