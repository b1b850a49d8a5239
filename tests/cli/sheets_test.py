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

if failures:
    sys.exit("%d failures" % len(failures))
print("all passed")
