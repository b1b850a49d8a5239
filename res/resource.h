// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every number the resource data is addressed by: dialog templates, the
// string table, the icon, the system-menu command and the control ids the
// pages bind their fields and buttons to.
#pragma once

#include "framework/Types.h"

// Dialog templates
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_CRITERIA = 102; // the criteria page, which is the main window
inline constexpr int IDD_EVAL_DIALOG = IDD_CRITERIA;
inline constexpr int IDD_SPLASH = 129;
inline constexpr int IDD_EDUCATION = 130;
inline constexpr int IDD_PRACTICE = 131;
inline constexpr int IDD_APPRAISAL = 132;
inline constexpr int IDD_RESULT = 133;

// Strings
inline constexpr UINT IDS_ABOUTBOX = 101;

// Icons
inline constexpr int IDR_MAINFRAME = 128;

// System-menu command of the About entry. The menu compares it with the low
// four bits masked off, so it must keep them clear.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;
static_assert((IDM_ABOUTBOX & 0x000F) == 0);
// System-menu command of 班级评分… on every page (Ctrl+G): the class window.
// Clear of About's 0x0010-0x001F and of the window's own SC_* commands.
inline constexpr UINT IDM_CLASSWINDOW = 0x0060;
static_assert((IDM_CLASSWINDOW & 0x000F) == 0);

// System-menu commands of the judgements files: open one, save the pages'
// judgements, open the ones kept after the last successful Compute. Like
// About's they keep the low four bits clear, and they stay clear of About's
// 0x0010 to 0x001F and of the window's own commands (0xF000 and up).
inline constexpr UINT IDM_OPEN_JUDGEMENTS = 0x0030;
inline constexpr UINT IDM_SAVE_JUDGEMENTS = 0x0040;
inline constexpr UINT IDM_OPEN_LAST_JUDGEMENTS = 0x0050;
static_assert((IDM_OPEN_JUDGEMENTS & 0x000F) == 0 && (IDM_SAVE_JUDGEMENTS & 0x000F) == 0 &&
              (IDM_OPEN_LAST_JUDGEMENTS & 0x000F) == 0);
static_assert((IDM_OPEN_JUDGEMENTS & 0xFFF0) != IDM_ABOUTBOX &&
              (IDM_SAVE_JUDGEMENTS & 0xFFF0) != IDM_ABOUTBOX &&
              (IDM_OPEN_LAST_JUDGEMENTS & 0xFFF0) != IDM_ABOUTBOX);
static_assert(IDM_OPEN_LAST_JUDGEMENTS < 0xF000);

// Buttons
inline constexpr int IDC_NEXT = 1000;    // Next on the criteria page; the other pages use IDOK
inline constexpr int IDC_COMPUTE = 1001; // Compute on every page

// Grid fields of the comparison pages. Cell number k counts row-major over the
// n rows of n + 1 columns (the last column holds the weights). The ids run
// from 1002 up to 1019 and then jump to 1026: 1020 to 1025 are never bound.
inline constexpr int IDC_CELL_FIRST = 1002;
inline constexpr int IDC_CELL_GAP_FIRST = 1020;
inline constexpr int IDC_CELL_GAP_LAST = 1025;

constexpr int CellControlId(int k) {
    return k <= 17 ? 1002 + k : 1008 + k;
}
constexpr int CellControlId(int order, int row, int col) {
    return CellControlId(row * (order + 1) + col);
}

// The status field takes the id after the last grid field.
constexpr int StatusControlId(int order) {
    return CellControlId(order * (order + 1));
}

inline constexpr int IDC_STATUS_CRITERIA = 1014;
inline constexpr int IDC_STATUS_EDUCATION = 1014;
inline constexpr int IDC_STATUS_PRACTICE = 1038;
inline constexpr int IDC_STATUS_APPRAISAL = 1028;
static_assert(StatusControlId(3) == IDC_STATUS_CRITERIA);
static_assert(StatusControlId(5) == IDC_STATUS_PRACTICE);
static_assert(StatusControlId(4) == IDC_STATUS_APPRAISAL);
static_assert(CellControlId(17) == 1019 && CellControlId(18) == 1026);

// Result page: score n (1 to 12) sits in field 1001 + n, the grade text in 1014.
inline constexpr int IDC_SCORE_FIRST = 1002;
inline constexpr int IDC_SCORE_LAST = 1013;
inline constexpr int IDC_RESULT = 1014;

constexpr int ScoreControlId(int scoreNumber) {
    return 1001 + scoreNumber;
}
static_assert(ScoreControlId(12) == IDC_SCORE_LAST);
