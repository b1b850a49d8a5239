// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The system menu as the user meets it: a popup of the window's CMenu at the
// pointer or the window's corner, and the choice of an entry sent to the
// window as WM_SYSCOMMAND.
#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <QKeySequence>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace afx {

namespace {

void RefreshSystemMenu(CWnd* wnd, CMenu& menu) {
    // Minimise and Restore follow the window's state, as the user expects.
    const bool iconic = wnd->IsIconic() != FALSE;
    menu.EnableMenuItem(SC_RESTORE, iconic ? MF_STRING : MF_GRAYED);
    menu.EnableMenuItem(SC_MINIMIZE, iconic ? MF_GRAYED : MF_STRING);
    // The window's own entries follow what it can do now.
    WindowState::Send(wnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu.GetSafeHmenu()), 0);
}

// The key an entry names after a tab in its text ("打开…\tCtrl+O").
QKeySequence KeyOf(const CMenu::Item& item) {
    const std::string& text = item.text.Str();
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos)
        return {};
    return QKeySequence(QString::fromUtf8(text.substr(tab + 1)), QKeySequence::PortableText);
}

} // namespace

std::unique_ptr<QMenu> BuildSystemMenu(CWnd* wnd) {
    CMenu* menu = wnd->GetSystemMenu(FALSE);
    if (!menu)
        return nullptr;
    RefreshSystemMenu(wnd, *menu);
    auto popup = std::make_unique<QMenu>(AfxWidgetOf(wnd));
    for (const CMenu::Item& item : menu->Items()) {
        if (item.flags & MF_SEPARATOR) {
            popup->addSeparator();
            continue;
        }
        // The text after a tab is the entry's key: shown at the right, and
        // read by a screen reader as the entry's shortcut, not as part of
        // its name.
        const std::string& text = item.text.Str();
        QAction* action = popup->addAction(QString::fromUtf8(text.substr(0, text.find('\t'))));
        action->setShortcut(KeyOf(item));
        // The key is the window's (the dialog manager takes it there), not
        // the popup's.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setData(QVariant::fromValue<qulonglong>(item.id));
        action->setEnabled((item.flags & MF_GRAYED) == 0);
    }
    return popup;
}

void ShowSystemMenu(CWnd* wnd, QPoint globalPos, bool fromKeyboard) {
    std::unique_ptr<QMenu> popup = BuildSystemMenu(wnd);
    if (!popup)
        return;
    // Opened from the keyboard: the first entry is the current one, so that
    // a screen reader announces the menu and where it stands in it, as it
    // does once an arrow key has moved.
    if (fromKeyboard)
        for (QAction* action : popup->actions())
            if (!action->isSeparator() && action->isEnabled()) {
                popup->setActiveAction(action);
                break;
            }
    QAction* chosen = popup->exec(globalPos);
    if (chosen)
        WindowState::Send(wnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen->data().toULongLong()), 0);
}

bool ChooseSystemMenuKey(CWnd* wnd, const QKeySequence& key) {
    CMenu* menu = wnd->GetSystemMenu(FALSE);
    if (!menu || key.isEmpty())
        return false;
    const auto named = [&](const CMenu::Item& item) {
        return !(item.flags & MF_SEPARATOR) && KeyOf(item) == key;
    };
    if (std::none_of(menu->Items().begin(), menu->Items().end(), named))
        return false;
    RefreshSystemMenu(wnd, *menu);
    for (const CMenu::Item& item : menu->Items())
        if (named(item)) {
            // A greyed entry's key is taken and does nothing, as a greyed
            // entry in the popup does.
            if (!(item.flags & MF_GRAYED))
                WindowState::Send(wnd, WM_SYSCOMMAND, static_cast<WPARAM>(item.id), 0);
            return true;
        }
    return true;
}

bool ChooseSystemMenuItem(CWnd* wnd, UINT id) {
    CMenu* menu = wnd->GetSystemMenu(FALSE);
    if (!menu)
        return false;
    RefreshSystemMenu(wnd, *menu);
    for (const CMenu::Item& item : menu->Items()) {
        if (!(item.flags & MF_SEPARATOR) && item.id == id && !(item.flags & MF_GRAYED)) {
            WindowState::Send(wnd, WM_SYSCOMMAND, id, 0);
            return true;
        }
    }
    return false;
}

} // namespace afx
