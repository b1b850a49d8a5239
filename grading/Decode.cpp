// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Decode.h"

#include "grading/Echo.h"
#include "grading/Input.h"
#include "grading/InputError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The encoding is decided on this much of the input, or all of a shorter one.
constexpr std::size_t kDecideBytes = 64 * 1024;
// One read; the raw buffer holds a read and a character cut off before it.
constexpr std::size_t kReadBytes = kIoBlockSize;

iconv_t NoIconv() {
    return reinterpret_cast<iconv_t>(-1);
}

// Up to four bytes as \xHH, for a message about bytes that are not text.
std::string HexBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text += "\\x";
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

// Where the run of ASCII bytes from `p` ends.
char* AsciiRunEnd(char* p, char* end) {
#ifdef __SSE2__
    while (end - p >= 16) {
        const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (high != 0)
            return p + __builtin_ctz(static_cast<unsigned>(high));
        p += 16;
    }
#endif
    while (p != end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

} // namespace

std::size_t ValidUtf8Prefix(std::string_view data, bool& cutOff) {
    cutOff = false;
    const char* const begin = data.data();
    const char* const end = begin + data.size();
    const char* p = begin;
    while (p != end) {
#ifdef __SSE2__
        // Runs of ASCII, which is most of a score sheet, sixty-four bytes at
        // a time, then sixteen.
        while (end - p >= 64) {
            const auto* at = reinterpret_cast<const __m128i*>(p);
            const __m128i any =
                _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                             _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
            if (_mm_movemask_epi8(any) != 0)
                break;
            p += 64;
        }
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // The ASCII bytes before the first that is not are passed at once.
            if (const int high = _mm_movemask_epi8(chunk); high != 0) {
                p += __builtin_ctz(static_cast<unsigned>(high));
                break;
            }
            p += 16;
        }
        if (p == end)
            break;
#endif
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        // The common characters of a Chinese sheet, three bytes whose lead
        // leaves no overlong form or surrogate (E1-EC, EE-EF), and two-byte
        // ones, checked here at once, a name's characters one after another.
        const char* const run = p;
        while (end - p >= 3) {
            const auto b0 = static_cast<unsigned char>(p[0]);
            const auto b1 = static_cast<unsigned char>(p[1]);
            const auto b2 = static_cast<unsigned char>(p[2]);
            if (b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED && (b1 & 0xC0) == 0x80 &&
                (b2 & 0xC0) == 0x80) {
                p += 3;
                continue;
            }
            if (b0 >= 0xC2 && b0 <= 0xDF && (b1 & 0xC0) == 0x80) {
                p += 2;
                continue;
            }
            break;
        }
        if (p != run)
            continue;
        char32_t code = 0;
        const std::size_t length =
            DecodeUtf8(std::string_view(p, static_cast<std::size_t>(end - p)), code);
        if (length != 0) {
            p += length;
            continue;
        }
        // Not whole here: a lead byte whose continuation bytes so far are
        // good, cut off by the end, may yet be finished by what follows.
        const auto lead = static_cast<unsigned char>(*p);
        const std::size_t need = lead >= 0xC2 && lead <= 0xDF   ? 2
                                 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                : 0;
        const auto left = static_cast<std::size_t>(end - p);
        if (need != 0 && left < need) {
            bool continuations = true;
            for (std::size_t i = 1; i < left; ++i)
                if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
                    continuations = false;
            cutOff = continuations;
        }
        break;
    }
    return static_cast<std::size_t>(p - begin);
}

CTextDecoder::CTextDecoder(int fd, std::string source, SheetEncoding encoding)
    : m_fd(fd), m_source(std::move(source)), m_encoding(encoding), m_raw(kDecideBytes + 8),
      m_iconv(NoIconv()) {}

CTextDecoder::~CTextDecoder() {
    if (m_iconv != NoIconv())
        iconv_close(static_cast<iconv_t>(m_iconv));
}

