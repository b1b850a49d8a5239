// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ImageDC.h"

#include "framework/QtBridge.h"

#include <QImage>
#include <QPainter>

struct CImageDC::Impl {
    QImage image;
    QPainter painter;
};

CImageDC::CImageDC(int width, int height, DWORD rgb) : m_impl(std::make_unique<Impl>()) {
    m_impl->image = QImage(width, height, QImage::Format_ARGB32);
    m_impl->image.fill(QColor::fromRgb(static_cast<QRgb>(rgb)));
    m_impl->painter.begin(&m_impl->image);
    m_hDC = reinterpret_cast<HDC>(&m_impl->painter);
}

CImageDC::~CImageDC() {
    m_hDC = nullptr;
    m_impl->painter.end();
}

DWORD CImageDC::PixelAt(int x, int y) {
    if (!m_impl->image.valid(x, y))
        return 0;
    // Reading while the painter is active is fine for a raster image: its
    // drawing goes straight into the pixels.
    return m_impl->image.pixel(x, y) & 0xFFFFFF;
}

BOOL CImageDC::SaveAs(LPCSTR pngPath) {
    return m_impl->image.save(QString::fromUtf8(pngPath), "PNG") ? TRUE : FALSE;
}
