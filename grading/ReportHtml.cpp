// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/ReportHtml.h"

#include "grading/Echo.h"

#include "engine/NumberText.h"

#include <cmath>

namespace {

// What an HTML document may not hold as a character: the parser reports
// controls (but tab, line feed and form feed) and noncharacters as errors.
bool IsForbiddenInHtml(char32_t code) {
    if (code == '\t' || code == '\n')
        return false;
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f))
        return true;
    return (code >= 0xfdd0 && code <= 0xfdef) || (code & 0xfffe) == 0xfffe;
}

// Pieces appended one by one: "text" + std::string chains trip GCC 12's
// -Wrestrict at -O3 with a false positive.
template <class... Pieces> void Append(std::string& out, const Pieces&... pieces) {
    (out.append(std::string_view(pieces)), ...);
}

} // namespace

void AppendHtml(std::string& out, std::string_view text) {
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, code);
        if (length == 0 || IsForbiddenInHtml(code)) {
            out += "\xef\xbf\xbd"; // U+FFFD
            text.remove_prefix(length == 0 ? 1 : length);
            continue;
        }
        // A bidirectional control would reorder the text around it ("abc
        // exe.txt" from "abc\u202etxt.exe"): it is shown as its code, as
        // the terminal messages show it.
        if ((code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069)) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(code >> shift) & 0xf];
            text.remove_prefix(length);
            continue;
        }
        switch (code) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
}

void AppendIsolatedHtml(std::string& out, std::string_view text) {
    out += "<bdi>";
    AppendHtml(out, text);
    out += "</bdi>";
}

std::string Html(std::string_view text) {
    std::string out;
    AppendHtml(out, text);
    return out;
}

std::string ExactNumber(double value, int decimals, std::string_view tag) {
    // FormatNumber gives digits, '.', 'e', '-' and the words NaN and
    // Infinity: nothing to escape.
    std::string out;
    Append(out, "<", tag, " title=\"", FormatNumber(value), "\">",
           std::isfinite(value) ? FormatFixed(value, decimals) : FormatNumber(value), "</", tag,
           ">");
    return out;
}

std::string SvgLength(double value) {
    std::string text = FormatFixed(value, 2);
    if (text == "-0.00")
        text = "0.00";
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

void AppendSvgRect(std::string& out, double x, double y, double width, double height,
                   std::string_view cssClass, std::string_view title) {
    Append(out, "<rect x=\"", SvgLength(x), "\" y=\"", SvgLength(y), "\" width=\"",
           SvgLength(width), "\" height=\"", SvgLength(height), "\" class=\"", cssClass, "\"");
    if (title.empty()) {
        out += "/>";
        return;
    }
    out += "><title>";
    AppendHtml(out, title);
    out += "</title></rect>";
}

void AppendSvgText(std::string& out, double x, double y, std::string_view html,
                   std::string_view cssClass, std::string_view anchor) {
    Append(out, "<text x=\"", SvgLength(x), "\" y=\"", SvgLength(y), "\" class=\"", cssClass,
           "\" text-anchor=\"", anchor, "\">", html, "</text>");
}

void AppendSvgLine(std::string& out, double x1, double y1, double x2, double y2,
                   std::string_view cssClass) {
    Append(out, "<line x1=\"", SvgLength(x1), "\" y1=\"", SvgLength(y1), "\" x2=\"", SvgLength(x2),
           "\" y2=\"", SvgLength(y2), "\" class=\"", cssClass, "\"/>");
}
