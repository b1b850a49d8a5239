// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Points, rectangles, device contexts and icons.
#pragma once

#include "framework/Types.h"

class CWnd;

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    BOOL IsRectEmpty() const { return (right <= left || bottom <= top) ? TRUE : FALSE; }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    friend bool operator==(const CRect& a, const CRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// A device context: a painter on a window, valid while the window paints.
// Drawing of images is done by the framework's Qt-facing code through
// AfxPainterOf (framework/QtBridge.h).
class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;

    HDC GetSafeHdc() const { return m_hDC; }
    // Draws `icon` at its 32 x 32 size with its top-left corner at (x, y).
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT point, HICON icon) { return DrawIcon(point.x, point.y, icon); }

    HDC m_hDC = nullptr;
};

// The window's painter while it handles WM_PAINT. Outside that handling it
// has no device (GetSafeHdc() is null) and draws nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;

protected:
    CWnd* m_pWnd;
};

int GetSystemMetrics(int index); // SM_CXICON, SM_CYICON: 32

// Module handles mean nothing here: there is one module, and every resource
// lookup goes through the resource table. These return a non-null token.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

// Icon resource `name` (MAKEINTRESOURCE(id)); nullptr when there is none.
// Icons are shared: the same id gives the same handle, never released.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
#define LoadIcon LoadIconA
