// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Message maps: each class that handles messages keeps a static table of
// entries, searched from the most derived class to its bases. An entry holds
// a capture-less lambda that casts the target to the class that declared the
// table and calls the handler, so handlers keep their own names, signatures
// and access.
#pragma once

#include "framework/Gdi.h"
#include "framework/Types.h"

class CCmdTarget;

using AFX_PMSG = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_*, 0 ends the table
    UINT nCode;    // notification code, for WM_COMMAND
    UINT nID;      // control or command id, for WM_COMMAND
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Finds the entry for `message` (and, for WM_COMMAND, `code` and `id`) in
// `map` or its bases; nullptr when none handles it.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code,
                                            UINT id);

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs the handler of command `id` with notification `code` from this
    // object's map; FALSE when the map has none.
    virtual BOOL OnCmdMsg(UINT id, int code);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    friend class CWnd;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass [[maybe_unused]] = baseClass;                                           \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {          \
         static_cast<ThisClass*>(t)->memberFxn();                                                  \
         return 0;                                                                                 \
     }},

#define ON_BN_CLICKED(id, memberFxn)                                                               \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn();                                                  \
         return 0;                                                                                 \
     }},

// An entry for the controls `first` to `last` (first >= 1) keeps both ids in
// its nID: a range is the only kind of entry whose nID does not fit a WORD.
constexpr UINT AfxControlRange(UINT first, UINT last) {
    return (last << 16) | first;
}

// Notification `code` from any control with an id from `idFirst` to `idLast`;
// the handler is given the control's id.
#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn)                                         \
    {WM_COMMAND, static_cast<UINT>(code), AfxControlRange(idFirst, idLast),                        \
     [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                                              \
         static_cast<ThisClass*>(t)->memberFxn(static_cast<UINT>(LOWORD(w)));                      \
         return 0;                                                                                 \
     }},

#define ON_WM_PAINT()                                                                              \
    {WM_PAINT, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                \
         static_cast<ThisClass*>(t)->OnPaint();                                                    \
         return 0;                                                                                 \
     }},

#define ON_WM_TIMER()                                                                              \
    {WM_TIMER, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                              \
         static_cast<ThisClass*>(t)->OnTimer(static_cast<UINT_PTR>(w));                            \
         return 0;                                                                                 \
     }},

#define ON_WM_LBUTTONDOWN()                                                                        \
    {WM_LBUTTONDOWN, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                      \
         static_cast<ThisClass*>(t)->OnLButtonDown(static_cast<UINT>(w),                           \
                                                   CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));      \
         return 0;                                                                                 \
     }},

#define ON_WM_DESTROY()                                                                            \
    {WM_DESTROY, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                              \
         static_cast<ThisClass*>(t)->OnDestroy();                                                  \
         return 0;                                                                                 \
     }},

#define ON_WM_SYSCOMMAND()                                                                         \
    {WM_SYSCOMMAND, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                       \
         static_cast<ThisClass*>(t)->OnSysCommand(static_cast<UINT>(w), l);                        \
         return 0;                                                                                 \
     }},

#define ON_WM_INITMENU()                                                                           \
    {WM_INITMENU, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                           \
         static_cast<ThisClass*>(t)->OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(w)));    \
         return 0;                                                                                 \
     }},

#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                        \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(t)->OnQueryDragIcon());          \
     }},

#define ON_WM_CONTEXTMENU()                                                                        \
    {WM_CONTEXTMENU, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                      \
         static_cast<ThisClass*>(t)->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(w)),    \
                                                   CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));      \
         return 0;                                                                                 \
     }},

// Handlers are ordinary members; the marker only says what they are for.
#define afx_msg
