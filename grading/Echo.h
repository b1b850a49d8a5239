// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Input echoed in a message. A message may quote what the user gave (an
// argument, a file name, a CSV cell, a JSON key); the terminal that shows it
// must not act on it and one bad input must not flood the screen.
#pragma once

#include <string>
#include <string_view>

// At most this many characters of an echoed input are shown, then "…".
inline constexpr std::size_t kEchoMaxChars = 64;
// The argument parser's own messages quote an option or argument inside
// their wording; they get this much room.
inline constexpr std::size_t kParserMessageMaxChars = 160;

// `text` made safe for one line of a terminal: at most kEchoMaxChars
// characters followed by "…" when there are more; C0 and C1 controls, DEL
// and the bidirectional controls (U+202A..U+202E, U+2066..U+2069) escaped as
// \xHH or \uHHHH, each byte of invalid UTF-8 as \xHH, and '"' and '\' with a
// backslash.
std::string EchoText(std::string_view text, std::size_t maxChars = kEchoMaxChars);

// The length of the well-formed UTF-8 sequence at the start of `s` (not
// empty) and its code point, or 0 when the first byte does not start one
// (overlong forms, surrogates and values past U+10FFFF are not well formed).
std::size_t DecodeUtf8(std::string_view s, char32_t& code);

// `text` as a JSON string appended to `out`: quotes, backslashes and every
// control (C0, DEL, C1) and bidirectional control escaped as \uXXXX, so that
// it shows in any viewer as it reads; invalid UTF-8 as U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

// A path the user gave, as EchoText makes it safe but whole: two files in
// deep folders must not read as the same name. Only past the longest path
// the system opens (PATH_MAX) is it cut, as it is then no name of a file. An
// empty path shows as "".
std::string PathText(std::string_view path);

// EchoText in double quotes: "…".
std::string Quoted(std::string_view text);
