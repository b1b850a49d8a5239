// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of report's page: text made safe for HTML, numbers as the page
// shows them, and the few SVG shapes its diagrams are drawn with.
#pragma once

#include <string>
#include <string_view>

// `text` as HTML text or as a quoted attribute value: '&', '<', '>', '"' and
// '\'' as character references, so that a name or a CSV field shows as
// text and never as markup. Invalid UTF-8, controls other than tab and line
// feed, and noncharacters (none of which an HTML document may hold) become
// U+FFFD; bidirectional controls show as their code ("\u202e").
void AppendHtml(std::string& out, std::string_view text);

// AppendHtml's text in <bdi>, for a name, a date or a line the user gave:
// text of the other direction inside cannot reorder what follows it.
void AppendIsolatedHtml(std::string& out, std::string_view text);
std::string Html(std::string_view text);

// A number as the page shows it, `decimals` decimals, inside an element that
// carries the exact value (the shortest text that reads back to it) in its
// title: <span title="0.5118675184433549">0.5119</span>.
std::string ExactNumber(double value, int decimals, std::string_view tag = "span");

// SVG coordinates and lengths: fixed, two decimals at most, without trailing
// zeros, so that a drawing is the same bytes for the same numbers.
std::string SvgLength(double value);

// <rect> with the given class and an SVG <title> (the hover text of an SVG
// element) when `title` is not empty.
void AppendSvgRect(std::string& out, double x, double y, double width, double height,
                   std::string_view cssClass, std::string_view title = {});
// <text> of already escaped `html` at (x, y); `anchor` is start, middle or end.
void AppendSvgText(std::string& out, double x, double y, std::string_view html,
                   std::string_view cssClass, std::string_view anchor = "start");
void AppendSvgLine(std::string& out, double x1, double y1, double x2, double y2,
                   std::string_view cssClass);
