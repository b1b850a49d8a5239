// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The picture loader on any bytes: the decoder must neither crash nor read
// or write outside what it was given, whatever the bytes claim; the loader
// keeps its copy of exactly those bytes while it holds a picture made of
// them, and nothing of bytes that are no picture; a picture it accepts has a
// sane size and can be drawn.
#include "framework/ImageDC.h"
#include "picture/CPicture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fputs("PictureFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that AddressSanitizer sees a read
    // past the end of the input; the loader takes a non-const pointer.
    std::vector<BYTE> bytes(data, data + size);
    CPicture picture;
    const BOOL accepted = picture.LoadFromBuffer(bytes.data(), static_cast<int>(bytes.size()));
    // The only FALSE results are an allocation failure and a decoder that
    // cannot make picture objects; neither may come from the bytes. No bytes
    // at all never reach here from Load, which decodes nothing for an empty
    // file, so that case only has to be survived.
    if (size == 0)
        return 0;
    if (!accepted)
        Fault("LoadFromBuffer refused bytes it should have handed to the decoder");
    if (picture.m_pPicture == nullptr && picture.m_bOwnsBuffer)
        Fault("the loader kept bytes that are no picture");
    if (picture.m_pPicture != nullptr) {
        if (!picture.m_bOwnsBuffer || picture.m_nBufferSize != size ||
            std::memcmp(picture.m_pBuffer, data, size) != 0)
            Fault("the loader's copy is not the bytes given");
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        picture.m_pPicture->get_Width(&width);
        picture.m_pPicture->get_Height(&height);
        if (width <= 0 || height <= 0)
            Fault("a picture without a size");
        CImageDC dc(16, 16);
        if (!picture.Draw(&dc, CRect(0, 0, 16, 16)))
            Fault("a decoded picture could not be drawn");
    }
    picture.FreePicture();
    if (picture.m_pPicture != nullptr || picture.m_bOwnsBuffer)
        Fault("FreePicture left something held");
    return 0;
}
