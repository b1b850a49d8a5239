// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QString>
#include <QWidget>

namespace desktop {

namespace {

constexpr char kAnnouncerName[] = "desktopAnnouncer";

QAccessibleInterface* AnnouncerFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object ||
        object->objectName() != QLatin1String(kAnnouncerName))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

} // namespace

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

namespace desktop {

// The toolkit of this version has no announcement, and a screen reader does
// not read a text change of a label without the focus; it speaks a
// notification as it appears. An empty child of the window, shown with the
// text as its name.
void Announce(QWidget* window, const QString& text) {
    if (!QAccessible::isActive() || text.isEmpty())
        return;
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncerFactory);
        return true;
    }();
    (void)installed;
    auto* announcer = window->findChild<QWidget*>(QLatin1String(kAnnouncerName),
                                                  Qt::FindDirectChildrenOnly);
    if (!announcer) {
        announcer = new QWidget(window);
        announcer->setObjectName(QLatin1String(kAnnouncerName));
        announcer->setFocusPolicy(Qt::NoFocus);
        announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
        announcer->setGeometry(0, 0, 1, 1);
    }
    announcer->hide();
    announcer->setAccessibleName(text);
    announcer->show();
}

} // namespace desktop
