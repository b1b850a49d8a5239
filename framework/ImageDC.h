// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A device context that draws into an image of its own: for drawing
// offscreen and looking at the result pixel by pixel or as a PNG file.
#pragma once

#include "framework/Gdi.h"
#include "framework/Types.h"

#include <memory>

class CImageDC : public CDC {
public:
    // An image of `width` x `height` pixels filled with `rgb` (0xRRGGBB).
    CImageDC(int width, int height, DWORD rgb = 0xFFFFFF);
    ~CImageDC() override;

    // What has been drawn so far at (x, y), as 0xRRGGBB; 0 outside the image.
    DWORD PixelAt(int x, int y);
    BOOL SaveAs(LPCSTR pngPath);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
