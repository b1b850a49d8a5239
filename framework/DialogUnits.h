// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog units: template positions and sizes are given in quarters of the
// dialog font's average character width and eighths of its height, so a
// layout keeps its proportions with its font.
#pragma once

#include "framework/CString.h"
#include "framework/Gdi.h"
#include "framework/Types.h"

struct DialogBaseUnits {
    int cx; // average width of the letters A-Z, a-z, rounded as (w / 26 + 1) / 2
    int cy; // line height
};

// The pixel size of a point size: fixed at 96 pixels to the inch, so the
// layout does not depend on the screen.
int AfxFontPixelSize(int pointSize);

// Base units from the total advance of "A..Za..z" and the line height.
DialogBaseUnits AfxBaseUnitsFromMetrics(int lettersAdvance, int lineHeight);

// Base units of the font `face` at `pointSize` as the toolkit measures it
// (starts the toolkit).
DialogBaseUnits AfxDialogBaseUnits(LPCSTR face, int pointSize);

// A rectangle given by its corner (x, y) and size (cx, cy) in dialog units,
// in pixels: x and cx times base.cx / 4, y and cy times base.cy / 8, each
// rounded by MulDiv on its own, as templates are laid out.
CRect AfxDialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits base);

// The family the toolkit really uses for `face` (for checks of the font set-up).
CString AfxResolvedFontFamily(LPCSTR face);
