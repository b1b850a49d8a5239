// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering windows to image files, for tests and for people to look at.
#pragma once

#include "framework/Types.h"

class CWnd;

// Renders `window` (frame excluded) to a PNG file at `path`; FALSE on failure.
BOOL AfxSaveWindowImage(const CWnd* window, LPCSTR path);

// The same with the tooltip of control `id` shown over it, as the toolkit
// shows it when the pointer rests on the control's middle; the image grows
// where the tooltip reaches past the window. FALSE when the control has no
// tooltip.
BOOL AfxSaveWindowImageWithToolTip(const CWnd* window, int id, LPCSTR path);
