// Rendering windows to image files, for tests and for people to look at.
#pragma once

#include "framework/Types.h"

class CWnd;

// Renders `window` (frame excluded) to a PNG file at `path`; FALSE on failure.
BOOL AfxSaveWindowImage(const CWnd* window, LPCSTR path);
