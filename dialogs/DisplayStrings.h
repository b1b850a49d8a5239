// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that give the windows their names: the title of every notice box
// and of the About box, the version in the main window's caption, and the
// text of the notice shown before each page.
#pragma once

#include "framework/CString.h"

// The maker's address. It is only ever shown as text; nothing opens or
// contacts it, which is why it sits under a documentation-only domain.
extern const CString APP_WEB_ADDRESS;
// "Kestrova(" + address + ") ": the trailing blank separates it from what
// follows it in a caption.
extern const CString APP_TITLE;
// " 1.0 ": five characters, so the main caption reads "...)  1.0 ".
extern const CString APP_VERSION;
// The address and "示例程序" with nothing between them.
extern const CString APP_NOTICE;
