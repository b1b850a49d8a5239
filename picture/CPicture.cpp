#include "picture/CPicture.h"

#include "framework/File.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char* kCaption = "CPicture Error";
constexpr const char* kNoMemory = "Can not allocate enough memory\t";
constexpr const char* kNoInterface = "IPicture interface is not supported\t";

// No picture the decoder accepts comes near this; a bigger file would only
// cost three copies of itself before being refused.
constexpr ULONGLONG kMaxFileBytes = 256ull * 1024 * 1024;
static_assert(kMaxFileBytes <= INT_MAX);

// The error box, owned by the main window when there is one. While the
// application object is still being built there is none, and the box stands
// alone. The English language gives the box an "OK" button, matching the
// English texts.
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
        // Zero-filled, so that a file that shrank after its length was taken
        // hands the decoder zeros rather than whatever the heap held.
        BYTE* buffer = length <= kMaxFileBytes ? new (std::nothrow) BYTE[length]() : nullptr;
        if (buffer == nullptr) {
            ShowError(kNoMemory);
        } else {
            UINT count = 0;
            bool readFailed = false;
            try {
                count = file.Read(buffer, static_cast<UINT>(length));
            } catch (const CFileException& readError) {
                // The file opened but could not be read: the same report as a
                // failed open, and no picture.
                char text[255];
                readError.GetErrorMessage(text, sizeof text, nullptr);
                ShowError(text);
                readFailed = true;
            }
            if (!readFailed && count > 0)
                result = LoadFromBuffer(buffer, static_cast<int>(length));
            delete[] buffer;
        }
        file.Close();
    }

    m_nFileLength = static_cast<ULONG>(length);

    if (m_pPicture != nullptr) {
        OLE_YSIZE_HIMETRIC height = 0;
        OLE_XSIZE_HIMETRIC width = 0;
        m_pPicture->get_Height(&height);
        m_nHeight = MulDiv(height, 96, 2540);
        m_pPicture->get_Width(&width);
        m_nWidth = MulDiv(width, 96, 2540);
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

    if (m_bOwnsBuffer) {
        std::free(m_pBuffer);
        m_pBuffer = nullptr;
        m_bOwnsBuffer = FALSE;
    }
    m_pBuffer = static_cast<BYTE*>(std::malloc(bytes == 0 ? 1 : bytes));

    if (global == nullptr || m_pBuffer == nullptr) {
        ShowError(kNoMemory);
        if (global != nullptr)
            GlobalFree(global);
        std::free(m_pBuffer);
        m_pBuffer = nullptr;
        return FALSE;
    }

    m_nBufferSize = static_cast<ULONG>(size);
    m_bOwnsBuffer = TRUE;

    void* block = GlobalLock(global);
    std::memcpy(block, buffer, bytes);
    std::memcpy(m_pBuffer, buffer, bytes);
    GlobalUnlock(global);

    // The stream takes the block over and frees it when it is released.
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(global, TRUE, &stream))) {
        GlobalFree(global);
        return FALSE;
    }

    const HRESULT hr =
        OleLoadPicture(stream, size, FALSE, IID_IPicture, reinterpret_cast<void**>(&m_pPicture));
    if (hr == E_NOINTERFACE) {
        ShowError(kNoInterface);
        stream->Release();
        return FALSE;
    }
    // Any other failure (bytes that are no picture) leaves m_pPicture empty,
    // which Load looks at.
    stream->Release();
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
        ShowError(kNoMemory);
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
        std::free(m_pBuffer);
        m_pBuffer = nullptr;
        m_bOwnsBuffer = FALSE;
    }
}
