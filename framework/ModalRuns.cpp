// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The stack of modal runs, innermost last, and the observer (the tests'
// scripted user) told when each run starts and ends.
#include "framework/Internal.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace afx {

std::vector<ModalRun*>& ModalRuns() {
    static auto* runs = new std::vector<ModalRun*>();
    return *runs;
}

namespace {
ModalObserver* g_observer = nullptr;
}

void SetModalObserver(ModalObserver* observer) {
    g_observer = observer;
}

void NotifyRunStarted(ModalRun& run) {
    if (g_observer)
        g_observer->RunStarted(run);
}

void NotifyRunEnded(ModalRun& run) {
    if (g_observer)
        g_observer->RunEnded(run);
}

QAction* ExecPopupMenu(QMenu& menu, QPoint globalPos, QAction* highlight) {
    QPointer<QMenu> guard(&menu);
    if (highlight)
        // Once the menu runs: it starts with no entry highlighted.
        QTimer::singleShot(0, &menu, [&menu, highlight] { menu.setActiveAction(highlight); });
    if (g_observer)
        g_observer->MenuStarted(menu);
    QAction* chosen = menu.exec(globalPos);
    if (g_observer && guard)
        g_observer->MenuEnded(menu);
    return chosen;
}

QWidget* WindowToOpenOver() {
    auto& runs = ModalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        QWidget* window = (*it)->window.data();
        if (window && !(*it)->ended && window->isVisible())
            return window;
    }
    return nullptr;
}

void HintTransientParent(QWidget* window, QWidget* over) {
    // Only a Wayland compositor needs to be told: there a program cannot
    // place its windows itself, and a window without a parent goes wherever
    // the compositor puts new windows, away from the one it belongs to. On
    // X11 the framework places the window itself and the hint stays as the
    // toolkit sets it.
    if (!over || !OnWayland())
        return;
    window->winId(); // the native window, so the hint has a window to go on
    QWindow* handle = window->windowHandle();
    QWindow* parent = over->window()->windowHandle();
    if (handle && parent && handle != parent)
        handle->setTransientParent(parent);
}

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

int WaylandCaptionWidth(const QString& caption) {
    // Under a Wayland compositor that leaves the frame to the program (as
    // weston does) the toolkit draws the title bar itself: the title in the
    // program's font at 14 pixels, placed as if it were as wide as in the
    // program's own size, centred, and cut off where the window's buttons
    // begin, about 80 pixels from the right edge. Measured there, with the
    // fonts of this program.
    constexpr int kButtonsRoom = 80;
    const QFont font = QGuiApplication::font();
    QFont drawn = font;
    drawn.setPixelSize(14);
    const int centred = QFontMetrics(font).horizontalAdvance(caption);
    const int width = QFontMetrics(drawn).horizontalAdvance(caption);
    return 2 * (std::max(width, centred) + kButtonsRoom) - centred;
}

} // namespace afx
