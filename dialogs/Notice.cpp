// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/Notice.h"

#include "dialogs/DisplayStrings.h"
#include "framework/MessageBox.h"

int ShowNotice(CString text) {
    return MessageBoxA(nullptr, text, APP_TITLE, MB_OK | MB_ICONINFORMATION);
}
