// The system menu as the user meets it: a popup of the window's CMenu at the
// pointer or the window's corner, and the choice of an entry sent to the
// window as WM_SYSCOMMAND.
#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <QMenu>

namespace afx {

namespace {

void RefreshSystemMenu(CWnd* wnd, CMenu& menu) {
    // Minimise and Restore follow the window's state, as the user expects.
    const bool iconic = wnd->IsIconic() != FALSE;
    menu.EnableMenuItem(SC_RESTORE, iconic ? MF_STRING : MF_GRAYED);
    menu.EnableMenuItem(SC_MINIMIZE, iconic ? MF_GRAYED : MF_STRING);
}

} // namespace

void ShowSystemMenu(CWnd* wnd, QPoint globalPos) {
    CMenu* menu = wnd->GetSystemMenu(FALSE);
    if (!menu)
        return;
    RefreshSystemMenu(wnd, *menu);
    QMenu popup(AfxWidgetOf(wnd));
    for (const CMenu::Item& item : menu->Items()) {
        if (item.flags & MF_SEPARATOR) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromUtf8(item.text.Str()));
        action->setData(QVariant::fromValue<qulonglong>(item.id));
        action->setEnabled((item.flags & MF_GRAYED) == 0);
    }
    QAction* chosen = popup.exec(globalPos);
    if (chosen)
        WindowState::Send(wnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen->data().toULongLong()), 0);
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
