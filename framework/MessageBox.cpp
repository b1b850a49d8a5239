// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/MessageBox.h"

#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/WinApp.h"

#include <QEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// A box that is also wide enough for its caption. The toolkit sizes a box to
// its text (its own allowance for the caption assumes a small title font),
// and the window manager then cuts a long caption short. The title bar's
// font is the window manager's, which nothing here can ask; bold faces of
// the box's own font and of the desktop's title font stand in for it, with
// room for the window icon and the title bar's buttons.
class CaptionedBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // The toolkit sets the box's size from its text when it is shown and
    // again whenever its layout is asked to settle, so it is widened after
    // each.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        Widen();
    }
    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            Widen();
        return handled;
    }

private:
    void Widen() {
        // The wider of the box's own face and the desktop's title face, in
        // bold, as window managers draw titles.
        int text = 0;
        int button = 0;
        for (QFont face : {font(), QFontDatabase::systemFont(QFontDatabase::TitleFont)}) {
            face.setBold(true);
            const QFontMetrics metrics(face);
            text = std::max(text, metrics.horizontalAdvance(windowTitle()));
            button = std::max(button, metrics.height() + 8);
        }
        // The window icon, minimise, maximise and close, and the margins;
        // where the toolkit draws the title bar, what its drawing needs.
        int needed = text + 5 * button;
        if (afx::OnWayland())
            needed = std::max(needed, afx::WaylandCaptionWidth(windowTitle()));
        if (const QScreen* s = screen())
            needed = std::min(needed, s->availableGeometry().width());
        if (width() < needed)
            setFixedWidth(needed);
    }
};

} // namespace

int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language) {
    AfxEnsureToolkit();
    const bool english = (language & 0x3FF) == LANG_ENGLISH;
    // The button speaks the program's language whatever language the box's
    // text is in, and its text is set here rather than taken from the
    // toolkit's standard buttons, which stay English wherever the toolkit's
    // translation is missing or not loaded yet.
    const char* buttonText = "确定";
    const char* title = caption ? caption : (english ? "Error" : "错误");

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }

    afx::WindowState* ownerState = afx::TopLevelStateOf(AfxWidgetOf(owner));
    CaptionedBox box(icon, QString::fromUtf8(title), QString::fromUtf8(text ? text : ""),
                     QMessageBox::NoButton, ownerState ? ownerState->widget : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // A box without an owner still opens over the window the user is at.
    if (!ownerState)
        afx::HintTransientParent(&box, afx::WindowToOpenOver());
    QPushButton* ok = box.addButton(QString::fromUtf8(buttonText), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);

    // The owner takes no input while its box is open.
    const HWND ownerWindow = ownerState ? afx::HandleOf(ownerState->widget) : nullptr;
    const bool ownerWasEnabled = ownerState && afx::SetInputEnabled(ownerState, false);

    afx::ModalRun run;
    run.kind = afx::ModalRun::Kind::Box;
    run.window = &box;
    run.caption = title;
    run.text = text ? text : "";
    run.buttonText = buttonText;
    run.icon = type & MB_ICONMASK;
    run.owner = owner;
    run.language = language;
    run.button = ok;
    QEventLoop loop;
    run.end = [&](int) {
        run.ended = true;
        loop.exit(0);
    };
    QObject::connect(&box, &QMessageBox::finished, &loop, [&] {
        run.ended = true;
        loop.exit(0);
    });
    afx::ModalRuns().push_back(&run);
    box.show();
    afx::NotifyRunStarted(run);
    if (!run.ended)
        loop.exec();
    box.hide();
    afx::ModalRuns().pop_back();
    afx::NotifyRunEnded(run);
    if (afx::WindowState* state = afx::StateOf(ownerWindow); state && ownerWasEnabled)
        afx::SetInputEnabled(state, true);
    // Where no window manager does it, nothing else activates the owner
    // again once its box has gone.
    if (afx::WindowState* state = afx::StateOf(ownerWindow))
        afx::GiveBackOwner(state->widget);
    return IDOK;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return MessageBoxExA(owner, text, caption, type, LANG_NEUTRAL);
}

int AfxMessageBox(LPCSTR text, UINT type, HWND owner) {
    CWinApp* app = AfxGetApp();
    return MessageBoxA(owner, text, app ? app->m_pszAppName : nullptr, type);
}
