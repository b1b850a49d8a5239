// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt side of the framework's handles, for framework code that draws or
// decodes with the toolkit (the picture service). Not for the layers above.
#pragma once

#include "framework/Types.h"

#include <QIcon>
#include <QPainter>
#include <QWidget>

class CDC;
class CWnd;

// The painter of a device context; nullptr when it has no device.
QPainter* AfxPainterOf(CDC* dc);
// The toolkit window of `window`; nullptr when it does not exist.
QWidget* AfxWidgetOf(const CWnd* window);
QWidget* AfxWidgetOf(HWND window);
// The icon behind an icon handle (empty for nullptr).
QIcon AfxIconOf(HICON icon);
