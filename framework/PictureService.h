// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The picture service: decoding an encoded picture (JPEG, PNG, BMP, GIF) from
// bytes in memory and drawing it stretched into a rectangle of a CDC, with
// the calls the picture loader is written against: a global memory block, a
// stream over it, a picture object with its size in hundredths of a
// millimetre.
//
// Global memory handles mean nothing here: a block is a plain heap block
// behind an opaque handle, "locking" gives its address and moving never
// happens. The stream is a read position over such a block.
#pragma once

#include "framework/Types.h"

#include <cstddef>

class CDC;

using SIZE_T = std::size_t;
struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;

// nullptr when the block cannot be had. A block of 0 bytes is a valid block.
// GMEM_ZEROINIT gives a block of zeros.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
void* GlobalLock(HGLOBAL block);
// The block whose address GlobalLock gave as `data`; nullptr for any other
// address.
HGLOBAL GlobalHandle(const void* data);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Returns nullptr once the block is freed (the block itself on failure).
HGLOBAL GlobalFree(HGLOBAL block);

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// The bytes are not a picture this service decodes, or it is too large.
inline constexpr HRESULT CTL_E_INVALIDPICTURE = static_cast<HRESULT>(0x800A01E1u);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// Which kind of object a caller asks the decoder for.
struct IID {
    DWORD value;
    friend constexpr bool operator==(const IID&, const IID&) = default;
};
using REFIID = const IID&;
inline constexpr IID IID_IPicture{0x7BF80980};

using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

class IStream {
public:
    // Reads up to `count` bytes from the current position; `read` (optional)
    // gets how many came. S_FALSE when fewer than asked were left.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IStream() = default;
};

// A stream over `block`, reading from its start. With `deleteOnRelease` the
// stream owns the block and frees it when its last reference goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream);

// A decoded picture. Reference counted; the decoder hands out one reference.
class IPicture {
public:
    // The picture's size in hundredths of a millimetre, from its own
    // resolution where the file gives one, else at 96 dots per inch.
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
    // Draws the source rectangle (hundredths of a millimetre, y counting up
    // from the bottom edge: ySrc = height with cySrc = -height is the whole
    // picture upright) stretched onto the destination rectangle (x, y, cx,
    // cy) of `dc`. `bounds` is for metafile targets and unused here. Fails
    // when the context has nothing to draw on or a source size is 0.
    virtual HRESULT Render(CDC* dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                           OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc,
                           OLE_YSIZE_HIMETRIC cySrc, LPCRECT bounds) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IPicture() = default;
};

// Pictures larger than this are refused as undecodable, before any pixel is
// allocated: a few kilobytes of file can claim a picture of gigabytes. A
// start-up picture is far smaller.
inline constexpr int kPictureMaxSide = 8192;
inline constexpr long long kPictureMaxBytes = 64ll * 1024 * 1024; // at 4 bytes a pixel

// Decodes `size` bytes read from `stream` (0: the rest of the stream) into a
// picture object in `*picture`, which is set to nullptr first. A stream over
// a global block is decoded where it lies, without a copy of its bytes.
// `runMode` is accepted for the caller's sake and means nothing here.
//
// The only object this service makes is a picture, so asking for anything but
// IID_IPicture gives E_NOINTERFACE: the loader always asks for IID_IPicture,
// which keeps its "not supported" branch for a caller that asks otherwise.
// Bytes that are not a JPEG, PNG, BMP or GIF, or a picture over the limits
// above, give CTL_E_INVALIDPICTURE.
HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runMode, REFIID riid, void** picture);
