// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Popup menus the program tracks itself, and the context menu of an edit
// field: the field's own, or the one its dialog builds on WM_CONTEXTMENU.
#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <QLineEdit>
#include <QMenu>

#include <memory>

BOOL CMenu::CreatePopupMenu() {
    m_items.clear();
    return TRUE;
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd) {
    QWidget* widget = AfxWidgetOf(wnd);
    if (!widget)
        return 0;
    QMenu popup(widget->window());
    QAction* checked = nullptr;
    for (const Item& item : m_items) {
        if (item.flags & MF_SEPARATOR) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromUtf8(item.text.Str()));
        action->setData(QVariant::fromValue<qulonglong>(item.id));
        action->setEnabled((item.flags & MF_GRAYED) == 0);
        if (item.flags & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
            checked = action;
        }
    }
    // The field's own entries, acting on it as in its own menu; they belong
    // to `own`, which lives until the choice is made.
    std::unique_ptr<QMenu> own;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        own.reset(edit->createStandardContextMenu());
        if (!popup.isEmpty())
            popup.addSeparator();
        popup.addActions(own->actions());
    }
    // The checked entry starts highlighted: the arrow keys move from the
    // value that stands.
    QAction* chosen = afx::ExecPopupMenu(popup, QPoint(x, y), checked);
    if (!chosen || !chosen->data().isValid())
        return 0; // nothing, or one of the field's own entries
    const UINT id = static_cast<UINT>(chosen->data().toULongLong());
    if (flags & TPM_RETURNCMD)
        return id;
    afx::WindowState* state = afx::StateOf(wnd);
    CWnd* target = state && !state->topLevel ? state->parent : wnd;
    if (target && afx::StateOf(target))
        afx::WindowState::Send(target, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return 0;
}

namespace afx {

void ShowEditContextMenu(QLineEdit* edit, QPoint globalPos) {
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    ExecPopupMenu(*menu, globalPos);
}

} // namespace afx
