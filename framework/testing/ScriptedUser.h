// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's one seam for tests: a scripted user that acts inside modal
// runs and answers message boxes, recording each box it sees.
//
// Each step acts on the innermost open modal run (a dialog or a box), in the
// order given, as a person at the keyboard would:
//
//     afxtest::ScriptedUser user;
//     user.Type(1004, "0.5")        // into field 1004 of the open page
//         .Click(1001)              // Compute
//         .AnswerBox()              // the notice that Compute shows first
//         .Check([&](CWnd& page) {  // while the page is still open
//             CString text;
//             page.GetDlgItem(1014)->GetWindowText(text);
//             EXPECT_EQ(text, "验证成功。");
//         })
//         .Click(IDCANCEL);
//     EXPECT_EQ(dlg.DoModal(), IDCANCEL);
//     ASSERT_EQ(user.Boxes().size(), 1u);
//     EXPECT_EQ(user.Boxes()[0].icon, MB_ICONINFORMATION);
//
// A step that cannot be done (a missing or disabled control, typing into a
// read-only field, a dialog step while a box is open) is a test failure. A
// message box that opens when the next step is not AnswerBox is a failure:
// it is recorded and closed. A watchdog fails the test and ends the open runs
// (dialogs with -1) when a run stays open after the last step, or when no
// step could run for the idle limit. Steps left over when the user goes out
// of scope are a failure too.
//
// While a ScriptedUser exists, timers run on a test clock that moves only
// with AdvanceClock, so timed behaviour is exact and fast.
#pragma once

#include "framework/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace afxtest {

struct BoxRecord {
    std::string caption;
    std::string text;
    UINT icon = 0;          // the MB_ICON* bits of the box's type
    HWND owner = nullptr;   // as passed; nullptr: no owner
    WORD language = 0;      // as passed to MessageBoxExA; LANG_NEUTRAL otherwise
    std::string buttonText; // the text its button shows
    bool expected = true;   // false: it came when the script did not expect it
    int width = 0;          // pixels, as the box opened
};

struct ChooserRecord {
    std::string caption;
    bool save = false;                // else open
    std::string directory;            // where it started
    std::vector<std::string> filters; // "判断文件 (*.json)", ...
    HWND owner = nullptr;
};

class ScriptedUser {
public:
    ScriptedUser();
    ~ScriptedUser();
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // Replaces the text of edit field `id` as a user would: focus, select all, type.
    ScriptedUser& Type(int id, std::string text);
    // Clicks push button `id`; it must be visible and enabled.
    ScriptedUser& Click(int id);
    ScriptedUser& PressEnter();
    ScriptedUser& PressEscape();
    ScriptedUser& PressTab();
    // F1, the help key.
    ScriptedUser& PressHelp();
    // A key with its modifiers, as written for menus: "Ctrl+O".
    ScriptedUser& PressKey(std::string key);
    // The close box of the caption bar.
    ScriptedUser& CloseWindow();
    // Opens the system menu and chooses the entry with command `id`; the
    // entry must be there and not greyed.
    ScriptedUser& SystemCommand(UINT id);
    // A left click at (x, y) in client pixels of the window's background.
    ScriptedUser& LeftClick(int x, int y);
    // Moves the test clock on; timers that come due fire in order.
    ScriptedUser& AdvanceClock(UINT ms);
    // Lets `ms` of real time pass with the windows running, before the next
    // step, with a dialog or a box open: for what happens outside the
    // process (a display server drawing).
    ScriptedUser& Wait(int ms);
    // Runs `check` with the innermost open dialog.
    ScriptedUser& Check(std::function<void(CWnd& window)> check);
    // Renders the innermost open window (dialog or box) to a PNG file.
    ScriptedUser& Snapshot(std::string path);
    // Opens the context menu of edit field `id` (as a right click does),
    // renders the field's window with the menu over it to a PNG file and
    // closes the menu again.
    ScriptedUser& SnapshotContextMenu(int id, std::string path);
    // Asks for the context menu of edit field `id` with a right click in it;
    // the menu stays open for the menu steps that follow.
    ScriptedUser& OpenContextMenu(int id);
    // Menu steps, on the popup menu open now (a context menu however it was
    // opened, Shift+F10 included): choose the entry whose text (before its
    // key column) is `text`, as the keyboard does; see its entries; close it
    // unanswered; render the window with the menu over it and close it.
    struct MenuEntry {
        bool separator = false;
        std::string text; // without mnemonic marks and key column
        std::string key;  // the key column's text
        bool enabled = true;
        bool checked = false;
    };
    ScriptedUser& ChooseMenuEntry(std::string text);
    ScriptedUser& CheckMenu(std::function<void(const std::vector<MenuEntry>&)> check);
    ScriptedUser& CloseMenu();
    ScriptedUser& SnapshotMenu(std::string path);
    // Opens the system menu of the innermost dialog at its top-left corner
    // (as Alt+Space does), renders the window with the menu over it to a
    // PNG file and closes the menu again.
    ScriptedUser& SnapshotSystemMenu(std::string path);
    // Presses OK on the message box that is open now; `check` (optional)
    // sees its record first.
    ScriptedUser& AnswerBox(std::function<void(const BoxRecord&)> check = {});

