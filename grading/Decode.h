// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A score sheet's bytes as UTF-8, whatever the encoding it was saved in: a
// byte-order mark decides (UTF-8, UTF-16LE, UTF-16BE), else the first 64 KiB
// do (strictly valid UTF-8 is UTF-8, anything else GB18030, which is what
// Chinese Excel and WPS write as "CSV"), unless the caller forces one; a
// pipe is decided on its first line instead, so that it streams. UTF-8 passes through checked; the
// others go through iconv as the blocks stream, so nothing grows with the size of the sheet.
#pragma once

#include "grading/SheetOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CTextDecoder {
public:
    // Reads `fd` (not closed here). `source` names it in messages.
    CTextDecoder(int fd, std::string source, SheetEncoding encoding = SheetEncoding::Detect);
    ~CTextDecoder();
    CTextDecoder(const CTextDecoder&) = delete;
    CTextDecoder& operator=(const CTextDecoder&) = delete;

    // The next block of UTF-8, never splitting a character, valid until the
    // next call; empty at the end of the input or at a byte that is not of
    // the encoding (Problem() then says which). A read error is a
    // CInputError naming the source.
    std::string_view Next();

    // Empty, or what stopped the input early ("\xA3\x20 is not GB18030"),
    // for the reader to name the line it stopped on.
    const std::string& Problem() const { return m_problem; }
    // The same in parts: the bytes ("0xA3 0x20"), and whether the input
    // ended inside a character rather than at a byte of another encoding.
    const std::string& ProblemBytes() const { return m_problemBytes; }
    bool ProblemIsCutCharacter() const { return m_problemCut; }
    std::string_view EncodingText() const;

    // Known once the first block has been asked for.
    SheetEncoding Encoding() const { return m_encoding; }
    bool HadBom() const { return m_hadBom; }
    // How the encoding was chosen, for a message: "GB18030 (no byte-order
    // mark, not UTF-8)".
    std::string HowRead() const;

    // The bytes read from the file so far, before decoding.
    std::uint64_t BytesRead() const { return m_bytesRead; }
    // Called with every block of bytes as read from the file.
    void OnBlockRead(std::function<void(std::string_view)> observer) {
        m_onBlock = std::move(observer);
    }
    const std::function<void(std::string_view)>& BlockObserver() const { return m_onBlock; }

    // For a caller that reads the rest of the file itself and decodes it
    // elsewhere (CChunkDecoder): the file, and the bytes as read from it
    // that `unparsed`, the end of the last block Next() gave, came from,
    // followed by those read but not decoded yet. The decoder is done with
    // after this.
    int Fd() const { return m_fd; }
    std::string TakeRest(std::string_view unparsed);

private:
    enum class How { Forced, Bom, ValidUtf8, NotUtf8 };

    // Reads more raw bytes after the unconsumed ones; false at the end.
    bool ReadMore();
    void Decide();
    std::string_view PassUtf8();
    std::string_view Convert();

    int m_fd;
    std::string m_source;
    SheetEncoding m_encoding;
    How m_how = How::Forced;
    bool m_decided = false;
    bool m_hadBom = false;
    bool m_eof = false;
    std::vector<char> m_raw;
    std::size_t m_begin = 0; // unconsumed raw bytes: [m_begin, m_end)
    std::size_t m_end = 0;
    // The raw bytes and the length of the text of the last block given.
    std::size_t m_lastBegin = 0;
    std::size_t m_lastSize = 0;
    std::vector<char> m_out;
    void* m_iconv = nullptr; // iconv_t, (iconv_t)-1 when none
    std::string m_problem;
    std::string m_problemBytes;
    bool m_problemCut = false;
    std::uint64_t m_bytesRead = 0;
    std::function<void(std::string_view)> m_onBlock;
};

// What stopped a decoding early, in parts: the whole text ("\xA3\x20 is not
// GB18030"), the bytes, and whether the input ended inside a character
// rather than at a byte of another encoding.
struct DecodeProblem {
    std::string text;
    std::string bytes;
    bool cutCharacter = false;
};

// Chunks of a sheet's bytes as read, each starting at a character, decoded
// to UTF-8 as CTextDecoder decodes them: the same text, and at a byte that is
// not of the encoding the same problem. One per thread.
class CChunkDecoder {
public:
    // `encoding` is a decided one (not Detect); `source` names the input.
    CChunkDecoder(SheetEncoding encoding, const std::string& source);
    ~CChunkDecoder();
    CChunkDecoder(const CChunkDecoder&) = delete;
    CChunkDecoder& operator=(const CChunkDecoder&) = delete;

    // `raw` as UTF-8: `raw` itself when the sheet is UTF-8, else a view of
    // `out`. It stops before a byte that is not of the encoding, and, when
    // `last` (the chunk ends the input), before a character cut off by the
    // end; `problem` then says what, as CTextDecoder does, and is cleared
    // otherwise.
    std::string_view Decode(std::string_view raw, bool last, std::string& out,
                            DecodeProblem& problem);

private:
    SheetEncoding m_encoding;
    void* m_iconv = nullptr; // iconv_t, (iconv_t)-1 for UTF-8
};

// The length of the longest prefix of `data` made of whole, well-formed
// UTF-8 characters. `cutOff` is set when what follows it is the start of
// a character cut off by the end of `data` (more bytes may finish it);
// otherwise the byte there is not UTF-8 (or there is none).
std::size_t ValidUtf8Prefix(std::string_view data, bool& cutOff);
