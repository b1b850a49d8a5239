// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCompare.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace imagecompare {

std::optional<Image> ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

bool WritePng(const std::string& path, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

Difference Compare(const Image& reference, const Image& rendering, int channelLimit) {
    Difference diff;
    diff.sameSize = reference.width == rendering.width && reference.height == rendering.height &&
                    reference.rgba.size() == rendering.rgba.size();
    if (!diff.sameSize)
        return diff;
    diff.picture = reference;
    const std::size_t pixels = reference.rgba.size() / 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        std::uint8_t* out = &diff.picture.rgba[p * 4];
        int largest = 0;
        for (std::size_t c = 0; c < 4; ++c)
            largest = std::max(largest, std::abs(static_cast<int>(reference.rgba[p * 4 + c]) -
                                                 static_cast<int>(rendering.rgba[p * 4 + c])));
        diff.largest = std::max(diff.largest, largest);
        if (largest > channelLimit) {
            ++diff.changed;
            out[0] = 255;
            out[1] = 0;
            out[2] = 0;
        } else {
            // A faded copy, so that the red stands out and the place can
            // still be told.
            for (std::size_t c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>(191 + out[c] / 4);
        }
        out[3] = 255;
    }
    diff.share =
        pixels == 0 ? 0.0 : static_cast<double>(diff.changed) / static_cast<double>(pixels);
    return diff;
}

std::string CheckAgainstReference(const std::string& referencePath,
                                  const std::string& renderingPath, Tolerance tolerance) {
    std::ostringstream failure;
    const std::optional<Image> rendering = ReadPng(renderingPath);
    if (!rendering) {
        failure << "the rendering " << renderingPath << " could not be read";
        return failure.str();
    }
    const std::optional<Image> reference = ReadPng(referencePath);
    if (!reference) {
        failure << "no reference " << referencePath << " for the new image " << renderingPath
                << " (scripts/screenshots --update keeps the new images as the references)";
        return failure.str();
    }
    const Difference diff = Compare(*reference, *rendering, tolerance.channelLimit);
    if (!diff.sameSize) {
        failure << "the new image " << renderingPath << " is " << rendering->width << "x"
                << rendering->height << ", its reference " << referencePath << " "
                << reference->width << "x" << reference->height;
        return failure.str();
    }
    std::filesystem::path diffPath = renderingPath;
    diffPath.replace_extension(".diff.png");
    if (diff.share <= tolerance.changedShare) {
        // A difference image left by an earlier failing run no longer says
        // anything true.
        std::error_code ignored;
        std::filesystem::remove(diffPath, ignored);
        return {};
    }
    const bool written = WritePng(diffPath.string(), diff.picture);
    failure << diff.changed << " pixels (" << diff.share * 100 << " %, allowed "
            << tolerance.changedShare * 100 << " %) differ by more than " << tolerance.channelLimit
            << " (largest " << diff.largest << ") from the reference " << referencePath
            << "; the new image is " << renderingPath
            << (written ? ", the changed pixels in red in " + diffPath.string()
                        : ", and the difference image could not be written");
    return failure.str();
}

} // namespace imagecompare