    // In the file chooser that is open now: types `path` as its file name
    // and presses its 打开 or 保存 button; or closes it unanswered.
    ScriptedUser& ChooseFile(std::string path);
    ScriptedUser& CancelChooser();

    // Every box seen, in order, expected or not.
    const std::vector<BoxRecord>& Boxes() const;
    // Every file chooser seen, in order.
    const std::vector<ChooserRecord>& Choosers() const;
    // Failures reported so far (each is also a test failure).
    const std::vector<std::string>& Failures() const;
    std::size_t StepsLeft() const;
    // How long (ms of real time) a run may sit without a step it can take.
    void SetIdleLimit(int ms);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// While it lives, the picture service fails as it does when memory runs
// out: every global block is refused (`Allocation`), or every drawing of a
// picture fails (`Render`).
class PictureServiceFailure {
public:
    enum What { Allocation, Render };
    explicit PictureServiceFailure(What what);
    ~PictureServiceFailure();
    PictureServiceFailure(const PictureServiceFailure&) = delete;
    PictureServiceFailure& operator=(const PictureServiceFailure&) = delete;

private:
    What m_what;
};

// For checks: the innermost open dialog (nullptr when a box or nothing is
// innermost), the id of the control with the keyboard focus in it (0: none),
// the selected text of an edit field and a control's tooltip.
CWnd* InnermostWindow();
int FocusedControlId();
std::string SelectedText(CWnd& window, int id);
std::string ToolTipOf(CWnd& window, int id);
// Where an edit field's cursor stands (0: at the start, so the field shows
// its beginning), and whether its text is drawn in the greyed colour.
int CursorPositionOf(CWnd& window, int id);
bool TextIsGrayed(CWnd& window, int id);
// The caption of the innermost open window, dialog or box.
std::string InnermostCaption();
// The innermost open window, dialog or box: the window the display system
// is told it belongs over (its transient parent; nullptr when none), and its
// width in pixels.
HWND InnermostTransientParent();
int InnermostWidth();
// Moves the test clock (only while a ScriptedUser exists).
void AdvanceClock(UINT ms);

// What a screen reader is told of control `id` (TestAccessibility.cpp): its
// accessible name and description, and the text of the label whose buddy it
// is ("" when none).
std::string AccessibleNameOf(CWnd& window, int id);
std::string AccessibleDescriptionOf(CWnd& window, int id);
std::string BuddyLabelOf(CWnd& window, int id);

// The palette every window is drawn with, changed while windows are open as
// a desktop's theme changes: the one the toolkit started with, or a black
// high-contrast one (white text on black, as desktops' high-contrast themes).
enum class TestPalette { Standard, HighContrastBlack };
void SetPalette(TestPalette palette);

} // namespace afxtest
