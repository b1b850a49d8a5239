#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Seed workbooks for XlsFuzz in DIR, written by xlwt as Excel 97-2003 saves
them: a small class with title rows, shared strings, numbers, booleans and
a date, one that claims the largest sheet there is, one that says it is
encrypted.

Usage: make-xls-seeds.py DIR"""
import datetime
import os
import sys

import xlwt

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
LABELS = ("作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,出错几率,纠错能力,"
          "老师评价,工作评价,获得证书,获得奖励").split(",")
wb = xlwt.Workbook(encoding="utf-8")
wb.add_sheet("说明").write(0, 0, "first sheet")
ws = wb.add_sheet("成绩")
rows = [["XX大学 课程成绩登记表"], ["学号"] + LABELS,
        ["1"] + [1.5 * m for m in range(12)], ["2", True, "缺考"] + [3] * 10]
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        ws.write(r, c, value)
ws.write(4, 0, datetime.date(2024, 1, 2), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
path = os.path.join(out, "class")
wb.save(path)
data = bytearray(open(path, "rb").read())
claims = bytearray(data)
at = claims.find(b"\x00\x02\x0e\x00")
if at > 0:
    claims[at + 4:at + 14] = b"\x00\x00\x00\x00\xff\xff\x00\x00\x00\x01"
open(os.path.join(out, "claims"), "wb").write(claims)
locked = bytearray(data)
at = locked.find(b"\x42\x00\x02\x00")
if at > 0:
    locked[at:at + 2] = b"\x2f\x00"
open(os.path.join(out, "locked"), "wb").write(locked)
