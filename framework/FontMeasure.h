// The base units of a dialog font measured with fontconfig and FreeType
// alone, the way the toolkit measures them, so that the first window can be
// sized before the toolkit has built its font database (which costs more
// than everything else on the way to the splash's first paint).
#pragma once

#include "framework/DialogUnits.h"

#include <optional>

namespace afx {

// Base units of `face` at `pointSize`, or nothing when the face or its
// settings are of a kind whose measurement by the toolkit this does not
// reproduce exactly (pair kerning, colour bitmaps, full hinting, ...), so
// the caller asks the toolkit instead. fontconfig must have been started.
std::optional<DialogBaseUnits> MeasureBaseUnitsDirect(const char* face, int pointSize);

// Measures the dialog fonts every window asks for first; run once, on the
// thread that starts fontconfig.
void MeasureStartupFonts();

// What MeasureStartupFonts found for `face` at `pointSize`, or nothing.
std::optional<DialogBaseUnits> StartupBaseUnits(const char* face, int pointSize);

// The toolkit's own measurement (starts the toolkit).
DialogBaseUnits ToolkitBaseUnits(const char* face, int pointSize);

} // namespace afx
