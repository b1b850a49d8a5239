// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs of the framework's own tests, on a resource table of their own.
#pragma once

#include "framework/Framework.h"

#include <string>
#include <vector>

inline constexpr int IDD_FORM = 500;  // fields, default button, system menu
inline constexpr int IDD_PLAIN = 501; // no default push button, a minimize box
inline constexpr int IDD_BARE = 502;  // no caption, no system menu
inline constexpr int IDD_HUGE = 503;  // larger than any screen, minimize and maximize boxes
inline constexpr int IDD_MISSING = 599;
inline constexpr int IDI_TEST = 7;
inline constexpr UINT IDS_GREETING = 42;

inline constexpr int IDC_COMPUTE = 1001;
inline constexpr int IDC_FIRST = 1002;  // double, 0.001 .. 1000
inline constexpr int IDC_SECOND = 1003; // double, 0.001 .. 1000
inline constexpr int IDC_TEXT = 1004;   // CString, read-only
inline constexpr int IDC_LOCKED = 1005; // disabled button
inline constexpr int IDC_OTHER = 1006;

// Installs the test table for the life of the object.
class TestResources {
public:
    TestResources();
    ~TestResources();

private:
    const ResourceTable* m_previous;
};

// The form: two bounded numbers and a text, exchanged in field order.
class CFormDlg : public CDialog {
public:
    explicit CFormDlg(CWnd* parent = nullptr, UINT id = IDD_FORM) : CDialog(id, parent) {}

    double m_first = 1;
    double m_second = 2;
    CString m_text = "文字";
    int m_computeClicks = 0;
    BOOL m_lastRead = -1;
    std::vector<UINT> m_sysCommands;
    int m_destroys = 0;

    void DoDataExchange(CDataExchange* pDX) override;

protected:
    afx_msg void OnCompute();
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
