// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// CMenu: a window's system menu kept as data.
#include "framework/Wnd.h"

CMenu::CMenu() : m_hMenu(reinterpret_cast<HMENU>(this)) {}

CMenu* CMenu::FromHandle(HMENU menu) {
    return reinterpret_cast<CMenu*>(menu);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR text) {
    if (flags & MF_SEPARATOR)
        m_items.push_back({flags, 0, CString()});
    else
        m_items.push_back({flags, id, CString(text)});
    return TRUE;
}

UINT CMenu::GetMenuItemID(int position) const {
    if (position < 0 || position >= GetMenuItemCount())
        return static_cast<UINT>(-1);
    return static_cast<UINT>(m_items[static_cast<std::size_t>(position)].id);
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    for (Item& item : m_items) {
        if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            const UINT previous = item.flags & MF_GRAYED;
            item.flags = (item.flags & ~MF_GRAYED) | (enable & MF_GRAYED);
            return previous;
        }
    }
    return static_cast<UINT>(-1);
}

UINT CMenu::GetMenuState(UINT id) const {
    for (const Item& item : m_items)
        if (!(item.flags & MF_SEPARATOR) && item.id == id)
            return item.flags & (MF_GRAYED | MF_SEPARATOR);
    return static_cast<UINT>(-1);
}
