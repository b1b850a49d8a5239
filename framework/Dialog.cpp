// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Dialog.h"

#include "framework/DialogUnits.h"
#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/WinApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace afx {
namespace {

// The top-level window of a dialog: hands paint, mouse and close to the
// dialog's message map.
class DialogWidget : public QWidget {
public:
    explicit DialogWidget(WindowState* state) : m_state(state) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_state->wnd)
            return;
        QPainter painter(this);
        QPainter* outer = m_state->painter;
        m_state->painter = &painter;
        WindowState::Send(m_state->wnd, WM_PAINT);
        m_state->painter = outer;
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (!m_state->wnd)
            return;
        const QPoint p = event->position().toPoint();
        if (event->button() == Qt::LeftButton) {
            UINT flags = 0x0001; // MK_LBUTTON
            if (event->modifiers() & Qt::ShiftModifier)
                flags |= 0x0004; // MK_SHIFT
            if (event->modifiers() & Qt::ControlModifier)
                flags |= 0x0008; // MK_CONTROL
            WindowState::Send(m_state->wnd, WM_LBUTTONDOWN, flags, MAKELPARAM(p.x(), p.y()));
        } else if (event->button() == Qt::RightButton) {
            ShowSystemMenu(m_state->wnd, event->globalPosition().toPoint());
        }
    }
    void closeEvent(QCloseEvent* event) override {
        // The window goes away only when its run ends; the close box is a
        // request, delivered as the system command.
        event->ignore();
        if (m_state->wnd)
            WindowState::Send(m_state->wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

private:
    WindowState* m_state;
};

// An edit field that shows its whole text as a tooltip when the field is too
// narrow for it.
class EditWidget : public QLineEdit {
public:
    explicit EditWidget(QWidget* parent) : QLineEdit(parent) {
        connect(this, &QLineEdit::textChanged, this, [this] { UpdateToolTip(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        UpdateToolTip();
    }
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        PaintFieldFrame(this);
    }
    // A field that only shows a value shows its beginning whenever it does
    // not have the focus: Tab leaves the cursor at the end of the text, and
    // a long weight would then show only its last digits. Not for the
    // field's own context menu, whose 复制 copies the selection.
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (isReadOnly() && event->reason() != Qt::PopupFocusReason)
            setCursorPosition(0);
    }

private:
    void UpdateToolTip() {
        if (!property(kProgramToolTipProperty).toString().isEmpty())
            return; // the program's own tooltip stands
        QStyleOptionFrame option;
        initStyleOption(&option);
        QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        room = room.marginsRemoved(textMargins());
        const int available = room.width() - 4; // the field's own side margins
        const bool clipped = fontMetrics().horizontalAdvance(text()) > available;
        setToolTip(clipped ? text() : QString());
    }
};

// An icon control: the icon drawn at the screen's pixel ratio, so that a
// scaled screen shows its larger images rather than the 32-pixel one blown
// up. It holds the 32-pixel image as well, which makes it a picture to a
// screen reader.
class IconWidget : public QLabel {
public:
    IconWidget(const QIcon& icon, QWidget* parent) : QLabel(parent), m_icon(icon) {
        setPixmap(icon.pixmap(QSize(32, 32), 1.0));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_icon.paint(&painter, rect());
    }

private:
    QIcon m_icon;
};

QRect PixelRect(int x, int y, int cx, int cy, DialogBaseUnits base) {
    const CRect r = AfxDialogUnitsToPixels(x, y, cx, cy, base);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QWidget* CreateControl(WindowState& dialog, const ControlTemplate& c, DialogBaseUnits base,
                       const QIcon* icon) {
    QWidget* parent = dialog.widget;
    QWidget* w = nullptr;
    const bool tabStop = (c.style & WS_TABSTOP) != 0;
    switch (c.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(QString::fromUtf8(c.text ? c.text : ""), parent);
        button->setAutoDefault(false);
        if (c.style & BS_DEFPUSHBUTTON) {
            button->setDefault(true);
            dialog.defaultButtonId = c.id;
        }
        button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        w = button;
        break;
    }
    case ControlKind::Edit: {
        auto* edit = new EditWidget(parent);
        edit->setText(QString::fromUtf8(c.text ? c.text : ""));
        edit->setReadOnly((c.style & ES_READONLY) != 0);
        if (c.style & ES_READONLY) {
            // A field that only shows a value sits on the window's face
            // colour, as on the platform, so it does not look as if it took
            // input; its text can still be selected and copied.
            QPalette palette = edit->palette();
            for (const QPalette::ColorGroup group :
                 {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                palette.setBrush(group, QPalette::Base, palette.brush(group, QPalette::Window));
            edit->setPalette(palette);
        }
        edit->setFrame((c.style & WS_BORDER) != 0);
        edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        w = edit;
        break;
    }
    case ControlKind::Static: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(c.text ? c.text : ""));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setFocusPolicy(Qt::NoFocus);
        w = label;
        break;
    }
    case ControlKind::Icon: {
        auto* label = new IconWidget(icon ? *icon : QIcon(), parent);
        label->setFocusPolicy(Qt::NoFocus);
        w = label;
        break;
    }
    }
    if (c.kind == ControlKind::Icon) {
        // An icon control takes the icon's size, whatever the template says.
        const QRect r = PixelRect(c.x, c.y, 0, 0, base);
        w->setGeometry(r.x(), r.y(), 32, 32);
    } else {
        QRect r = PixelRect(c.x, c.y, c.cx, c.cy, base);
        if (c.kind == ControlKind::Static) {
            // A one-line label grows to show its whole text rather than wrap
            // its last character out of sight: the Song face's CJK glyphs are
            // a full em wide, a little more than some boxes allow. The growth
            // stops at the client area's edge.
            auto* label = static_cast<QLabel*>(w);
            if (!label->text().contains(QLatin1Char('\n'))) {
                const int needed = label->fontMetrics().horizontalAdvance(label->text());
                const int room = parent->width() > 0 ? parent->width() - r.x() : needed;
                if (needed > r.width()) {
                    r.setWidth(std::min(needed, std::max(room, r.width())));
                    label->setWordWrap(false);
                }
            }
        }
        w->setGeometry(r);
    }
    w->setEnabled((c.style & WS_DISABLED) == 0);
    w->setVisible((c.style & WS_VISIBLE) != 0);
    return w;
}

Qt::WindowFlags FlagsFor(DWORD style, bool owned) {
    Qt::WindowFlags flags = owned ? Qt::Dialog : Qt::Window;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Only the buttons the template asks for; the size is fixed, so the
        // frame is a dialog frame that does not resize.
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    return flags;
}

} // namespace

std::unique_ptr<WindowState> CreateDialogWindow(CDialog* dialog, const DialogTemplate& t,
                                                CWnd* owner) {
    AfxEnsureToolkit();
    auto state = std::make_unique<WindowState>();
    state->wnd = dialog;
    state->topLevel = true;
    state->style = t.style;
    state->parent = owner;
    auto* widget = new DialogWidget(state.get());
    state->widget = widget;

    const LPCSTR face = (t.fontName && *t.fontName) ? t.fontName : "宋体";
    const int points = t.pointSize > 0 ? t.pointSize : 9;
    const DialogBaseUnits base = AfxDialogBaseUnits(face, points);
    widget->setFont(DialogFont(face, points));
    widget->setWindowFlags(FlagsFor(t.style, owner != nullptr));
    widget->setWindowTitle(QString::fromUtf8(t.caption ? t.caption : ""));
    widget->setAttribute(Qt::WA_QuitOnClose, false);
    const QRect client = PixelRect(0, 0, t.cx, t.cy, base);
    // No template here has a sizing border: the size is the template's.
    widget->setFixedSize(client.size());

    // The dialog box is placed over its owner, or in the middle of the screen.
    QRect area;
    QMargins frame; // the window manager's frame, as it framed the owner
    if (QWidget* ow = AfxWidgetOf(owner)) {
        area = ow->frameGeometry();
        const QRect inner = ow->geometry();
        frame = QMargins(inner.left() - area.left(), inner.top() - area.top(),
                         area.right() - inner.right(), area.bottom() - inner.bottom());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        QPoint at = area.center() - QPoint(client.width() / 2, client.height() / 2);
        // Never off the screen, nor under its panels: within the available
        // area of the screen it opens on, and at that area's top-left corner
        // when it is larger than the area. The size stays the template's:
        // cut down, the window would hide its buttons for good, while a
        // window that runs past the edge can still be moved.
        const QScreen* screen = QGuiApplication::screenAt(area.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            const QSize outer = client.size().grownBy(frame);
            at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - outer.width())));
            at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - outer.height())));
        }
        widget->move(at);
    }

    Register(state.get());
    for (const ControlTemplate& c : t.controls) {
        QIcon icon;
        if (c.kind == ControlKind::Icon)
            icon = AfxIconOf(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(c.iconId)));
        auto control = std::make_unique<CWnd>();
        auto cs = new WindowState();
        cs->wnd = control.get();
        cs->id = c.id;
        cs->style = c.style;
        cs->kind = c.kind;
        cs->parent = dialog;
        cs->widget = CreateControl(*state, c, base, &icon);
        Register(cs);
        if (auto* edit = qobject_cast<QLineEdit*>(cs->widget)) {
            // Only the user's own edits notify: a dialog writing its fields
            // must not take that for the user's input.
            const HWND dialogHandle = HandleOf(widget);
            const HWND editHandle = HandleOf(edit);
            const int id = c.id;
            QObject::connect(edit, &QLineEdit::textEdited, edit, [=] {
                WindowState* ds = StateOf(dialogHandle);
                if (ds && ds->wnd)
                    WindowState::Send(ds->wnd, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE),
                                      reinterpret_cast<LPARAM>(editHandle));
            });
        }
        if (auto* button = qobject_cast<QPushButton*>(cs->widget)) {
            // A click is the button's BN_CLICKED to its dialog.
            const HWND dialogHandle = HandleOf(widget);
            const HWND buttonHandle = HandleOf(button);
            const int id = c.id;
            QObject::connect(button, &QPushButton::clicked, button, [=] {
                WindowState* ds = StateOf(dialogHandle);
                if (ds && ds->wnd)
                    WindowState::Send(ds->wnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(buttonHandle));
            });
        }
        state->controls.push_back(std::move(control));
    }
    ApplyAccessibility(*state, t);
    // Template order is the tab order.
    QWidget* previous = nullptr;
    for (const auto& control : state->controls) {
        QWidget* w = AfxWidgetOf(control.get());
        if (w->focusPolicy() & Qt::TabFocus) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    return state;
}

