#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks a page written by ostrel-cli report, and prints its text.

The page must parse as HTML5 without a single parse error (html5lib's strict
mode), hold only the elements a report is made of, and refer to nothing
outside itself: no script, no link, no URL or file in any attribute or in its
style sheet. On success the page's text is printed, one text node a line, for
the caller to look for what it expects; on failure the reason goes to the
error stream and the exit status is 1.

Usage: report_check.py PAGE
"""
import re
import sys

import html5lib

ALLOWED = {
    "html", "head", "meta", "title", "style", "body", "header", "section", "figure", "div",
    "h1", "h2", "h3", "h4", "p", "br", "code", "span", "bdi", "ul", "ol", "li",
    "table", "caption", "thead", "tbody", "tr", "th", "td",
    "svg", "g", "rect", "line", "text", "desc",
}
# Attributes that can name another resource.
REFERENCES = {"src", "href", "srcset", "action", "data", "poster", "background", "formaction",
              "manifest", "ping", "xlink:href", "cite", "longdesc", "usemap", "lowsrc"}


def fail(message):
    print("report_check: " + message, file=sys.stderr)
    sys.exit(1)


def local(name):
    return name.rsplit("}", 1)[-1]


def main():
    raw = open(sys.argv[1], "rb").read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        fail("not UTF-8: %s" % e)
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        root = parser.parse(raw, transport_encoding="utf-8")
    except html5lib.html5parser.ParseError as e:
        fail("parse error: %s" % e)
    if root.get("lang") != "zh-CN":
        fail("the html element's lang is %r" % root.get("lang"))
    if not text.startswith("<!DOCTYPE html>"):
        fail("no HTML5 doctype")
    lines = []
    for element in root.iter():
        name = local(element.tag) if isinstance(element.tag, str) else "#comment"
        if name not in ALLOWED:
            fail("element <%s> in the page" % name)
        for attribute, value in element.attrib.items():
            attribute = local(attribute)
            if attribute in REFERENCES or attribute.startswith("on"):
                fail("attribute %s=%r on <%s>" % (attribute, value, name))
        if name == "style" and re.search(r"url\s*\(|@import|@font-face", element.text or "", re.I):
            fail("the style sheet refers to another file")
        if name not in ("style",) and element.text and element.text.strip():
            lines.append(element.text.strip())
        if element.tail and element.tail.strip():
            lines.append(element.tail.strip())
        if name == "meta" and element.get("charset", "").lower() not in ("", "utf-8"):
            fail("meta charset %r" % element.get("charset"))
    if re.search(r"[a-z]+://|\bfile:", text, re.I):
        fail("a URL in the page: %r" % re.search(r".{0,20}([a-z]+://|\bfile:).{0,20}", text, re.I).group(0))
    print("\n".join(lines))


main()
