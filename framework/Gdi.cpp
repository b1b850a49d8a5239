// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Gdi.h"

#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include <map>
#include <utility>

namespace {

struct IconData {
    QIcon icon;
};

// Icons are shared for the whole run, as loaded icon resources are.
std::map<int, IconData*>& IconCache() {
    static auto* cache = new std::map<int, IconData*>();
    return *cache;
}

char g_module; // the one module's token

} // namespace

QPainter* AfxPainterOf(CDC* dc) {
    return dc ? reinterpret_cast<QPainter*>(dc->m_hDC) : nullptr;
}

QIcon AfxIconOf(HICON icon) {
    return icon ? reinterpret_cast<IconData*>(icon)->icon : QIcon();
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    QPainter* painter = AfxPainterOf(this);
    if (!painter || !icon)
        return FALSE;
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    // At the painter's pixel ratio: a scaled screen gets a larger image.
    AfxIconOf(icon).paint(painter, QRect(x, y, cx, cy));
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* window) : m_pWnd(window) {
    if (afx::WindowState* state = afx::StateOf(window))
        m_hDC = reinterpret_cast<HDC>(state->painter);
}

CPaintDC::~CPaintDC() = default;

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}

HINSTANCE AfxGetInstanceHandle() {
    return reinterpret_cast<HINSTANCE>(&g_module);
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}
HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR) {
    return AfxGetInstanceHandle();
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    auto& cache = IconCache();
    if (auto it = cache.find(id); it != cache.end())
        return reinterpret_cast<HICON>(it->second);
    const IconResource* resource = AfxFindIcon(id);
    if (!resource)
        return nullptr;
    AfxEnsureToolkit();
    // Starting the toolkit loads the program's icon, which may be this one.
    if (auto it = cache.find(id); it != cache.end())
        return reinterpret_cast<HICON>(it->second);
    auto* data = new IconData();
    for (const IconImage& image : resource->images) {
        // Read as PNG by name: a reader left to find the format itself asks
        // every image plugin in turn, which loads them all, with their
        // libraries, at start-up.
        QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char*>(image.bytes.data()),
                                    static_cast<qsizetype>(image.bytes.size()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        QImage decoded = reader.read();
        if (!decoded.isNull())
            data->icon.addPixmap(QPixmap::fromImage(std::move(decoded)));
    }
    if (data->icon.isNull()) {
        delete data;
        return nullptr;
    }
    cache[id] = data;
    return reinterpret_cast<HICON>(data);
}
