// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Resources.h"

namespace {

const ResourceTable kEmptyTable{};
const ResourceTable* g_table = nullptr;

} // namespace

const ResourceTable& AfxGetResourceTable() {
    return g_table ? *g_table : kEmptyTable;
}

const ResourceTable* AfxSetResourceTable(const ResourceTable* table) {
    const ResourceTable* previous = g_table;
    g_table = table;
    return previous;
}

const DialogTemplate* AfxFindDialogTemplate(int id) {
    for (const DialogTemplate& t : AfxGetResourceTable().dialogs)
        if (t.id == id)
            return &t;
    return nullptr;
}

const StringResource* AfxFindString(UINT id) {
    for (const StringResource& s : AfxGetResourceTable().strings)
        if (s.id == id)
            return &s;
    return nullptr;
}

const IconResource* AfxFindIcon(int id) {
    for (const IconResource& i : AfxGetResourceTable().icons)
        if (i.id == id)
            return &i;
    return nullptr;
}

const AccessibleDialog* AfxFindAccessibleDialog(int dialogId) {
    for (const AccessibleDialog& d : AfxGetResourceTable().accessibility)
        if (d.dialogId == dialogId)
            return &d;
    return nullptr;
}
