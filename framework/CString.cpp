// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CString.h"

#include "framework/Resources.h"

BOOL CString::LoadString(UINT id) {
    const StringResource* s = AfxFindString(id);
    m_text = (s && s->text) ? s->text : "";
    return m_text.empty() ? FALSE : TRUE;
}
