// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/CPicture.h"

#include "framework/File.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char* kCaption = "CPicture Error";
constexpr const char* kNoMemory = "Can not allocate enough memory\t";
constexpr const char* kNoInterface = "IPicture interface is not supported\t";

// The decoder refuses every picture whose pixels would take more than
// kPictureMaxBytes at 4 bytes a pixel (the toolkit's image allocation limit,
// which it sets to that). None of the encodings it takes needs more bytes in
// the file than its pixels take decoded: the largest, an uncompressed 32-bit
// BMP and a PNG stored without compression, come to about 4 bytes a pixel
// plus their headers (a pathological JPEG could be larger, but no encoder
// writes one). So a file longer than that, with a mebibyte for headers and
// metadata, holds no picture the decoder accepts, and it is refused before a
// byte of it is read.
constexpr ULONGLONG kMaxFileBytes = static_cast<ULONGLONG>(kPictureMaxBytes) + 1024 * 1024;
static_assert(kMaxFileBytes <= INT_MAX);

// The error box, owned by the main window when there is one. While the
// application object is still being built there is none, and the box stands
// alone. The language is English, as the texts are; the framework's button
// reads "确定" all the same, as every button of the program does.
void ShowError(LPCSTR text) {
    HWND owner = nullptr;
    if (CWinApp* app = AfxGetApp())
        if (CWnd* main = app->GetMainWnd())
            owner = main->GetSafeHwnd();
    MessageBoxExA(owner, text, kCaption, MB_ICONERROR, MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL));
}

} // namespace

CPicture::CPicture()
    : m_pPicture(nullptr), m_nHeight(0), m_nFileLength(0), m_nWidth(0), m_nBufferSize(0),
      m_bOwnsBuffer(FALSE), m_pBuffer(nullptr) {}

CPicture::~CPicture() {
    FreePicture();
}

BOOL CPicture::Load(CString path) {
    CFile file;
    CFileException error(CFileException::none, -1, nullptr);
    BOOL result = FALSE;

    if (m_pPicture != nullptr)
        FreePicture();

    ULONGLONG length = 0;
    if (!file.Open(path, CFile::typeBinary | CFile::modeRead | CFile::shareCompat, &error)) {
        char text[255];
        error.GetErrorMessage(text, sizeof text, nullptr);
        ShowError(text);
        length = 0;
    } else {
        length = file.GetLength();
        // The file is read once, straight into the block the decoder reads
        // from; zero-filled, so that a file that shrank after its length was
        // taken hands the decoder zeros rather than whatever the heap held.
        HGLOBAL block = nullptr;
        if (length > kMaxFileBytes) {
            // Too long to be a picture: reported as a file that cannot be read.
            const CFileException tooLong(CFileException::hardIO, EFBIG, path);
            char text[255];
            tooLong.GetErrorMessage(text, sizeof text, nullptr);
            ShowError(text);
        } else if ((block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length)) == nullptr) {
            ShowError(kNoMemory);
        } else {
            UINT count = 0;
            bool readFailed = false;
            try {
                count = file.Read(GlobalLock(block), static_cast<UINT>(length));
            } catch (const CFileException& readError) {
                // The file opened but could not be read: the same report as a
                // failed open, and no picture.
                char text[255];
                readError.GetErrorMessage(text, sizeof text, nullptr);
                ShowError(text);
                readFailed = true;
            }
            GlobalUnlock(block);
            if (!readFailed && count > 0)
                result = DecodeBlock(block, static_cast<int>(length));
            else
                GlobalFree(block);
        }
        file.Close();
    }

    m_nFileLength = static_cast<ULONG>(length);

    if (m_pPicture != nullptr) {
        OLE_YSIZE_HIMETRIC height = 0;
        OLE_XSIZE_HIMETRIC width = 0;
        // A picture is at least one pixel each way, however fine its
        // resolution.
        m_pPicture->get_Height(&height);
        m_nHeight = std::max(1, MulDiv(height, 96, 2540));
        m_pPicture->get_Width(&width);
        m_nWidth = std::max(1, MulDiv(width, 96, 2540));
    } else {
        m_nHeight = 0;
        m_nWidth = 0;
        result = FALSE;
    }
    return result;
}

BOOL CPicture::LoadFromBuffer(BYTE* buffer, int size) {
    if (buffer == nullptr || size < 0)
        return FALSE;
    // Only Load calls this, and it has given the old picture back already;
    // a direct caller must not lose it either.
    if (m_pPicture != nullptr)
        FreePicture();

    const auto bytes = static_cast<SIZE_T>(size);
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (global == nullptr) {
        ShowError(kNoMemory);
        return FALSE;
    }
    std::memcpy(GlobalLock(global), buffer, bytes);
    GlobalUnlock(global);
    return DecodeBlock(global, size);
}

BOOL CPicture::DecodeBlock(HGLOBAL block, int size) {
    if (m_bOwnsBuffer) {
        GlobalFree(GlobalHandle(m_pBuffer));
        m_pBuffer = nullptr;
        m_bOwnsBuffer = FALSE;
    }

    // The stream reads the block in place and leaves it to this object.
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream))) {
        GlobalFree(block);
        return FALSE;
    }
    const HRESULT hr =
        OleLoadPicture(stream, size, FALSE, IID_IPicture, reinterpret_cast<void**>(&m_pPicture));
    stream->Release();
    if (m_pPicture != nullptr) {
        // The bytes of the picture held stay with it as the copy.
        m_pBuffer = static_cast<BYTE*>(GlobalLock(block));
        m_nBufferSize = static_cast<ULONG>(size);
        m_bOwnsBuffer = TRUE;
    } else {
        // Bytes that are no picture are of no use to anyone: kept, they would
        // hold as much memory as the file for the life of the program.
        GlobalFree(block);
    }
    if (hr == E_NOINTERFACE) {
        ShowError(kNoInterface);
        return FALSE;
    }
    // Any other failure (bytes that are no picture) leaves m_pPicture empty,
    // which Load looks at.
    return TRUE;
}

BOOL CPicture::Draw(CDC* dc, CRect rect) {
    if (dc == nullptr || m_pPicture == nullptr)
        return FALSE;

    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    m_pPicture->get_Width(&width);
    m_pPicture->get_Height(&height);

    // The source starts at the picture's top edge, since hundredths of a
    // millimetre count upward, and runs down its whole height: upright.
    const HRESULT hr = m_pPicture->Render(dc, rect.left, rect.top, rect.right - rect.left,
                                          rect.bottom - rect.top, 0, height, width, -height, &rect);
    if (FAILED(hr)) {
        // The splash draws from its paint handler, and it is painted again
        // while the box is open (the box moves over it, the window manager
        // asks); one box about a failed drawing at a time is enough.
        static bool boxOpen = false;
        if (!boxOpen) {
            boxOpen = true;
            ShowError(kNoMemory);
            boxOpen = false;
        }
        return FALSE;
    }
    return TRUE;
}

void CPicture::FreePicture() {
    if (m_pPicture != nullptr) {
        m_pPicture->Release();
        m_pPicture = nullptr;
        m_nHeight = 0;
        m_nFileLength = 0;
        m_nWidth = 0;
        m_nBufferSize = 0;
    }
    if (m_bOwnsBuffer) {
        GlobalFree(GlobalHandle(m_pBuffer));
        m_pBuffer = nullptr;
        m_bOwnsBuffer = FALSE;
    }
}
