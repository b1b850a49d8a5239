#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""ostrel-cli grade on workbooks as schools keep them: title rows and a group
row above the header, the header found or named, graded to the same totals
as the bare sheet with the title rows copied through.

Usage: sheets_test.py OSTREL_CLI JUDGEMENTS SCRATCH_DIR"""
import csv
import io
import os
import subprocess
import sys

import openpyxl

CLI, JUDGEMENTS, SCRATCH = sys.argv[1], sys.argv[2], sys.argv[3]
CLI, JUDGEMENTS = os.path.abspath(CLI), os.path.abspath(JUDGEMENTS)
os.makedirs(SCRATCH, exist_ok=True)
os.chdir(SCRATCH)
LABELS = ("作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,出错几率,纠错能力,"
          "老师评价,工作评价,获得证书,获得奖励").split(",")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def grade(*args):
    run = subprocess.run([CLI, "grade", "--judgements", JUDGEMENTS, *args],
                         capture_output=True)
    return run.returncode, run.stdout, run.stderr.decode()


def rows_of_csv(data):
    return list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))


CLASS = [["学号", "姓名"] + LABELS]
for r in range(30):
    CLASS.append(["%04d" % (200 + r), "学生%d" % r] +
                 [round((r * 7 + m * 3) % 10 + 0.1 * (r % 10) + 1 / 3, 9) for m in range(12)])
CLASS.append(["0300", "缺考生", "缺考"] + [1] * 11)
TITLES = [["XX大学 课程成绩登记表"], ["课程名称：程序设计", None, "任课教师：张老师"]]
# A group row over the labels, merged as a register draws it.
GROUP = [None, None, "教育学习", None, None, "实践能力"]


def write_xlsx(name, rows, merges=()):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "成绩"
    for row in rows:
        ws.append(row)
    for merge in merges:
        ws.merge_cells(merge)
    wb.save(name)
    return name


bare_status, bare_out, bare_err = grade(write_xlsx("bare.xlsx", CLASS))
check(bare_status == 0, "bare sheet: " + bare_err)
bare_rows = rows_of_csv(bare_out)
width = len(bare_rows[0])


def padded(row):
    cells = ["" if c is None else str(c) for c in row]
    return cells + [""] * (width - len(cells))


# Title rows, and a group row merged over the labels: the same totals, the
# title rows copied with their cells and the added columns empty.
for name, above, merges in (("titles.xlsx", TITLES, ()),
                            ("group.xlsx", TITLES + [GROUP], ("C3:E3", "F3:H3"))):
    status, out, err = grade(write_xlsx(name, above + CLASS, merges))
    rows = rows_of_csv(out)
    check(status == 0, name + ": " + err)
    check(rows[len(above):] == bare_rows, name + ": the rows graded as the bare sheet's")
    check(rows[:len(above)] == [padded(r) for r in above], name + ": title rows %r" % rows[:len(above)])
    # Written back as a workbook, the title rows stand above the header.
    status, out, err = grade("--output", name + ".out.xlsx", name)
    back = [list(r) for r in openpyxl.load_workbook(name + ".out.xlsx").active.iter_rows(values_only=True)]
    check(status == 0 and back[0][0] == "XX大学 课程成绩登记表" and back[len(above)][0] == "学号",
          name + ": graded workbook " + repr(back[:len(above) + 1]))

# --header-row, and the refusal naming the closest row of a workbook.
status, out, err = grade("--header-row", "3", "titles.xlsx")
check(status == 0 and rows_of_csv(out)[2:] == bare_rows, "--header-row 3: " + err)
short = [LABELS[:6] + ["出错率", "纠错"] + LABELS[8:]]
lacking = [TITLES[0], ["学号"] + short[0]] + CLASS[1:3]
status, out, err = grade(write_xlsx("lacking.xlsx", lacking))
check(status == 2 and err.startswith("ostrel-cli: lacking.xlsx:成绩!2: the best header candidate "
                                     "lacks 出错几率, 纠错能力 (rows 1–4 looked at)"), err)


# .ods: content.xml written by hand, as LibreOffice writes it (repeated
# columns and rows, covered cells, annotations, value types).
import zipfile
from xml.sax.saxutils import escape

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')


def ods_cell(value, repeat=1):
    rep = ' table:number-columns-repeated="%d"' % repeat if repeat > 1 else ""
    if value is None:
        return "<table:table-cell%s/>" % rep
    if isinstance(value, bool):
        return ('<table:table-cell%s office:value-type="boolean" office:boolean-value="%s">'
                "<text:p>%s</text:p></table:table-cell>" % (rep, "true" if value else "false",
                                                           "TRUE" if value else "FALSE"))
    if isinstance(value, (int, float)):
        return ('<table:table-cell%s office:value-type="float" office:value="%r">'
                "<text:p>%s</text:p></table:table-cell>" % (rep, value, value))
    return ('<table:table-cell%s office:value-type="string"><text:p>%s</text:p>'
            "</table:table-cell>" % (rep, escape(str(value))))


def ods_row(cells, repeat=1):
    rep = ' table:number-rows-repeated="%d"' % repeat if repeat > 1 else ""
    return "<table:table-row%s>%s</table:table-row>" % (rep, "".join(ods_cell(c) for c in cells))


def write_ods(name, tables):
    body = "".join('<table:table table:name="%s">%s</table:table>' % (escape(t), "".join(rows))
                   for t, rows in tables)
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s>'
               "<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>"
               "</office:document-content>" % (NS, body))
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content)
    return name


def class_rows(rows):
    # Each row ends as LibreOffice ends it: the rest of the row's columns
    # as one empty cell repeated, and the sheet's remaining rows as one
    # empty row repeated about a million times.
    out = [ods_row(r).replace("</table:table-row>", ods_cell(None, 1000) + "</table:table-row>")
           for r in rows]
    return out + [ods_row([None], 1048000)]


status, out, err = grade(write_ods("bare.ods", [("成绩", class_rows(CLASS))]))
check(status == 0 and rows_of_csv(out) == bare_rows, ".ods: graded as the .xlsx: " + err)
status, out, err = grade(write_ods("titles.ods", [("说明", [ods_row(["x"])]),
                                                  ("成绩", class_rows(TITLES + CLASS))]),
                         "--sheet", "成绩")
rows = rows_of_csv(out)
check(status == 0 and rows[2:] == bare_rows and rows[0][0] == "XX大学 课程成绩登记表", ".ods titles: " + err)
status, out, err = grade("--sheet", "2", "titles.ods")
check(status == 0 and rows_of_csv(out)[2:] == bare_rows, ".ods --sheet 2: " + err)
status, out, err = grade("--sheet", "3", "titles.ods")
check(status == 2 and 'is neither the name nor the number of a sheet (it has 2: "说明", "成绩")' in err, err)

# Value types, repeats, covered cells and an annotation: a row of twelve
# scores given as a repeated float, a percentage, a string, a covered cell
# that stands in its column; a repeated student row counts twice.
types = ('<table:table-row>' + ods_cell("学号") + "".join(ods_cell(l) for l in LABELS) + "</table:table-row>"
         '<table:table-row table:number-rows-repeated="2">' + ods_cell("1") +
         ods_cell(5, 10) +
         '<table:table-cell office:value-type="percentage" office:value="0.5"><text:p>50%</text:p>'
         "<office:annotation><text:p>批注</text:p></office:annotation></table:table-cell>"
         '<table:table-cell office:value-type="string"><text:p>7</text:p></table:table-cell>'
         "</table:table-row>"
         '<table:table-row>' + ods_cell("2") + ods_cell(True) + "<table:covered-table-cell/>" +
         ods_cell(1, 10) + "</table:table-row>")
status, out, err = grade(write_ods("types.ods", [("成绩", [types])]))
rows = rows_of_csv(out)
check(len(rows) == 4 and rows[1][1:13] == ["5"] * 10 + ["0.5", "7"] and rows[2] == rows[1], ".ods types: %r" % rows)
check(rows[3][1:3] == ["TRUE", ""] and status == 2 and
      "types.ods:成绩!B4: column 作业成绩: \"TRUE\" is not a plain decimal number" in err and
      "types.ods:成绩!C4: column 考试成绩: empty" in err, ".ods boolean, covered: " + err)

# Hostile counts: refused, or cost nothing, within bounded memory.
import resource


def peak_grade(*args):
    run = subprocess.run(["/usr/bin/time", "-f", "%M", CLI, "grade", "--judgements", JUDGEMENTS, *args],
                         capture_output=True)
    err = run.stderr.decode()
    return run.returncode, err, int(err.strip().splitlines()[-1])


# Memory is held against grading the bare class in the same build (a
# sanitizer's build starts far higher): at most 32 MiB above it.
base_peak = peak_grade("bare.ods")[2]
for name, rows, wanted in (
        ("wide.ods", [ods_row(["学号"]).replace("</table:table-row>", ods_cell("x", 100000) + "</table:table-row>")],
         "a cell past column XFD"),
        ("long.ods", [ods_row(["学号"] + LABELS), ods_row(["1"] + [1] * 12, 2000000)], "a row past row 1048576"),
        ("fat.ods", [ods_row(["x" * 1000]).replace("</table:table-row>", ods_cell("y" * 1000, 10000) + "</table:table-row>")],
         "a row of more than 1 MiB"),
        ("empty.ods", [ods_row([None], 1 << 31), ods_row([None]).replace("<table:table-cell/>", ods_cell(None, 1 << 31))],
         "no header row")):
    write_ods(name, [("成绩", rows)])
    status, err, peak = peak_grade(name)
    check(status == 2 and wanted in err and peak < base_peak + 32 * 1024,
          "%s: %d KiB (the bare class: %d): %s" % (name, peak, base_peak, err))

# .xls: written by xlwt as Excel 97-2003 saves it (shared strings, numbers
# as NUMBER and RK records, booleans, a date by its serial number).
import datetime
import xlwt


def write_xls(name, sheets):
    wb = xlwt.Workbook(encoding="utf-8")
    for title, rows in sheets:
        ws = wb.add_sheet(title)
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if isinstance(value, datetime.date):
                    ws.write(r, c, value, xlwt.easyxf(num_format_str="yyyy-mm-dd"))
                elif value is not None:
                    ws.write(r, c, value)
    wb.save(name)
    return name


status, out, err = grade(write_xls("bare.xls", [("成绩", CLASS)]))
check(status == 0 and rows_of_csv(out) == bare_rows, ".xls: graded as the .xlsx: " + err)
status, out, err = grade("--sheet", "成绩", write_xls("titles.xls", [("说明", [["x"]]), ("成绩", TITLES + CLASS)]))
rows = rows_of_csv(out)
check(status == 0 and rows[2:] == bare_rows and rows[:2] == [padded(r) for r in TITLES], ".xls titles: " + err)
status, out, err = grade("--sheet", "2", "--output", "titles.out.xlsx", "titles.xls")
back = [list(r) for r in openpyxl.load_workbook("titles.out.xlsx").active.iter_rows(values_only=True)]
check(status == 0 and back[0][0] == "XX大学 课程成绩登记表" and back[2][0] == "学号", ".xls to .xlsx: %r" % back[:3])
status, out, err = grade("--sheet", "3", "titles.xls")
check(status == 2 and 'is neither the name nor the number of a sheet (it has 2: "说明", "成绩")' in err, err)
types = [["学号"] + LABELS, ["1", True] + [5] * 10 + [datetime.date(2024, 1, 2)], ["2", 2.5, "ＥＸ"] + [1] * 10]
status, out, err = grade(write_xls("types.xls", [("成绩", types)]))
rows = rows_of_csv(out)
check(rows[1][1] == "TRUE" and rows[1][12] == "45293" and rows[2][14] == "未评分" and
      "types.xls:成绩!B2: column 作业成绩: \"TRUE\" is not a plain decimal number" in err, ".xls types: %r %s" % (rows, err))

# A file that claims the largest sheet there is, one that says it is
# encrypted, and one that is not a workbook: a line each, within bounded
# memory.
data = bytearray(open("bare.xls", "rb").read())
at = data.find(b"\x00\x02\x0e\x00")  # DIMENSIONS, 14 bytes
check(at > 0, "xlwt writes a DIMENSIONS record")
data[at + 4:at + 14] = b"\x00\x00\x00\x00\xff\xff\x00\x00\x00\x01"
open("claims.xls", "wb").write(data)
status, err, peak = peak_grade("claims.xls")
check(status == 0 and peak < peak_grade("bare.xls")[2] + 8 * 1024,
      "a DIMENSIONS of 65536 x 256 costs nothing: %d KiB %s" % (peak, err))
data = bytearray(open("bare.xls", "rb").read())
at = data.find(b"\x42\x00\x02\x00")  # CODEPAGE, in the globals
data[at:at + 2] = b"\x2f\x00"
open("locked.xls", "wb").write(data)
status, out, err = grade("locked.xls")
check(status == 2 and err == "ostrel-cli: locked.xls: the workbook is encrypted: save it without a password\n", err)
open("junk.xls", "wb").write(b"\xd0\xcf\x11\xe0" + b"x" * 600)
status, out, err = grade("junk.xls")
check(status == 2 and err.startswith("ostrel-cli: junk.xls: not an Excel 97-2003 workbook (") and
      err.count("\n") == 1, err)

# --language zh on a workbook: the added headers and the errors in Chinese.
status, out, err = grade("--language", "zh", "--output", "zh.xlsx", "types.xls")
back = [list(r) for r in openpyxl.load_workbook("zh.xlsx").active.iter_rows(values_only=True)]
check(back[0][-3:] == ["总分", "等级", "错误"] and back[1][-1].startswith("作业成绩：“TRUE”不是数字；") and
      "types.xls:成绩!B2: 作业成绩：“TRUE”不是数字" in err, "zh workbook: %r %s" % (back[:2], err))

if failures:
    sys.exit("%d failures" % len(failures))
print("all passed")
