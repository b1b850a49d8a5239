// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// CWnd: a window or control as the program sees it, on the toolkit widget
// its handle names.
#include "framework/Wnd.h"

#include "framework/DataExchange.h"
#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/WinApp.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

using afx::StateOf;
using afx::WindowState;

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // A window that outlives its object (the process ending from inside a
    // handler) must not reach the object any more.
    if (WindowState* state = StateOf(m_hWnd))
        if (state->wnd == this)
            state->wnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    WindowState* state = StateOf(hWnd);
    return state ? state->wnd : nullptr;
}

CWnd* CWnd::GetFocus() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? FromHandle(afx::HandleOf(focus)) : nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const {
    WindowState* state = StateOf(this);
    if (!state)
        return nullptr;
    for (const auto& control : state->controls)
        if (WindowState* cs = StateOf(control.get()); cs && cs->id == id)
            return control.get();
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    WindowState* state = StateOf(this);
    return state ? state->id : 0;
}

CWnd* CWnd::GetParent() const {
    WindowState* state = StateOf(this);
    return state ? state->parent : nullptr;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    WindowState* state = StateOf(this);
    if (!state)
        return FALSE;
    bool wasEnabled;
    if (state->topLevel) {
        wasEnabled = afx::SetInputEnabled(state, enable != FALSE);
    } else {
        wasEnabled = state->widget->isEnabled();
        state->widget->setEnabled(enable != FALSE);
    }
    return wasEnabled ? FALSE : TRUE;
}

BOOL CWnd::IsWindowEnabled() const {
    WindowState* state = StateOf(this);
    if (!state)
        return FALSE;
    if (state->topLevel)
        return state->inputDisabled ? FALSE : TRUE;
    return state->widget->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    WindowState* state = StateOf(this);
    return (state && state->widget->isVisible()) ? TRUE : FALSE;
}

void CWnd::SetWindowText(LPCSTR text) {
    WindowState* state = StateOf(this);
    if (!state)
        return;
    const QString value = QString::fromUtf8(text ? text : "");
    QWidget* w = state->widget;
    if (state->topLevel) {
        w->setWindowTitle(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(value);
        edit->setCursorPosition(0); // show the start of a long text, not its end
        afx::FieldTextSet(edit);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        button->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(value);
    }
}

void CWnd::GetWindowText(CString& text) const {
    WindowState* state = StateOf(this);
    QString value;
    if (state) {
        QWidget* w = state->widget;
        if (state->topLevel)
            value = w->windowTitle();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            value = edit->text();
        else if (auto* button = qobject_cast<QPushButton*>(w))
            value = button->text();
        else if (auto* label = qobject_cast<QLabel*>(w))
            value = label->text();
    }
    text = value.toUtf8().toStdString();
}

void CWnd::SetSel(int start, int end) {
    WindowState* state = StateOf(this);
    auto* edit = state ? qobject_cast<QLineEdit*>(state->widget) : nullptr;
    if (!edit)
        return;
    const int length = static_cast<int>(edit->text().size());
    const int from = std::clamp(start, 0, length);
    const int to = end < 0 ? length : std::clamp(end, 0, length);
    edit->setSelection(from, to - from);
}

void CWnd::ReplaceSel(LPCSTR text) {
    WindowState* state = StateOf(this);
    auto* edit = state ? qobject_cast<QLineEdit*>(state->widget) : nullptr;
    if (!edit || edit->isReadOnly())
        return;
    // The field's own insertion, as a keystroke makes it: it notifies as an
    // edit and goes on the field's undo stack.
    edit->insert(QString::fromUtf8(text ? text : ""));
}

void CWnd::SetGrayText(BOOL gray) {
    WindowState* state = StateOf(this);
    if (!state)
        return;
    QWidget* w = state->widget;
    constexpr char kNormalText[] = "afxNormalTextColour";
    const bool grayed = w->property(kNormalText).isValid();
    if ((gray != FALSE) == grayed)
        return;
    QPalette palette = w->palette();
    const QPalette::ColorRole role =
        qobject_cast<QLineEdit*>(w) ? QPalette::Text : QPalette::WindowText;
    if (gray) {
        w->setProperty(kNormalText, palette.color(QPalette::Active, role));
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, palette.color(QPalette::Disabled, role));
    } else {
        const QColor normal = w->property(kNormalText).value<QColor>();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, normal);
        w->setProperty(kNormalText, QVariant());
    }
    w->setPalette(palette);
}

