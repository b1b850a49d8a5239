// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Screenshot.h"

#include "framework/QtBridge.h"

#include <QPixmap>

BOOL AfxSaveWindowImage(const CWnd* window, LPCSTR path) {
    QWidget* widget = AfxWidgetOf(window);
    if (!widget || !path)
        return FALSE;
    return widget->grab().save(QString::fromUtf8(path), "PNG") ? TRUE : FALSE;
}
