#include "framework/Wnd.h"

#include "framework/DataExchange.h"
#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/WinApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <unordered_map>

namespace afx {
namespace {

// Windows may still be open when the process ends from inside a handler, so
// the registry is never destroyed.
std::unordered_map<QWidget*, WindowState*>& Registry() {
    static auto* registry = new std::unordered_map<QWidget*, WindowState*>();
    return *registry;
}

} // namespace

HWND HandleOf(QWidget* widget) {
    return reinterpret_cast<HWND>(widget);
}

WindowState* StateOf(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    auto it = Registry().find(reinterpret_cast<QWidget*>(hWnd));
    return it == Registry().end() ? nullptr : it->second;
}

WindowState* StateOf(const CWnd* wnd) {
    return wnd ? StateOf(wnd->m_hWnd) : nullptr;
}

void Register(WindowState* state) {
    Registry()[state->widget] = state;
    state->wnd->m_hWnd = HandleOf(state->widget);
}

void Unregister(WindowState* state) {
    Registry().erase(state->widget);
    if (state->wnd && state->wnd->m_hWnd == HandleOf(state->widget))
        state->wnd->m_hWnd = nullptr;
}

WindowState* TopLevelStateOf(QWidget* widget) {
    if (!widget)
        return nullptr;
    WindowState* state = StateOf(HandleOf(widget->window()));
    return (state && state->topLevel) ? state : nullptr;
}

bool SetInputEnabled(WindowState* topLevel, bool enabled) {
    const bool was = !topLevel->inputDisabled;
    topLevel->inputDisabled = !enabled;
    return was;
}

// ---------------------------------------------------------------------------
// The system menu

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

// ---------------------------------------------------------------------------
// The dialog manager: the keys a dialog handles for all its controls, and
// input to windows that are disabled.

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
    // Most window managers keep Alt+Space for their own window menu, so F10,
    // the platform's key for the menu of a window without a menu bar, opens
    // it as well.
    if ((key->key() == Qt::Key_Space && mods == Qt::AltModifier) ||
        (key->key() == Qt::Key_F10 && mods == Qt::NoModifier)) {
        QWidget* w = dialog->widget;
        ShowSystemMenu(dialog->wnd, w->mapToGlobal(QPoint(0, 0)));
        return true;
    }
    // Shift+F10 is the field's own context menu, as the Menu key is (which
    // the toolkit turns into one by itself).
    if (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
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
bool IsRepeatedClosingKey(QWidget* widget, QKeyEvent* key) {
    if (!key->isAutoRepeat())
        return false;
    const int k = key->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Escape)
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
        return false;
    }
};

} // namespace

void InstallDialogManager() {
    static DialogManager* manager = nullptr;
    if (manager)
        return;
    manager = new DialogManager(); // lives as long as the toolkit
    qApp->installEventFilter(manager);
}

} // namespace afx

using afx::StateOf;
using afx::WindowState;

// ---------------------------------------------------------------------------
// Qt bridge

QWidget* AfxWidgetOf(HWND window) {
    WindowState* state = StateOf(window);
    return state ? state->widget : nullptr;
}

QWidget* AfxWidgetOf(const CWnd* window) {
    return window ? AfxWidgetOf(window->m_hWnd) : nullptr;
}

// ---------------------------------------------------------------------------
// Message maps

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code,
                                            UINT id) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->nMessage != 0; ++e) {
            if (e->nMessage != message)
                continue;
            if (message == WM_COMMAND && (e->nCode != code || e->nID != id))
                continue;
            return e;
        }
    }
    return nullptr;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code) {
    const AFX_MSGMAP_ENTRY* e =
        AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(code), id);
    if (!e)
        return FALSE;
    e->pfn(this, MAKEWPARAM(id, code), 0);
    return TRUE;
}

// ---------------------------------------------------------------------------
// CMenu

CMenu::CMenu() : m_hMenu(reinterpret_cast<HMENU>(this)) {}

CMenu* CMenu::FromHandle(HMENU menu) {
    return reinterpret_cast<CMenu*>(menu);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR text) {
    if (flags & MF_SEPARATOR)
        m_items.push_back({flags, 0, CString()});
    else
        m_items.push_back({flags, id, CString(text)});
    return TRUE;
}

UINT CMenu::GetMenuItemID(int position) const {
    if (position < 0 || position >= GetMenuItemCount())
        return static_cast<UINT>(-1);
    return static_cast<UINT>(m_items[static_cast<std::size_t>(position)].id);
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    for (Item& item : m_items) {
        if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            const UINT previous = item.flags & MF_GRAYED;
            item.flags = (item.flags & ~MF_GRAYED) | (enable & MF_GRAYED);
            return previous;
        }
    }
    return static_cast<UINT>(-1);
}

UINT CMenu::GetMenuState(UINT id) const {
    for (const Item& item : m_items)
        if (!(item.flags & MF_SEPARATOR) && item.id == id)
            return item.flags & (MF_GRAYED | MF_SEPARATOR);
    return static_cast<UINT>(-1);
}

// ---------------------------------------------------------------------------
// CWnd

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
                icon.addPixmap(AfxIconOf(h).pixmap(size));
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
            break;
        }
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
