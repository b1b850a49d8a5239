// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Accessible.h"

#include <QApplication>
#include <QWidget>

namespace desktop {

// The chooser accepts a typed name with its completion still open (Return
// reaches the completion first); the toolkit then has no active window to
// give the focus back to, and under the accessibility bridge no key or focus
// reaches the window under it again. So the popups go, and the window is
// activated here.
void GiveBackAfterChooser(QWidget* owner) {
    for (int guard = 0; guard < 8; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    if (!owner || !owner->isVisible())
        return;
    QWidget* window = owner->window();
    window->activateWindow();
    if (QWidget* focus = window->focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
}

} // namespace desktop
