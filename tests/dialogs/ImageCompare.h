// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing a rendering of a window with its kept reference, through libpng
// so that the windows' tests stay clear of the toolkit.
//
// Text is drawn with anti-aliasing, so a rendering may move by a shade at an
// edge without a person seeing any change; a pixel counts as changed only
// when a channel moves by more than `channelLimit`, and a picture passes
// while no more than `changedShare` of its pixels changed. A moved control,
// a changed digit or a lost line changes far more than that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imagecompare {

struct Tolerance {
    int channelLimit = 0;    // of 255, per colour channel and alpha
    double changedShare = 0; // of all pixels, 0 to 1
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // row by row, 4 bytes a pixel
};

// The PNG file at `path` as 8-bit RGBA; nothing when it cannot be read.
std::optional<Image> ReadPng(const std::string& path);
bool WritePng(const std::string& path, const Image& image);

struct Difference {
    bool sameSize = false;
    long changed = 0; // pixels over the channel limit
    double share = 0; // changed / all pixels
    int largest = 0;  // the largest channel difference seen
    Image picture;    // changed pixels red on a faded copy of the reference
};

Difference Compare(const Image& reference, const Image& rendering, int channelLimit);

// Compares the rendering at `renderingPath` with the reference at
// `referencePath`. Empty when it passes; otherwise what failed, naming the
// new image and, when the sizes agree, the difference image written as
// `<rendering>.diff.png` beside it.
std::string CheckAgainstReference(const std::string& referencePath,
                                  const std::string& renderingPath, Tolerance tolerance);

} // namespace imagecompare