void CWnd::GetClientRect(LPRECT rect) const {
    WindowState* state = StateOf(this);
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    if (state) {
        rect->right = state->widget->width();
        rect->bottom = state->widget->height();
    }
}

BOOL CWnd::IsIconic() const {
    WindowState* state = StateOf(this);
    return (state && state->topLevel && state->widget->isMinimized()) ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
    CWnd* previous = GetFocus();
    WindowState* state = StateOf(this);
    if (state) {
        if (state->topLevel)
            state->widget->activateWindow();
        state->widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

void CWnd::UpdateWindow() {
    if (WindowState* state = StateOf(this); state && state->widget->isVisible())
        state->widget->repaint();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!StateOf(this))
        return 0;
    return WindowProc(message, wParam, lParam);
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const {
    WindowState* state = StateOf(this);
    if (!state || !state->topLevel || !(state->style & WS_SYSMENU))
        return nullptr;
    if (revert) {
        state->systemMenu.reset();
        return nullptr;
    }
    if (!state->systemMenu) {
        // The window's own commands, in the order of the familiar window menu.
        auto menu = std::make_unique<CMenu>();
        const bool minimizable = (state->style & WS_MINIMIZEBOX) != 0;
        if (minimizable)
            menu->AppendMenu(MF_STRING | MF_GRAYED, SC_RESTORE, "还原(&R)");
        menu->AppendMenu(MF_STRING, SC_MOVE, "移动(&M)");
        if (minimizable)
            menu->AppendMenu(MF_STRING, SC_MINIMIZE, "最小化(&N)");
        menu->AppendMenu(MF_SEPARATOR);
        // The program's own windows come before Close, as a window menu's
        // further commands do.
        if (afx::HasPageCommands() && dynamic_cast<const CDialog*>(this)) {
            afx::AppendPageCommands(*menu);
            menu->AppendMenu(MF_SEPARATOR);
        }
        menu->AppendMenu(MF_STRING, SC_CLOSE, "关闭(&C)");
        state->systemMenu = std::move(menu);
    }
    return state->systemMenu.get();
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::Default() {
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            result = DefWindowProc(message, wParam, lParam);
    } else if (const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), message, 0, 0)) {
        result = e->pfn(this, wParam, lParam);
    } else {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_current = saved;
    return result;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (OnCmdMsg(id, code))
        return TRUE;
    // What no window handles goes on to the application object.
    CWinApp* app = AfxGetApp();
    return (app && app->OnCmdMsg(id, code)) ? TRUE : FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* state = StateOf(this);
    if (!state)
        return 0;
    QWidget* w = state->widget;
    switch (message) {
    case WM_PAINT:
        if (state->painter)
            state->painter->fillRect(w->rect(), w->palette().window());
        return 0;
    case WM_ICONERASEBKGND:
        if (auto* painter = reinterpret_cast<QPainter*>(wParam))
            painter->fillRect(w->rect(), w->palette().window());
        return 1;
    case WM_SETICON: {
        const std::size_t which = wParam == ICON_BIG ? 1 : 0;
        HICON previous = state->icons[which];
        state->icons[which] = reinterpret_cast<HICON>(lParam);
        QIcon icon;
        for (HICON h : state->icons)
            for (const QSize& size : AfxIconOf(h).availableSizes())
                icon.addPixmap(AfxIconOf(h).pixmap(size, 1.0)); // each image as it is
        w->setWindowIcon(icon);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SYSCOMMAND:
        switch (static_cast<UINT>(wParam) & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(WM_CLOSE);
            break;
        case SC_MINIMIZE:
            w->showMinimized();
            break;
        case SC_RESTORE:
            w->showNormal();
            break;
        case SC_MOVE:
            if (QWindow* window = w->windowHandle())
                window->startSystemMove();
            break;
        default:
            if (dynamic_cast<CDialog*>(this) && GetSystemMenu(FALSE))
                afx::RunPageCommand(this, static_cast<UINT>(wParam));
            break;
        }
        return 0;
    case WM_CONTEXTMENU:
        // The field's own menu, when the dialog adds nothing to it.
        if (WindowState* field = StateOf(reinterpret_cast<HWND>(wParam)))
            if (auto* edit = qobject_cast<QLineEdit*>(field->widget))
                afx::ShowEditContextMenu(edit, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_CLOSE:
        if (dynamic_cast<CDialog*>(this)) {
            // A dialog closes as its Cancel button does, unless that is disabled.
            CWnd* cancel = GetDlgItem(IDCANCEL);
            if (cancel && !cancel->IsWindowEnabled())
                return 0;
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
        }
        return 0;
    default:
        return 0;
    }
}

void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
