#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""ostrel-cli grade on Excel workbooks: made by openpyxl at test time, and by
hand where a case needs XML that openpyxl never writes (inline strings,
formulas with cached values, cells out of order, hostile parts). Each
workbook is graded to the same bits as the CSV of the same data, and each
graded workbook, read back with openpyxl, matches the graded CSV cell for
cell.

Usage: workbook_test.py OSTREL_CLI JUDGEMENTS SCRATCH_DIR"""
import csv
import io
import os
import subprocess
import sys
import zipfile

import openpyxl

CLI, JUDGEMENTS, SCRATCH = sys.argv[1], sys.argv[2], sys.argv[3]
CLI, JUDGEMENTS = os.path.abspath(CLI), os.path.abspath(JUDGEMENTS)
os.makedirs(SCRATCH, exist_ok=True)
# The workbooks are named from inside the scratch folder, as a user there
# names them: the messages the test compares then hold the name whole, while
# the program shortens a long path, and the build folder may be deep.
os.chdir(SCRATCH)
LABELS = ("作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,出错几率,纠错能力,"
          "老师评价,工作评价,获得证书,获得奖励").split(",")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


# Every workbook graded on one thread and on four, which must give the same
# bytes, the same errors and the same exit status.
def grade(*args):
    one, four = (subprocess.run([CLI, "grade", "--jobs", jobs, "--judgements", JUDGEMENTS, *args],
                                capture_output=True) for jobs in ("1", "4"))
    check((one.returncode, one.stdout, one.stderr) == (four.returncode, four.stdout, four.stderr),
          "--jobs 4 as --jobs 1: %r: %r %r" % (args, one.stderr, four.stderr))
    return one.returncode, one.stdout, one.stderr.decode()


def path(name):
    return name


def rows_of_csv(data):
    text = data.decode("utf-8-sig")
    return list(csv.reader(io.StringIO(text, newline="")))


# A class: ID with a leading zero, a name, the twelve scores (some with more
# digits than a short decimal), an excused student and a bad cell.
CLASS = [["学号", "姓名"] + LABELS]
for r in range(40):
    CLASS.append(["%04d" % (200 + r), "学生%d" % r] +
                 [round((r * 7 + m * 3) % 10 + 0.1 * (r % 10) + 1 / 3, 9) for m in range(12)])
CLASS.append(["0300", "EX 生", "EX"] + [1] * 11)
CLASS.append(["0301", "坏", "abc"] + [1] * 11)


def write_csv(name, rows):
    with open(path(name), "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(
            [[repr(c) if isinstance(c, float) else str(c) for c in row] for row in rows])
    return path(name)


def write_openpyxl(name, rows, title="成绩", first=None):
    wb = openpyxl.Workbook()
    ws = wb.active
    if first is not None:
        ws.title = "说明"
        ws.append(["first sheet, not the class"])
        ws = wb.create_sheet(title)
    else:
        ws.title = title
    for row in rows:
        ws.append(row)
    wb.save(path(name))
    return path(name)


# 1. An openpyxl workbook grades to the same bits as the CSV of its data.
csv_status, csv_out, csv_err = grade(write_csv("class.csv", CLASS))
book_status, book_out, book_err = grade(write_openpyxl("class.xlsx", CLASS))
check(csv_status == 2 and book_status == 2, "both exit 2 for the bad row: %d %d" % (csv_status, book_status))
csv_rows, book_rows = rows_of_csv(csv_out), rows_of_csv(book_out)
check(len(csv_rows) == len(book_rows) == len(CLASS), "row counts")
for a, b in zip(csv_rows, book_rows):
    check(a == b, "workbook row %r != CSV row %r" % (b, a))
check(book_out.startswith(b"\xef\xbb\xbf"), "a graded CSV of a workbook has a byte-order mark")
check(book_err == path("class.xlsx") + ":成绩!C43: column 作业成绩: \"abc\" is not a plain decimal number\n",
      "the error names the cell: %r" % book_err)

# 2. --sheet: a name first, then a number; a bad one lists the sheets.
two = write_openpyxl("two.xlsx", CLASS, first=True)
status, out, err = grade(two)
check(status == 2 and "说明!1: no row names any measure label" in err and "sheet \"说明\"" in err, "first sheet by default: " + err)
for sheet in ("成绩", "2"):
    status, out, err = grade("--sheet", sheet, two)
    check(rows_of_csv(out) == csv_rows, "--sheet " + sheet)
status, out, err = grade("--sheet", "3", two)
check(status == 2 and "is neither the name nor the number of a sheet (it has 2: \"说明\", \"成绩\")" in err,
      "--sheet 3: " + err)

# 3. Written back: a workbook from CSV, read with openpyxl, is the graded CSV
# cell for cell; the ID stays text, scores and total are numbers.
status, _, err = grade("--output", path("graded.xlsx"), path("class.csv"))
check(status == 2, "graded.xlsx written: " + err)
wb = openpyxl.load_workbook(path("graded.xlsx"))
ws = wb.active
check(ws.freeze_panes == "A2", "header frozen")
check(all(c.font.b for c in ws[1]), "header bold")
back = [[c for c in row] for row in ws.iter_rows(values_only=True)]
check(len(back) == len(csv_rows), "graded.xlsx rows")
total_col = len(CLASS[0])
for r, (a, b) in enumerate(zip(csv_rows, back)):
    for c, (want, got) in enumerate(zip(a, b)):
        if r > 0 and c == total_col and want:
            ok = isinstance(got, float) and got == float("%.16G" % float(want))
            check(ok and ws.cell(r + 1, c + 1).number_format == "0.00", "total %r %r" % (want, got))
        elif r > 0 and 2 <= c < total_col and got is not None and not isinstance(got, str):
            check(got == float(want), "score %r %r" % (want, got))
        else:
            check((got or "") == want, "cell %d,%d: %r != %r" % (r, c, got, want))
check(back[1][0] == "0200", "the ID keeps its leading zero")

# 4. A workbook written from a workbook keeps its cell types.
mixed = [["学号", "姓名", "在读"] + LABELS, [212, "王芳", True] + list(range(1, 13))]
status, _, err = grade("--output", path("kept.xlsx"), write_openpyxl("mixed.xlsx", mixed))
kept = list(openpyxl.load_workbook(path("kept.xlsx")).active.iter_rows(values_only=True))
check(kept[1][:3] == (212, "王芳", True), "types kept: %r" % (kept[1][:3],))


# Hand-made workbooks: the parts a sheet needs, with the XML given.
def hand_made(name, sheet_xml, strings_xml=None, workbook_xml=None, compress=zipfile.ZIP_DEFLATED):
    workbook_xml = workbook_xml or (
        '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="表一" sheetId="1" r:id="rId1"/></sheets></workbook>')
    with zipfile.ZipFile(path(name), "w", compress) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types/>')
        z.writestr("xl/workbook.xml", workbook_xml)
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0"?><Relationships><Relationship Id="rId1" '
                   'Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml)
        if strings_xml is not None:
            z.writestr("xl/sharedStrings.xml", strings_xml)
    return path(name)


def cell(ref, value, kind=None):
    if kind == "inlineStr":
        return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, value)
    return '<c r="%s"%s><v>%s</v></c>' % (ref, ' t="%s"' % kind if kind else "", value)


def columns(n):
    names = []
    for i in range(n):
        name, k = "", i + 1
        while k:
            name = chr(ord("A") + (k - 1) % 26) + name
            k = (k - 1) // 26
        names.append(name)
    return names


COLS = columns(14)
strings = ["学号", "姓名"] + LABELS + ["王芳"]
sst = ('<?xml version="1.0"?><sst count="%d" uniqueCount="%d">' % (len(strings), len(strings)) +
       "".join("<si><t>%s</t></si>" % s if i != 14 else
               "<si><r><t>王</t></r><r><t>芳</t></r><rPh><t>wang</t></rPh></si>"
               for i, s in enumerate(strings)) + "</sst>")
head_row = '<row r="1">' + "".join(cell(COLS[i] + "1", i, "s") for i in range(14)) + "</row>"
# Row 3: cells out of order, an inline string, a formula's cached value, a
# number with 17 digits; row 2 is missing (an empty row), row 4 has a
# missing cell and no r on its cells.
scores = ["8.3000000000000007", "7", "9", "5", "6", "7", "4", "6", "3", "5", "2", "1"]
row3 = ('<row r="3">' + cell("B3", "欧阳", "inlineStr") + cell("A3", "0212", "str") +
        "".join(cell(COLS[2 + m] + "3", scores[m]) for m in reversed(range(1, 12))) +
        '<c r="C3"><f>8.3</f><v>8.3000000000000007</v></c></row>')
row4 = ('<row r="4"><c t="s"><v>14</v></c><c t="b"><v>1</v></c>' +
        "".join("<c><v>%d</v></c>" % (m + 1) for m in range(11)) + "</row>")
sheet = ('<?xml version="1.0"?><worksheet><sheetData>' + head_row + row3 + row4 +
         "</sheetData></worksheet>")
status, out, err = grade(hand_made("hand.xlsx", sheet, sst))
got = rows_of_csv(out)
check(status == 2, "hand.xlsx: " + err)
check(got[1][:3] == ["0212", "欧阳", "8.3"], "row 3 read: %r" % (got[1],))
same = rows_of_csv(grade(write_csv("hand.csv", [CLASS[0], ["0212", "欧阳", "8.3"] + scores[1:]]))[1])
check(got[1] == same[1], "hand.xlsx row 3 grades as its CSV: %r %r" % (got[1], same[1]))
check(got[2][:2] == ["王芳", "TRUE"] and got[2][-1] == "column 获得奖励: empty",
      "row 4, a rich string and a missing cell: %r" % (got[2],))
check(err == path("hand.xlsx") + ":表一!N4: column 获得奖励: empty\n", "hand.xlsx error: " + err)

# 5. Hostile workbooks are refused with one line, quickly.
laughs = ('<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">' +
          "".join('<!ENTITY lol%d "%s">' % (i, ("&lol%d;" % (i - 1) if i else "&lol;") * 10)
                  for i in range(10)) + ']><worksheet><sheetData><row><c t="inlineStr"><is><t>&lol9;</t></is></c></row></sheetData></worksheet>')
deep = '<?xml version="1.0"?><worksheet>' + "<x>" * 100000 + "</x>" * 100000 + "</worksheet>"
index = ('<?xml version="1.0"?><worksheet><sheetData><row>' + cell("A1", "18446744073709551615", "s") +
         "</row></sheetData></worksheet>")
bomb = '<?xml version="1.0"?><worksheet><sheetData>' + " " * (200 << 20) + "</sheetData></worksheet>"
backwards = ('<?xml version="1.0"?><worksheet><sheetData>' + head_row + '<row r="3">' + cell("A3", "1") +
             '</row><row r="2">' + cell("A2", "1") + "</row></sheetData></worksheet>")
cases = [
    ("laughs.xlsx", laughs, "a document type declaration, which no workbook has"),
    ("backwards.xlsx", backwards, "row 2 after row 3"),
    ("deep.xlsx", deep, "elements nested more than 64 deep"),
    ("index.xlsx", index, "shared string \"18446744073709551615\" is not one of the workbook's 15"),
    ("bomb.xlsx", bomb, "refused as a zip bomb"),
]
for name, xml, message in cases:
    status, out, err = grade(hand_made(name, xml, sst, compress=zipfile.ZIP_DEFLATED))
    check(status == 2 and (out == b"" or name == "backwards.xlsx") and message in err and err.count("\n") == 1, name + ": " + err)
with open(path("class.xlsx"), "rb") as f, open(path("zip.csv"), "wb") as g:
    g.write(f.read())
status, out, err = grade(path("zip.csv"))
check(status == 2 and "a zip archive, as an Excel workbook is" in err, "a workbook named .csv: " + err)
status, out, err = grade(write_csv("not.xlsx", CLASS))
check(status == 2 and "not an Excel workbook" in err, "a CSV named .xlsx: " + err)

# 6. Workbooks LibreOffice wrote (soffice --headless --convert-to xlsx, kept
# in tests/cli/data): the example class from its CSV, and one with a
# formula (its value cached by LibreOffice), booleans and an excused score.
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
examples = os.path.dirname(os.path.abspath(JUDGEMENTS))
_, lo_out, lo_err = grade(os.path.join(data, "libreoffice-class.xlsx"))
_, csv_example, _ = grade(os.path.join(examples, "class.csv"))
lo_rows, example_rows = rows_of_csv(lo_out), rows_of_csv(csv_example)
check(len(lo_rows) == len(example_rows) == 13 and lo_err == "", "LibreOffice class: " + lo_err)
for a, b in zip(lo_rows, example_rows):
    check(a[:2] == b[:2] and a[-3:] == b[-3:], "LibreOffice row %r != CSV row %r" % (a, b))
status, lo_out, lo_err = grade(os.path.join(data, "libreoffice-types.xlsx"))
lo_rows = rows_of_csv(lo_out)
check(status == 0 and lo_err == "", "LibreOffice types: " + lo_err)
check(lo_rows[1][:4] == ["0212", "王芳", "TRUE", "8.6"] and lo_rows[1][-3:] == rows_of_csv(csv_example)[1][-3:],
      "the formula's cached value: %r" % (lo_rows[1],))
check(lo_rows[3][2] == "FALSE" and lo_rows[4][-2:] == ["未评分", 'column 作业成绩: excused ("EX")'],
      "booleans and an excused score: %r %r" % (lo_rows[3], lo_rows[4]))

# 7. Number cells written back: a value graded as a number is stored as that
# number; one that is none a workbook can hold (1e400, nan, inf) is stored as
# the cell's text, and openpyxl loads the result.
extra = ["备注%d" % i for i in range(5)]
numbers_head = '<row r="1">' + "".join(
    cell(c + "1", t, "inlineStr") for c, t in zip(columns(15 + len(extra)), ["学号"] + LABELS + ["姓名", "在读"] + extra)) + "</row>"
numbers_row = ('<row r="2">' + cell("A2", "0212", "inlineStr") + cell("B2", "+5") + cell("C2", " 5") +
               "".join(cell(c + "2", "1") for c in columns(13)[3:13]) +
               cell("N2", "王芳", "inlineStr") + cell("O2", "1", "b") +
               "".join(cell(c + "2", v) for c, v in zip(columns(20)[15:], ["1e400", "nan", "inf", "-inf", "+7"])) +
               "</row>")
status, _, err = grade("--output", path("numbers-out.xlsx"),
                       hand_made("numbers.xlsx", '<?xml version="1.0"?><worksheet><sheetData>' +
                                 numbers_head + numbers_row + "</sheetData></worksheet>"))
check(status == 0, "numbers.xlsx graded: " + err)
try:
    back = list(openpyxl.load_workbook(path("numbers-out.xlsx")).active.iter_rows(values_only=True))
    check(back[1][1:3] == (5, 5), "+5 and ' 5' written as 5: %r" % (back[1][:3],))
    check(back[1][15:20] == ("1e400", "nan", "inf", "-inf", 7), "unwritable numbers kept as text: %r" % (back[1][15:],))
except Exception as e:  # a NAN cell makes openpyxl refuse the file
    check(False, "numbers-out.xlsx does not load: %r" % e)

# 8. A reading guide (rPh) outside an inline string, between cells, and
# inside one: the cells after it keep their text.
rph_row = ('<row r="2">' + cell("A2", "0212", "inlineStr") + "<rPh><t>x</t></rPh>" +
           '<c r="B2" t="inlineStr"><is><r><t>欧</t></r><rPh><t>ou</t></rPh><t>阳</t></is></c>' +
           "".join(cell(c + "2", "1") for c in columns(14)[2:14]) + "</row>" +
           '<row r="3"><rPh/>' + cell("A3", "0213", "inlineStr") + cell("B3", "王芳", "inlineStr") +
           "".join(cell(c + "3", "2") for c in columns(14)[2:14]) + "</row>")
status, out, err = grade(hand_made("rph.xlsx", '<?xml version="1.0"?><worksheet><sheetData>' + head_row +
                                   rph_row + "</sheetData></worksheet>", sst))
got = rows_of_csv(out)
check(status == 0 and [r[:2] for r in got[1:]] == [["0212", "欧阳"], ["0213", "王芳"]],
      "rPh between cells: %r %s" % ([r[:2] for r in got[1:]], err))

# 9. Two entries of one name: which one a program shows differs, so the
# workbook is refused with one line.
import warnings
for part in ("xl/worksheets/sheet1.xml", "xl/workbook.xml"):
    name = "twice-%s.xlsx" % part.split("/")[-1].split(".")[0]
    hand_made(name, sheet, sst)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns of the duplicate name
        with zipfile.ZipFile(path(name), "a") as z:
            z.writestr(part, "<x/>")
    status, out, err = grade(path(name))
    check(status == 2 and out == b"" and err.count("\n") == 1 and part + " is in the workbook twice" in err,
          name + ": " + err)

# 10. A formula without a saved value is said to be one, with what stores it.
formula_row = ('<row r="2">' + cell("A2", "0212", "inlineStr") + cell("B2", "欧阳", "inlineStr") +
               '<c r="C2"><f>1+1</f></c>' + "".join(cell(c + "2", "1") for c in columns(14)[3:14]) + "</row>")
status, out, err = grade(hand_made("formula.xlsx", '<?xml version="1.0"?><worksheet><sheetData>' + head_row +
                                   formula_row + "</sheetData></worksheet>", sst))
check(status == 2 and err == path("formula.xlsx") + ":表一!C2: column 作业成绩: a formula without a saved value "
      "(opening and saving the file in Excel, WPS or LibreOffice stores it)\n", "formula.xlsx: " + err)

# 11. A graded workbook that cannot be written: the message names the output
# the user gave, whole, however long its path, never its temporary file, and
# it is the one line on the standard error (libxlsxwriter's own are kept).
import resource
import signal
deep = os.path.join(*(["d" * 40] * 3))
os.makedirs(deep, exist_ok=True)
target = os.path.join(deep, "out.xlsx")


def small_files():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (3000, 3000))


run = subprocess.run([CLI, "grade", "--judgements", JUDGEMENTS, "--output", target, path("class.csv")],
                     capture_output=True, preexec_fn=small_files)
err = run.stderr.decode()
check(run.returncode == 2 and err.startswith("ostrel-cli: " + target + ": ") and err.count("\n") == 1 and
      "[ERROR]" not in err and not os.path.exists(target), "a workbook past the file size limit: %r" % err)

print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
