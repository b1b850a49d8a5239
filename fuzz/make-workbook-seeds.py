#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Seed workbooks for WorkbookFuzz in DIR: a small class with shared and
inline strings, numbers, booleans and a formula, and hostile ones (a
billion-laughs entity, deep nesting, a shared-string index past the end, a
zip bomb), their parts stored so that the fuzzer's mutations reach the XML.

Usage: make-workbook-seeds.py DIR"""
import os
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
LABELS = ("作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,出错几率,纠错能力,"
          "老师评价,工作评价,获得证书,获得奖励").split(",")
WORKBOOK = ('<?xml version="1.0"?><workbook xmlns:r="r"><sheets>'
            '<sheet name="成绩" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<?xml version="1.0"?><Relationships><Relationship Id="rId1" Type="worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')


def book(name, sheet, strings=None, method=zipfile.ZIP_STORED):
    with zipfile.ZipFile(os.path.join(out, name), "w", method) as z:
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", RELS)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        if strings is not None:
            z.writestr("xl/sharedStrings.xml", strings)


def column(i):
    return chr(ord("A") + i)


sst = "<sst>" + "".join("<si><t>%s</t></si>" % s for s in ["学号"] + LABELS) + "</sst>"
head = '<row r="1">' + "".join('<c r="%s1" t="s"><v>%d</v></c>' % (column(i), i)
                               for i in range(13)) + "</row>"
row2 = ('<row r="2"><c r="A2" t="inlineStr"><is><t>0212</t></is></c>' +
        "".join('<c r="%s2"><v>%d.5</v></c>' % (column(i + 1), i) for i in range(10)) +
        '<c r="L2" t="b"><v>1</v></c><c r="M2"><f>1+2</f><v>3</v></c></row>')
book("class.xlsx", "<worksheet><sheetData>" + head + row2 + "</sheetData></worksheet>", sst)
book("laughs.xlsx", '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaaaaaaaa">'
     '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><worksheet><sheetData><row>'
     '<c t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>')
book("deep.xlsx", "<worksheet>" + "<x>" * 200 + "</x>" * 200 + "</worksheet>")
book("index.xlsx", '<worksheet><sheetData><row><c t="s"><v>99999999999</v></c></row>'
     "</sheetData></worksheet>", sst)
book("bomb.xlsx", "<worksheet><sheetData>" + " " * (1 << 20) + "</sheetData></worksheet>",
     method=zipfile.ZIP_DEFLATED)
