// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the dialog windows built from templates and the controls on them.
// A CWnd is attached to a toolkit window while that window exists (m_hWnd);
// messages reach the object's handlers through its message map.
#pragma once

#include "framework/CString.h"
#include "framework/Gdi.h"
#include "framework/MessageMap.h"
#include "framework/Types.h"

#include <memory>
#include <vector>

class CDataExchange;

// A menu of our own: the system menu of a window, or a popup the program
// builds and tracks itself (a field's context menu). Items are kept as data
// and shown as a popup when the user asks for the menu.
class CMenu {
public:
    struct Item {
        UINT flags;   // MF_STRING or MF_SEPARATOR, with MF_GRAYED
        UINT_PTR id;  // 0 for a separator
        CString text; // '&' marks the mnemonic
    };

    CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    static CMenu* FromHandle(HMENU menu);
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // Empties the menu for use as a popup.
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
    BOOL AppendMenuA(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) {
        return AppendMenu(flags, id, text);
    }
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    UINT GetMenuItemID(int position) const; // 0 for a separator, -1 past the end
    // MF_GRAYED in `enable` greys the entry with command `id`, anything else
    // enables it; returns its previous MF_GRAYED bit, -1 when there is none.
    UINT EnableMenuItem(UINT id, UINT enable);
    // MF_GRAYED, MF_SEPARATOR bits of the item with command `id`; -1 (as UINT)
    // when there is none.
    UINT GetMenuState(UINT id) const;
    const std::vector<Item>& Items() const { return m_items; }

    // Shows the menu at screen point (x, y) and waits for the user's choice.
    // With TPM_RETURNCMD the chosen command is returned (0: none); without
    // it, it goes to the dialog of `wnd` as WM_COMMAND. When `wnd` is an edit
    // field, the field's own entries (undo, cut, copy, paste, delete, select
    // all) follow below a separator and act on it, so that a program's menu
    // never takes its editing commands away. An MF_CHECKED entry is shown
    // checked and starts highlighted.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd);

    HMENU m_hMenu;

private:
    std::vector<Item> m_items;
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    // The object attached to `hWnd`; nullptr when the window does not exist.
    static CWnd* FromHandle(HWND hWnd);
    // The control that has the keyboard focus, or the window itself.
    static CWnd* GetFocus();

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;

    // Returns nonzero when the window was disabled before the call.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    void SetWindowText(LPCSTR text);
    void SetWindowTextA(LPCSTR text) { SetWindowText(text); }
    // The text shown while the pointer rests on the control; "" takes it
    // away. It stands in place of an edit field's own tooltip (its text when
    // too long for the field), which comes back with the field's next text
    // once this one is taken away.
    void SetToolTip(LPCSTR text);
    void GetWindowText(CString& text) const;
    // Edit fields: selects characters start to end (0, -1: all); replaces the
    // selection with `text` as typing it would, EN_CHANGE included, and so
    // that the field's undo takes it back.
    void SetSel(int start, int end);
    void ReplaceSel(LPCSTR text);
    // What a screen reader reads after the control's name, in place of its
    // tooltip and of the description the resource table gives it; "" gives
    // those back.
    void SetAccessibleDescription(LPCSTR text);
    // Shows the control's text in the greyed colour while the control stays
    // enabled, readable and in the tab order: a value that no longer stands
    // for what the window holds.
    void SetGrayText(BOOL gray);
    void GetClientRect(LPRECT rect) const;
    BOOL IsIconic() const;
    CWnd* SetFocus();
    void UpdateWindow();

    // WM_SETICON sets the window's icon and returns the previous one; every
    // other message goes through the message map.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessageA(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessage(message, wParam, lParam);
    }

    // The window's system menu; nullptr when the window has no WS_SYSMENU.
    // `revert` TRUE puts the standard entries back and returns nullptr.
    CMenu* GetSystemMenu(BOOL revert) const;

    // A WM_TIMER every `elapse` ms until KillTimer. The callback must be
    // nullptr. Returns `id`, or 0 when the window does not exist or id is 0.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void (*callback)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR id);

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // The framework's own handling of the message being dispatched: paints
    // the background for WM_PAINT, carries out close, minimise, restore and
    // move for WM_SYSCOMMAND, does nothing for the rest.
    LRESULT Default();

    // The message entry point: the map first, then the default handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: this window's map, then the application object's.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;

protected:
    afx_msg void OnDestroy();
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    struct CurrentMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    CurrentMessage m_current;
};
