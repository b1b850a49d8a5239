// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog data exchange: moving values between a dialog's fields and its
// members, with validation, driven by UpdateData.
#pragma once

#include "framework/CString.h"
#include "framework/Types.h"

#include <string>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control the next validation failure is about.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the read: focus and selection go to the last prepared field, and
    // UpdateData returns FALSE. Does not return.
    [[noreturn]] void Fail();

    // What Fail throws; UpdateData catches it.
    struct Failure {};

    BOOL m_bSaveAndValidate; // TRUE: fields to members; FALSE: members to fields
    CWnd* m_pDlgWnd;

private:
    int m_lastControl = 0;
    bool m_lastIsEdit = false;
};

// A double is shown in the shortest form that reads back to the same value
// and read as a plain decimal number or a fraction of two ("1/3"), whatever
// the C library's locale. Text that is not a number fails the read after a
// message; a number beyond the double range (or over 0) is stored as an
// infinity (NaN for 0/0), for the range test that follows to refuse.
void DDX_Text(CDataExchange* pDX, int id, double& value);
// A field's text as that exchange reads it: the full-width digits, point,
// signs and slash of a Chinese input method as their ASCII forms.
std::string AfxNumberFieldText(const CString& text);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Fails the read when `value` lies outside [min, max] (or is not a number),
// after a message that names both bounds.
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double min, double max);
