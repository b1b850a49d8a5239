// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The file chooser: a modal dialog that asks for a file to open or a name
// to save under, run like the other modal windows (its owner takes no input
// meanwhile, and the tests' scripted user answers it).
#pragma once

#include "framework/CString.h"
#include "framework/Types.h"

class CWnd;

// Open: the file must exist. Save: the user is asked before an existing
// file is replaced.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog {
public:
    // `filter` lists label and pattern pairs, each part ended by '|', the
    // whole by "||": "判断文件 (*.json)|*.json|所有文件 (*)|*||". `defExt`
    // (no dot) is added to a name typed without one when saving.
    CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = 0, LPCSTR filter = nullptr, CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with a file chosen, IDCANCEL otherwise.
    virtual int DoModal();

    CString GetPathName() const { return m_path; } // the whole path

    CString m_title;      // the chooser's caption; empty: the toolkit's own
    CString m_initialDir; // where it starts; empty: the user's home folder

private:
    BOOL m_open;
    CString m_defExt;
    CString m_fileName;
    DWORD m_flags;
    CString m_filter;
    CWnd* m_parent;
    CString m_path;
};