void DestroyWindowState(std::unique_ptr<WindowState> state) {
    for (auto& control : state->controls) {
        if (WindowState* cs = StateOf(control.get())) {
            Unregister(cs);
            delete cs;
        }
    }
    state->controls.clear();
    KillWindowTimers(HandleOf(state->widget));
    Unregister(state.get());
    delete state->widget;
}

} // namespace afx

using afx::WindowState;

// The dialog's own entries: the two standard commands and WM_INITDIALOG.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel){WM_INITDIALOG, 0, 0,
                               [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {
                                   return static_cast<ThisClass*>(t)->OnInitDialog();
                               }},
    END_MESSAGE_MAP()

        CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    const DialogTemplate* t = AfxFindDialogTemplate(static_cast<int>(m_nIDTemplate));
    if (!t || m_hWnd)
        return -1;

    // The owner: the parent's window, else the program's main window.
    CWnd* owner = m_pParentWnd;
    if (!owner) {
        CWinApp* app = AfxGetApp();
        CWnd* main = app ? app->m_pMainWnd : nullptr;
        if (main && main != this && main->GetSafeHwnd())
            owner = main;
    }
    if (owner && !afx::StateOf(owner))
        owner = nullptr;
    if (owner && !afx::StateOf(owner)->topLevel)
        owner = owner->GetParent();

    m_nModalResult = -1;
    m_ending = false;
    std::unique_ptr<WindowState> state = afx::CreateDialogWindow(this, *t, owner);
    QWidget* widget = state->widget;
    widget->setWindowModality(Qt::ApplicationModal);
    QWidget* ownerWidget = AfxWidgetOf(owner);
    afx::HintTransientParent(widget, ownerWidget ? ownerWidget : afx::WindowToOpenOver());

    bool ownerWasEnabled = false;
    if (owner)
        ownerWasEnabled = afx::SetInputEnabled(afx::StateOf(owner), false);

    afx::ModalRun run;
    run.kind = afx::ModalRun::Kind::Dialog;
    run.window = widget;
    run.dialog = this;
    run.end = [this](int result) { EndDialog(result); };
    afx::ModalRuns().push_back(&run);

    if (WindowState::Send(this, WM_INITDIALOG) != 0) {
        // The first control with a tab stop that can take the focus.
        for (const auto& control : state->controls) {
            afx::WindowState* cs = afx::StateOf(control.get());
            if ((cs->style & WS_TABSTOP) && cs->widget->isVisibleTo(widget) &&
                cs->widget->isEnabled()) {
                cs->widget->setFocus(Qt::TabFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(cs->widget))
                    edit->selectAll();
                break;
            }
        }
    }

    if (!m_ending) {
        // The caption as it stands once the dialog has set it, whole also
        // where the toolkit draws the title bar; the controls keep their
        // places and the extra room is on the right.
        if (afx::OnWayland() && (t->style & WS_CAPTION) == WS_CAPTION) {
            const int needed = afx::WaylandCaptionWidth(widget->windowTitle());
            if (widget->width() < needed)
                widget->setFixedWidth(needed);
        }
        QWidget* focus = widget->focusWidget();
        widget->show();
        widget->activateWindow();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        afx::NotifyRunStarted(run);
    }
    if (!m_ending) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    run.ended = true;

    // The owner comes back before this window goes, so it takes the activation.
    if (owner && ownerWasEnabled && afx::StateOf(owner))
        afx::SetInputEnabled(afx::StateOf(owner), true);
    widget->hide();
    WindowState::Send(this, WM_DESTROY);
    afx::ModalRuns().pop_back();
    afx::NotifyRunEnded(run);
    afx::DestroyWindowState(std::move(state));
    m_ending = false;
    if (QWidget* ow = AfxWidgetOf(owner))
        ow->activateWindow();
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_ending = true;
    // The run counts as ended from now on, not only once its loop has
    // returned: events already queued must not act on a closing dialog.
    for (afx::ModalRun* run : afx::ModalRuns())
        if (run->dialog == this)
            run->ended = true;
    if (m_loop)
        static_cast<QEventLoop*>(m_loop)->exit(0);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::SetDefID(UINT id) {
    WindowState* state = afx::StateOf(this);
    if (!state)
        return;
    state->defaultButtonId = static_cast<int>(id);
    for (const auto& control : state->controls)
        if (WindowState* cs = afx::StateOf(control.get()))
            if (auto* button = qobject_cast<QPushButton*>(cs->widget))
                button->setDefault(cs->id == static_cast<int>(id));
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    WindowState* cs = afx::StateOf(control);
    if (!cs)
        return;
    cs->widget->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(cs->widget))
        edit->selectAll();
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}