bool CTextDecoder::ReadMore() {
    if (m_eof)
        return false;
    if (m_begin != 0) {
        std::memmove(m_raw.data(), m_raw.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_raw.size() < m_end + kReadBytes)
        m_raw.resize(m_end + kReadBytes);
    while (true) {
        const ssize_t got = ::read(m_fd, m_raw.data() + m_end, kReadBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw CannotRead(m_source, errno);
        if (got == 0) {
            m_eof = true;
            return false;
        }
        if (m_onBlock)
            m_onBlock(std::string_view(m_raw.data() + m_end, static_cast<std::size_t>(got)));
        m_end += static_cast<std::size_t>(got);
        m_bytesRead += static_cast<std::uint64_t>(got);
        return true;
    }
}

void CTextDecoder::Decide() {
    m_decided = true;
    // The decision is the first kDecideBytes' alone, however much one read
    // brought.
    const std::string_view data(m_raw.data(), std::min(m_end, kDecideBytes));
    // A zip's signature: a workbook given without its name (on the standard
    // input, or under another ending), which would otherwise be refused as
    // text that is not GB18030.
    if (data.starts_with("PK\x03\x04"))
        throw CInputError(m_source +
                              ": a zip archive, as an Excel workbook is; a workbook is read from a "
                              "file whose name ends in .xlsx",
                          InputErrorKind::ZipAsText, {.file = m_source});
    struct Mark {
        std::string_view bytes;
        SheetEncoding encoding;
    };
    static constexpr Mark kMarks[] = {{"\xef\xbb\xbf", SheetEncoding::Utf8},
                                      {"\xff\xfe", SheetEncoding::Utf16Le},
                                      {"\xfe\xff", SheetEncoding::Utf16Be}};
    for (const Mark& mark : kMarks) {
        if (!data.starts_with(mark.bytes))
            continue;
        // A forced encoding still drops its own mark.
        if (m_encoding != SheetEncoding::Detect && m_encoding != mark.encoding)
            continue;
        m_how = m_encoding == SheetEncoding::Detect ? How::Bom : How::Forced;
        m_encoding = mark.encoding;
        m_hadBom = true;
        m_begin = mark.bytes.size();
        break;
    }
    if (m_encoding == SheetEncoding::Detect) {
        // UTF-8 first: GB18030 accepts most UTF-8 byte pairs and would turn
        // UTF-8 text into other Chinese characters without a word.
        bool cutOff = false;
        const std::size_t valid = ValidUtf8Prefix(data, cutOff);
        const bool utf8 = valid == data.size() || (cutOff && (!m_eof || data.size() < m_end));
        m_encoding = utf8 ? SheetEncoding::Utf8 : SheetEncoding::Gb18030;
        m_how = utf8 ? How::ValidUtf8 : How::NotUtf8;
    }
    if (m_encoding != SheetEncoding::Utf8) {
        m_iconv = iconv_open("UTF-8", std::string(EncodingName(m_encoding)).c_str());
        if (m_iconv == NoIconv())
            throw CInputError(m_source + ": cannot decode " +
                                  std::string(EncodingName(m_encoding)) + ": " + ErrorText(errno),
                              InputErrorKind::CannotDecode,
                              {.file = m_source,
                               .systemError = errno,
                               .encoding = std::string(EncodingName(m_encoding))});
        m_out.resize(2 * (kDecideBytes + kReadBytes) + 16);
    }
}

std::string_view CTextDecoder::EncodingText() const {
    return EncodingName(m_encoding);
}

std::string CTextDecoder::HowRead() const {
    std::string text(EncodingName(m_encoding));
    switch (m_how) {
    case How::Forced:
        return text + " (as --encoding says)";
    case How::Bom:
        return text + " (its byte-order mark)";
    case How::ValidUtf8:
        return text + " (no byte-order mark, valid UTF-8)";
    case How::NotUtf8:
        return text + " (no byte-order mark, not UTF-8)";
    }
    return text;
}

std::string_view CTextDecoder::PassUtf8() {
    const std::string_view data(m_raw.data() + m_begin, m_end - m_begin);
    bool cutOff = false;
    const std::size_t valid = ValidUtf8Prefix(data, cutOff);
    m_begin += valid;
    if (valid != data.size() && !cutOff) {
        m_problemBytes = HexBytes(data.substr(valid, 1));
        m_problem = m_problemBytes + " is not UTF-8";
    }
    return data.substr(0, valid);
}

std::string_view CTextDecoder::Convert() {
    if (m_out.size() < 2 * (m_end - m_begin) + 16)
        m_out.resize(2 * (m_end - m_begin) + 16);
    char* in = m_raw.data() + m_begin;
    std::size_t inLeft = m_end - m_begin;
    char* out = m_out.data();
    std::size_t outLeft = m_out.size();
    const std::size_t done = iconv(static_cast<iconv_t>(m_iconv), &in, &inLeft, &out, &outLeft);
    const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
    m_begin = static_cast<std::size_t>(in - m_raw.data());
    if (error == EILSEQ) {
        m_problemBytes = HexBytes(std::string_view(in, inLeft < 2 ? inLeft : 2));
        m_problem = m_problemBytes + " is not " + std::string(EncodingName(m_encoding));
    }
    // EINVAL: a character cut off by the end of the block stays for the
    // next one; E2BIG cannot happen with twice the input's room.
    return std::string_view(m_out.data(), static_cast<std::size_t>(out - m_out.data()));
}

std::string_view CTextDecoder::Next() {
    if (!m_problem.empty())
        return {};
    if (!m_decided) {
        // A pipe is decided on its first whole line instead, so that rows
        // written into it slowly are graded as they come.
        struct stat info {};
        const bool file = ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode);
        while (m_end < kDecideBytes &&
               (file || m_end < 4 || std::memchr(m_raw.data(), '\n', m_end) == nullptr) &&
               ReadMore()) {
        }
        Decide();
    }
    while (true) {
        const std::size_t begin = m_begin;
        const std::string_view text = m_encoding == SheetEncoding::Utf8 ? PassUtf8() : Convert();
        if (!text.empty()) {
            m_lastBegin = begin;
            m_lastSize = text.size();
        }
        if (!text.empty() || !m_problem.empty())
            return text;
        if (!ReadMore()) {
            if (m_begin != m_end) {
                m_problemBytes =
                    HexBytes(std::string_view(m_raw.data() + m_begin, m_end - m_begin));
                m_problemCut = true;
                m_problem = "the input ends inside a character (" + m_problemBytes + ")";
            }
            return {};
        }
    }
}

std::string CTextDecoder::TakeRest(std::string_view unparsed) {
    std::size_t from = m_begin;
    if (!unparsed.empty() && m_encoding == SheetEncoding::Utf8) {
        // The text is the bytes themselves.
        from = m_begin - unparsed.size();
    } else if (!unparsed.empty()) {
        // The last block converted again with only the room of its text
        // before `unparsed`: iconv stops just past the bytes that text came
        // from.
        const iconv_t cd = iconv_open("UTF-8", std::string(EncodingName(m_encoding)).c_str());
        if (cd == NoIconv())
            throw CInputError(m_source + ": cannot decode " +
                              std::string(EncodingName(m_encoding)) + ": " + ErrorText(errno));
        std::string room(m_lastSize - unparsed.size(), '\0');
        char* in = m_raw.data() + m_lastBegin;
        std::size_t inLeft = m_begin - m_lastBegin;
        char* out = room.data();
        std::size_t outLeft = room.size();
        iconv(cd, &in, &inLeft, &out, &outLeft);
        iconv_close(cd);
        from = static_cast<std::size_t>(in - m_raw.data());
    }
    std::string rest(m_raw.data() + from, m_end - from);
    m_begin = m_end;
    return rest;
}

CChunkDecoder::CChunkDecoder(SheetEncoding encoding, const std::string& source)
    : m_encoding(encoding), m_iconv(NoIconv()) {
    if (encoding == SheetEncoding::Utf8)
        return;
    m_iconv = iconv_open("UTF-8", std::string(EncodingName(encoding)).c_str());
    if (m_iconv == NoIconv())
        throw CInputError(source + ": cannot decode " + std::string(EncodingName(encoding)) + ": " +
                          ErrorText(errno));
}

CChunkDecoder::~CChunkDecoder() {
    if (m_iconv != NoIconv())
        iconv_close(static_cast<iconv_t>(m_iconv));
}

std::string_view CChunkDecoder::Decode(std::string_view raw, bool last, std::string& out,
                                       DecodeProblem& problem) {
    problem = {};
    const auto notOf = [&](std::string_view bytes) {
        problem.bytes = HexBytes(bytes);
        problem.text = problem.bytes + " is not " + std::string(EncodingName(m_encoding));
    };
    const auto cutOff = [&](std::string_view bytes) {
        problem.bytes = HexBytes(bytes);
        problem.cutCharacter = true;
        problem.text = "the input ends inside a character (" + problem.bytes + ")";
    };
    if (m_encoding == SheetEncoding::Utf8) {
        bool cut = false;
        const std::size_t valid = ValidUtf8Prefix(raw, cut);
        if (valid != raw.size()) {
            if (!cut)
                notOf(raw.substr(valid, 1));
            else if (last)
                cutOff(raw.substr(valid));
        }
        return raw.substr(0, valid);
    }
    // Twice the input's room, as CTextDecoder gives it: iconv never runs out.
    if (out.size() < 2 * raw.size() + 16)
        out.resize(2 * raw.size() + 16);
    const auto cd = static_cast<iconv_t>(m_iconv);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(raw.data());
    char* const end = in + raw.size();
    char* to = out.data();
    if (m_encoding == SheetEncoding::Gb18030) {
        // GB18030's ASCII is UTF-8's: its runs, most of a sheet, are copied,
        // and iconv converts only the characters between them, each stretch
        // cut where a character ends (a lead byte and one more, or three
        // more when the next is a digit). A stretch iconv stops in goes on
        // below, converted to the end of the chunk as a whole, so that an
        // error is the one it gives there.
        while (in != end) {
            char* p = AsciiRunEnd(in, end);
            std::memcpy(to, in, static_cast<std::size_t>(p - in));
            to += p - in;
            in = p;
            while (p != end && static_cast<unsigned char>(*p) >= 0x80) {
                const bool four = end - p >= 2 && p[1] >= '0' && p[1] <= '9';
                p += std::min<std::ptrdiff_t>(four ? 4 : 2, end - p);
            }
            std::size_t stretch = static_cast<std::size_t>(p - in);
            std::size_t room = static_cast<std::size_t>(out.data() + out.size() - to);
            if (stretch == 0 ||
                iconv(cd, &in, &stretch, &to, &room) == static_cast<std::size_t>(-1))
                break;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    std::size_t inLeft = static_cast<std::size_t>(end - in);
    std::size_t outLeft = static_cast<std::size_t>(out.data() + out.size() - to);
    const std::size_t done = inLeft == 0 ? 0 : iconv(cd, &in, &inLeft, &to, &outLeft);
    const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
    if (error == EILSEQ)
        notOf(std::string_view(in, inLeft < 2 ? inLeft : 2));
    else if (error == EINVAL && last)
        cutOff(std::string_view(in, inLeft));
    return std::string_view(out.data(), static_cast<std::size_t>(to - out.data()));
}
