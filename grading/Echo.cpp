// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Echo.h"

#include <climits>
#include <cstdint>

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

void AppendCodeEscape(std::string& out, char32_t code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(code >> shift) & 0xf];
}

bool IsEscapedCode(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

} // namespace

std::size_t DecodeUtf8(std::string_view s, char32_t& code) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t length = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        length = 2;
        code = b0 & 0x1f;
        min = 0x80;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        length = 3;
        code = b0 & 0x0f;
        min = 0x800;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        length = 4;
        code = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3f);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

std::string EchoText(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    while (!text.empty()) {
        if (chars == maxChars) {
            out += "…";
            break;
        }
        ++chars;
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, code);
        if (length == 0) {
            AppendByteEscape(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        if (IsEscapedCode(code)) {
            if (code < 0x80)
                AppendByteEscape(out, static_cast<unsigned char>(code));
            else
                AppendCodeEscape(out, code);
        } else if (code == '"' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

// A JSON string: quotes, backslashes and every control (C0, DEL, C1) and
// bidirectional control escaped as \uXXXX, so that the file shows in any
// viewer as it reads; invalid UTF-8 as U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        char32_t code = 0;
        std::size_t length = DecodeUtf8(text, code);
        if (length == 0) {
            code = 0xFFFD;
            length = 1;
        }
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
                             (code >= 0x202A && code <= 0x202E) ||
                             (code >= 0x2066 && code <= 0x2069) || code == 0xFFFD;
        if (code == '"' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (control) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(code >> shift) & 0xf];
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    out += '"';
}

std::string PathText(std::string_view path) {
    if (path.empty())
        return "\"\"";
    return EchoText(path, PATH_MAX);
}

std::string Quoted(std::string_view text) {
    // Appended piece by piece: "\"" + std::string trips GCC 12's -Wrestrict
    // at -O3 with a false positive.
    std::string quoted = "\"";
    quoted += EchoText(text);
    quoted += '"';
    return quoted;
}
