// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog manager: one event filter over the whole toolkit that gives a
// dialog the keys it handles for all its controls (Enter, Esc, F1, the
// system menu's keys) and keeps input from windows a modal run disables.
#include "framework/Internal.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>

namespace afx {

namespace {

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

void SendCommand(CWnd* dialog, int id) {
    HWND control = nullptr;
    if (CWnd* item = dialog->GetDlgItem(id))
        control = item->m_hWnd;
    WindowState::Send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(control));
}

// Enter: the push button that has the focus, else the default push button,
// else IDOK; a target that is a disabled button takes no Enter, so a page
// whose OK waits for a check cannot be ended from a field. A window without
// an IDOK button still gets the command. Esc: IDCANCEL. F1 asks for help;
// Alt+Space opens the system menu.
bool HandleDialogKey(WindowState* dialog, QWidget* receiver, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        int id = IDOK;
        WindowState* focused = StateOf(HandleOf(receiver));
        if (focused && focused->kind == ControlKind::PushButton && !focused->topLevel)
            id = focused->id;
        else if (dialog->defaultButtonId != 0)
            id = dialog->defaultButtonId;
        CWnd* button = dialog->wnd->GetDlgItem(id);
        if (button && !button->IsWindowEnabled())
            return true;
        SendCommand(dialog->wnd, id);
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        SendCommand(dialog->wnd, IDCANCEL);
        return true;
    }
    if (key->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        SendCommand(dialog->wnd, static_cast<int>(ID_HELP));
        return true;
    }
    // The keys of the program's page commands, as their menu entries say.
    if (const UINT command = PageCommandOfKey(*key);
        command != 0 && dialog->wnd->GetSystemMenu(FALSE)) {
        WindowState::Send(dialog->wnd, WM_SYSCOMMAND, command, 0);
        return true;
    }
    // Most window managers keep Alt+Space for their own window menu, so F10,
    // the platform's key for the menu of a window without a menu bar, opens
    // it as well.
    if ((key->key() == Qt::Key_Space && mods == Qt::AltModifier) ||
        (key->key() == Qt::Key_F10 && mods == Qt::NoModifier)) {
        QWidget* w = dialog->widget;
        ShowSystemMenu(dialog->wnd, w->mapToGlobal(QPoint(0, 0)), true);
        return true;
    }
    // A key that an entry of the system menu names (Ctrl+O, say).
    if (mods & Qt::ControlModifier) {
        const QKeySequence sequence(key->keyCombination());
        if (ChooseSystemMenuKey(dialog->wnd, sequence))
            return true;
    }
    // Shift+F10 and the Menu key ask for the field's context menu; the key
    // is taken here, so the toolkit does not ask a second time.
    if ((key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) ||
        (key->key() == Qt::Key_Menu && mods == Qt::NoModifier)) {
        if (auto* edit = qobject_cast<QLineEdit*>(receiver)) {
            const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
            QApplication::sendEvent(edit, &menu);
        }
        return true;
    }
    return false;
}

// A key that ends a window, held down: the presses after the first are the
// keyboard's repeats. X leaves a key held when a press reached the display
// and its release went to a window that had closed in between (a box that
// ends on the press): the display then repeats it into every window that
// opens next, which would end the splash and the main window with it. Only
// the press itself acts, in a box as in a dialog.
bool IsClosingKey(const QKeyEvent* key) {
    const int k = key->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape;
}

// What the display told of the closing keys. The toolkit marks a repeat by
// looking for its press right behind the release in the display's queue; on
// a busy machine the press may not be there yet, and the pair then looks like
// a real release and a new press. So a press counts as a repeat too when its
// key went down less than a second ago and has not come up since, or when it
// comes within a few milliseconds of the key's release (no hand releases and
// presses a key that fast). Events without a time (made by the program
// itself) are judged by their repeat mark alone.
struct ClosingKeyHistory {
    int key = 0;
    bool down = false;
    quint64 lastPress = 0;
    quint64 lastRelease = 0;
    bool lastVerdict = false;
};

ClosingKeyHistory& History() {
    static ClosingKeyHistory history;
    return history;
}

