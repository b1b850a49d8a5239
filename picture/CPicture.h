// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up picture: a picture file read whole into memory, decoded, held
// for the life of its owner and drawn stretched into a rectangle.
#pragma once

#include "framework/CString.h"
#include "framework/Gdi.h"
#include "framework/PictureService.h"
#include "framework/Types.h"

class CPicture {
public:
    CPicture();
    virtual ~CPicture();

    // Reads, decodes and holds the picture in file `path`, giving back any
    // picture held before. TRUE exactly when a picture is now held.
    BOOL Load(CString path);
    // Decodes `size` bytes at `buffer` and keeps a copy of them while a
    // picture is held; bytes that turn out not to be a picture are given
    // back. FALSE only when the bytes could not be handed to the decoder or
    // it cannot make a picture object; a decoding failure shows in
    // m_pPicture alone.
    BOOL LoadFromBuffer(BYTE* buffer, int size);
    // Draws the whole picture stretched over `rect` of `dc`; FALSE when there
    // is no context or no picture, or the drawing failed.
    BOOL Draw(CDC* dc, CRect rect);
    // Gives back the picture and the copy of its bytes.
    void FreePicture();

    IPicture* m_pPicture;
    LONG m_nHeight;      // pixels at 96 dots per inch; 0 without a picture
    ULONG m_nFileLength; // bytes of the file last opened; 0 when it did not open
    LONG m_nWidth;       // pixels at 96 dots per inch; 0 without a picture
    ULONG m_nBufferSize; // bytes in the copy
    BOOL m_bOwnsBuffer;  // m_pBuffer holds a copy that must be freed
    BYTE* m_pBuffer;     // a global block's bytes (GlobalHandle gives the block)

private:
    // Decodes the first `size` bytes of `block`, which it takes over: kept
    // as the copy when a picture came of them, given back otherwise.
    BOOL DecodeBlock(HGLOBAL block, int size);
};
