#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Seed spreadsheets for OdsFuzz in DIR: a small class with title rows, value
types, repeated and covered cells and an annotation, and hostile ones
(repeats past every bound, an entity, deep nesting), content.xml stored so
that the fuzzer's mutations reach the XML.

Usage: make-ods-seeds.py DIR"""
import os
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
LABELS = ("作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,出错几率,纠错能力,"
          "老师评价,工作评价,获得证书,获得奖励").split(",")
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')


def doc(name, body, prolog=""):
    content = ('<?xml version="1.0"?>%s<office:document-content %s><office:body>'
               "<office:spreadsheet>%s</office:spreadsheet></office:body>"
               "</office:document-content>" % (prolog, NS, body))
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_STORED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content)


def text(t):
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % t


def num(v, rep=1):
    return ('<table:table-cell table:number-columns-repeated="%d" office:value-type="float" '
            'office:value="%s"><text:p>%s</text:p></table:table-cell>' % (rep, v, v))


header = "<table:table-row>" + text("学号") + "".join(text(l) for l in LABELS) + "</table:table-row>"
rows = ("<table:table-row>" + text("XX大学 成绩登记表") + "</table:table-row>" + header +
        '<table:table-row table:number-rows-repeated="2">' + text("1") + num(5, 10) +
        '<table:table-cell office:value-type="percentage" office:value="0.5"><text:p>50%</text:p>'
        "<office:annotation><text:p>批注</text:p></office:annotation></table:table-cell>"
        '<table:table-cell office:value-type="boolean" office:boolean-value="true"/></table:table-row>'
        "<table:table-row>" + text("2") + "<table:covered-table-cell/>" + text("缺考") + num(1, 10) +
        '<table:table-cell table:number-columns-repeated="1000"/></table:table-row>'
        '<table:table-row table:number-rows-repeated="1048000"><table:table-cell/></table:table-row>')
doc("class", '<table:table table:name="说明"/><table:table table:name="成绩">%s</table:table>' % rows)
doc("wide", '<table:table table:name="a"><table:table-row>%s</table:table-row></table:table>'
    % num(1, 100000))
doc("long", '<table:table table:name="a"><table:table-row table:number-rows-repeated="4000000">'
    "%s</table:table-row></table:table>" % num(1))
doc("deep", '<table:table table:name="a"><table:table-row><table:table-cell>%s%s'
    "</table:table-cell></table:table-row></table:table>" % ("<text:span>" * 100, "</text:span>" * 100))
doc("entity", '<table:table table:name="a"/>', '<!DOCTYPE x [<!ENTITY a "aaaa">]>')
