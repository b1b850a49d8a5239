// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes: text, caption, an icon from MB_ICON* and one OK button.
// Boxes are application-modal: no other window takes input while one is open.
#pragma once

#include "framework/Types.h"

// The button reads "确定".
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The button reads "确定" in every language; `language` with the primary id
// LANG_ENGLISH gives a box without a caption the English one.
int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language);
#define MessageBox MessageBoxA

// The framework's own boxes (data-exchange messages) go through here, owned
// by `owner`'s window, captioned with the application's name.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, HWND owner = nullptr);