void NoteClosingKeyRelease(const QKeyEvent* key) {
    if (!IsClosingKey(key) || key->isAutoRepeat() || key->timestamp() == 0)
        return;
    ClosingKeyHistory& h = History();
    if (h.key == key->key()) {
        h.down = false;
        h.lastRelease = key->timestamp();
    }
}

bool PressIsRepeat(const QKeyEvent* key) {
    const quint64 t = key->timestamp();
    if (t == 0)
        return key->isAutoRepeat();
    ClosingKeyHistory& h = History();
    // The same press again, on its way from the focus widget to its window.
    if (h.key == key->key() && h.down && t == h.lastPress)
        return h.lastVerdict;
    bool repeat = key->isAutoRepeat();
    if (h.key == key->key()) {
        constexpr quint64 kHeldMs = 1000;
        constexpr quint64 kReleaseToPressMs = 20;
        if (h.down && t >= h.lastPress && t - h.lastPress < kHeldMs)
            repeat = true;
        if (!h.down && t >= h.lastRelease && t - h.lastRelease < kReleaseToPressMs)
            repeat = true;
    }
    h.key = key->key();
    h.down = true;
    h.lastPress = t;
    h.lastVerdict = repeat;
    return repeat;
}

bool IsRepeatedClosingKey(QWidget* widget, QKeyEvent* key) {
    if (!IsClosingKey(key) || !PressIsRepeat(key))
        return false;
    QWidget* window = widget->window();
    for (const ModalRun* run : ModalRuns())
        if (run->window == window)
            return true;
    return TopLevelStateOf(widget) != nullptr;
}

// The window of the innermost modal run, raised and given the activation: a
// click on a window that a modal run keeps disabled, or its activation,
// shows the user which window is waiting, even when it was minimised.
void BringInnermostRunForward() {
    auto& runs = ModalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        QWidget* window = (*it)->window.data();
        if (!window || (*it)->ended || !window->isVisible())
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
}

class DialogManager : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!object->isWidgetType())
            return false;
        const QEvent::Type type = event->type();
        auto* widget = static_cast<QWidget*>(object);
        if (type == QEvent::WindowActivate && widget->isWindow()) {
            WindowState* top = TopLevelStateOf(widget);
            if (top && top->inputDisabled)
                // After the activation is done with, not inside it.
                QTimer::singleShot(0, widget, [] { BringInnermostRunForward(); });
            return false;
        }
        if (type == QEvent::KeyRelease)
            NoteClosingKeyRelease(static_cast<QKeyEvent*>(event));
        if (type == QEvent::KeyPress &&
            IsRepeatedClosingKey(widget, static_cast<QKeyEvent*>(event)))
            return true;
        if (!IsInputEvent(type) && type != QEvent::Close)
            return false;
        WindowState* top = TopLevelStateOf(widget);
        if (!top)
            return false;
        if (top->inputDisabled) {
            event->ignore();
            if (type == QEvent::MouseButtonPress)
                BringInnermostRunForward();
            return true;
        }
        if (type == QEvent::KeyPress)
            return HandleDialogKey(top, widget, static_cast<QKeyEvent*>(event));
        // A field's context menu is its dialog's to give (WM_CONTEXTMENU),
        // whatever asked for it: the pointer, Shift+F10 or the Menu key.
        if (type == QEvent::ContextMenu && top->wnd && qobject_cast<QLineEdit*>(widget)) {
            if (WindowState* field = StateOf(HandleOf(widget)); field && !field->topLevel) {
                const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
                WindowState::Send(top->wnd, WM_CONTEXTMENU,
                                  reinterpret_cast<WPARAM>(HandleOf(widget)),
                                  MAKELPARAM(at.x(), at.y()));
                return true;
            }
        }
        return false;
    }
};

} // namespace

// The flag the filter above reads: input to a disabled window is dropped
// there, while the window keeps its look.
bool SetInputEnabled(WindowState* topLevel, bool enabled) {
    const bool was = !topLevel->inputDisabled;
    topLevel->inputDisabled = !enabled;
    return was;
}

void InstallDialogManager() {
    static DialogManager* manager = nullptr;
    if (manager)
        return;
    manager = new DialogManager(); // lives as long as the toolkit
    qApp->installEventFilter(manager);
}

} // namespace afx
