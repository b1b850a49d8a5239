// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's Qt side: the state kept beside each toolkit window, the
// stack of modal runs, timers and the system menu. Included by the
// framework's own sources and its test seam only.
#pragma once

#include "framework/Dialog.h"
#include "framework/Resources.h"
#include "framework/Wnd.h"

#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeySequence;
class QLineEdit;
class QAction;
class QMenu;
class QPushButton;

namespace afx {

// What the framework knows about one window (a dialog or a control).
struct WindowState {
    CWnd* wnd = nullptr;
    QWidget* widget = nullptr;
    bool topLevel = false;
    int id = 0; // control id; 0 for a dialog
    DWORD style = 0;
    ControlKind kind = ControlKind::Static;
    CWnd* parent = nullptr;                      // the dialog of a control, the owner of a dialog
    bool inputDisabled = false;                  // a top-level window disabled with EnableWindow
    std::vector<std::unique_ptr<CWnd>> controls; // in template order
    mutable std::unique_ptr<CMenu> systemMenu;
    HICON icons[2] = {nullptr, nullptr}; // ICON_SMALL, ICON_BIG
    QPainter* painter = nullptr;         // while WM_PAINT is handled
    int defaultButtonId = 0;             // BS_DEFPUSHBUTTON, 0 when none

    // Dispatches through the window's message map.
    static LRESULT Send(CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return wnd->WindowProc(message, wParam, lParam);
    }
};

// The widget property that holds a tooltip set with CWnd::SetToolTip.
inline constexpr char kProgramToolTipProperty[] = "afxProgramToolTip";

HWND HandleOf(QWidget* widget);
WindowState* StateOf(HWND hWnd);
WindowState* StateOf(const CWnd* wnd);
// Registers `state` under its widget; the registry owns nothing.
void Register(WindowState* state);
void Unregister(WindowState* state);
// The top-level window that contains `widget`, if it is one of ours.
WindowState* TopLevelStateOf(QWidget* widget);

// Starts the toolkit's parts the framework relies on (once).
void InstallDialogManager();

// The running program's file, or "" when it cannot be read.
std::string ExecutablePath();
// Starts fontconfig on a thread of its own, once per process and only while
// no toolkit exists; AfxEnsureToolkit joins it.
void StartFontconfig();

// The dialog font: `face` at the pixel size of `pointSize`.
QFont DialogFont(LPCSTR face, int pointSize);

// A top-level window built from a template; the caller owns the state.
std::unique_ptr<WindowState> CreateDialogWindow(CDialog* dialog, const DialogTemplate& t,
                                                CWnd* owner);
void DestroyWindowState(std::unique_ptr<WindowState> state);

// Accessibility.cpp: the dialog role of the template windows, installed when
// the toolkit starts; the names, descriptions and buddies the resource table
// gives the controls of a window just built from template `t`, and what its
// edit fields do for the keyboard and under any palette.
void InstallAccessibility();
void ApplyAccessibility(WindowState& dialog, const DialogTemplate& t);
// The description CWnd::SetAccessibleDescription gives `widget`.
void SetProgramDescription(QWidget* widget, const QString& text);
// Paints an edit field's frame over the style's: flat and dotted when the
// field is read-only, solid when it takes input.
void PaintFieldFrame(QLineEdit* edit);

// A screen reader told the text the program has just given a field whose
// resource entry marks it live, with the field's tooltip after it: once the
// program is done with the field (its tooltip comes after its text).
void FieldTextSet(QWidget* field);

// Disables input to a top-level window without greying it, as an owner
// under a modal run is; returns whether it was enabled before.
bool SetInputEnabled(WindowState* topLevel, bool enabled);

// Modal runs, innermost last.
struct ModalRun {
    enum class Kind { Dialog, Box, Chooser };
    Kind kind = Kind::Dialog;
    QPointer<QWidget> window;
    CDialog* dialog = nullptr; // for a dialog
    // For a box:
    std::string caption, text, buttonText;
    UINT icon = 0;
    HWND owner = nullptr;
    WORD language = 0;
    QPushButton* button = nullptr;
    bool ended = false;
    std::function<void(int)> end; // ends the run with a result
};
std::vector<ModalRun*>& ModalRuns();

// The window of the innermost open run, what a new window opens over;
// nullptr when none is open.
QWidget* WindowToOpenOver();
// Tells the display system that `window` belongs over `over` (its transient
// parent), where the display system needs that to place it: nothing else
// about the two windows changes, neither owner nor input.
void HintTransientParent(QWidget* window, QWidget* over);

// Whether the windows go to a Wayland compositor.
bool OnWayland();
// How wide a window must be there for the title bar to show all of
// `caption`.
int WaylandCaptionWidth(const QString& caption);

class ModalObserver {
public:
    virtual ~ModalObserver() = default;
    // The run's window is shown; its loop starts after this returns (unless
    // the observer ended the run).
    virtual void RunStarted(ModalRun& run) = 0;
    virtual void RunEnded(ModalRun& run) = 0;
    // A popup menu (a context menu, the system menu) is shown and its loop
    // is about to start, and it has closed.
    virtual void MenuStarted(QMenu&) {}
    virtual void MenuEnded(QMenu&) {}
};
void SetModalObserver(ModalObserver* observer);
void NotifyRunStarted(ModalRun& run);
void NotifyRunEnded(ModalRun& run);
// Runs `menu` at `globalPos` as a popup, told to the observer, with
// `highlight` (when given) highlighted, so the arrow keys move from there;
// the entry chosen, or nullptr.
QAction* ExecPopupMenu(QMenu& menu, QPoint globalPos, QAction* highlight = nullptr);

// The context menu an edit field shows by itself, at `globalPos`.
void ShowEditContextMenu(QLineEdit* edit, QPoint globalPos);

// Timers. On the real clock each timer is a toolkit timer; on the test clock
// time moves only with AdvanceClock.
void UseTestClock(bool test);
void AdvanceTestClock(UINT ms);
void KillWindowTimers(HWND hWnd);

// The system menu as a popup at `globalPos` (right click, Alt+Space, F10);
// opened from the keyboard, with its first entry current.
void ShowSystemMenu(CWnd* wnd, QPoint globalPos, bool fromKeyboard = false);
// That popup, its entries as they stand now, not yet shown; nullptr when the
// window has no system menu.
std::unique_ptr<QMenu> BuildSystemMenu(CWnd* wnd);
// Chooses the entry with `id` as the popup does; false when the menu has no
// such entry or it is greyed.
bool ChooseSystemMenuItem(CWnd* wnd, UINT id);
// The key of an entry, named after a tab in its text: chooses that entry
// unless it is greyed. False when no entry has that key.
bool ChooseSystemMenuKey(CWnd* wnd, const QKeySequence& key);

// Whether file choosers may be the desktop's own; the tests' scripted user
// answers only the toolkit's.
void UseNativeChoosers(bool native);

// After a file chooser (or a box) over `owner` has ended: the chooser's
// popups (its name completion) closed, and `owner` activated again with the
// focus back on the control that had it.
void GiveBackOwner(QWidget* owner);

// The program's page commands (PageCommands.h): their entries in a new
// system menu, the opener of a command that reaches a page's default
// handling (false when `id` is none of them), and the command of a key
// (0 when none).
bool HasPageCommands();
void AppendPageCommands(CMenu& menu);
bool RunPageCommand(CWnd* page, UINT id);
UINT PageCommandOfKey(const QKeyEvent& key);

// Failures of the picture service that a test asks for (ScriptedUser.h): every
// GlobalAlloc gives nullptr, every IPicture::Render fails.
struct PictureServiceFaults {
    bool allocation = false;
    bool render = false;
};
PictureServiceFaults& TestPictureServiceFaults();

} // namespace afx
