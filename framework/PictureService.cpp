// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/PictureService.h"

#include "framework/Gdi.h"
#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// ---------------------------------------------------------------------------
// Global memory blocks

// The header sits in front of the bytes, in the same allocation, so that an
// address GlobalLock gave leads back to its block.
struct alignas(std::max_align_t) HGLOBAL__ {
    SIZE_T size;
    unsigned char* data;
};

namespace afx {
PictureServiceFaults& TestPictureServiceFaults() {
    static PictureServiceFaults faults;
    return faults;
}
} // namespace afx

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (afx::TestPictureServiceFaults().allocation)
        return nullptr;
    if (bytes > std::numeric_limits<SIZE_T>::max() - sizeof(HGLOBAL__))
        return nullptr;
    const SIZE_T total = sizeof(HGLOBAL__) + bytes;
    // calloc leaves untouched pages to the system's zero pages, so a block
    // of zeros costs memory only where it is written.
    void* memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, total) : std::malloc(total);
    if (memory == nullptr)
        return nullptr;
    auto* block = new (memory) HGLOBAL__{bytes, nullptr};
    block->data = reinterpret_cast<unsigned char*>(block + 1);
    return block;
}

void* GlobalLock(HGLOBAL block) {
    return block != nullptr ? block->data : nullptr;
}

HGLOBAL GlobalHandle(const void* data) {
    if (data == nullptr)
        return nullptr;
    auto* block = reinterpret_cast<HGLOBAL>(
                      const_cast<unsigned char*>(static_cast<const unsigned char*>(data))) -
                  1;
    return block->data == data ? block : nullptr;
}

BOOL GlobalUnlock(HGLOBAL /*block*/) {
    // Blocks never move, so there is no lock count to keep.
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
    return block != nullptr ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    if (block != nullptr) {
        block->~HGLOBAL__();
        std::free(block);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Streams

namespace {

// The reference count that streams and pictures share: one reference at
// creation, the object goes with the last.
template <class Interface> class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

private:
    ULONG m_refs = 1;
};

class BlockStream final : public RefCounted<IStream> {
public:
    BlockStream(HGLOBAL block, bool owns) : m_block(block), m_owns(owns) {}

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        if (read != nullptr)
            *read = 0;
        if (buffer == nullptr && count != 0)
            return E_POINTER;
        const SIZE_T left = GlobalSize(m_block) - m_position;
        const SIZE_T n = std::min<SIZE_T>(count, left);
        if (n != 0)
            std::memcpy(buffer, static_cast<unsigned char*>(GlobalLock(m_block)) + m_position, n);
        m_position += n;
        if (read != nullptr)
            *read = static_cast<ULONG>(n);
        return n == count ? S_OK : S_FALSE;
    }

    // Up to `count` bytes (0: all that are left) from the current position,
    // as a view of the block that copies nothing; the position moves past
    // them. The view is good while the stream holds its block.
    QByteArray ReadInPlace(ULONG count) {
        const SIZE_T left = GlobalSize(m_block) - m_position;
        const SIZE_T n = count == 0 ? left : std::min<SIZE_T>(count, left);
        const auto* start = static_cast<const char*>(GlobalLock(m_block)) + m_position;
        m_position += n;
        return QByteArray::fromRawData(start, static_cast<qsizetype>(n));
    }

private:
    ~BlockStream() override {
        if (m_owns)
            GlobalFree(m_block);
    }

    HGLOBAL m_block;
    bool m_owns;
    SIZE_T m_position = 0;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream) {
    if (stream == nullptr)
        return E_POINTER;
    *stream = nullptr;
    // A stream without a block would make one of its own that grows as it is
    // written; nothing here writes to a stream, so one is always given.
    if (block == nullptr)
        return E_INVALIDARG;
    auto* s = new (std::nothrow) BlockStream(block, deleteOnRelease != FALSE);
    if (s == nullptr)
        return E_OUTOFMEMORY;
    *stream = s;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Pictures

namespace {

// Hundredths of a millimetre for `pixels` at `dotsPerMetre`, rounded.
LONG Himetric(int pixels, int dotsPerMetre) {
    const long long v = (static_cast<long long>(pixels) * 100000 + dotsPerMetre / 2) / dotsPerMetre;
    return static_cast<LONG>(std::min<long long>(v, std::numeric_limits<LONG>::max()));
}

constexpr int kDotsPerMetreAt96Dpi = 3780; // 96 / 0.0254, rounded

class ImagePicture final : public RefCounted<IPicture> {
public:
    explicit ImagePicture(QImage image) : m_image(std::move(image)) {
        // A file without a resolution leaves the image at the toolkit's
        // default, which follows the screen (or a guess before the toolkit
        // starts); such a picture counts at 96 dots per inch instead, so its
        // size does not depend on where or when it was loaded.
        const QImage plain(1, 1, QImage::Format_RGB32);
        int dpmX = m_image.dotsPerMeterX();
        int dpmY = m_image.dotsPerMeterY();
        if (dpmX <= 0 || dpmY <= 0 ||
            (dpmX == plain.dotsPerMeterX() && dpmY == plain.dotsPerMeterY()))
            dpmX = dpmY = kDotsPerMetreAt96Dpi;
        // A resolution far beyond any real one would round the size down to
        // nothing, and a picture of no size cannot be drawn; it is at least
        // one hundredth of a millimetre each way.
        m_width = std::max<LONG>(1, Himetric(m_image.width(), dpmX));
        m_height = std::max<LONG>(1, Himetric(m_image.height(), dpmY));
    }

    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override {
        if (width == nullptr)
            return E_POINTER;
        *width = m_width;
        return S_OK;
    }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override {
        if (height == nullptr)
            return E_POINTER;
        *height = m_height;
        return S_OK;
    }

    HRESULT Render(CDC* dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                   OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                   LPCRECT /*bounds: metafiles only*/) override {
        if (afx::TestPictureServiceFaults().render)
            return E_FAIL;
        QPainter* painter = dc != nullptr ? AfxPainterOf(dc) : nullptr;
        if (painter == nullptr || !painter->isActive())
            return E_FAIL;
        if (cxSrc == 0 || cySrc == 0 || m_width == 0 || m_height == 0)
            return E_INVALIDARG;
        if (cx == 0 || cy == 0)
            return S_OK;

        // Source in image pixels; rows count down from the top, the source
        // y counts up from the bottom edge.
        const qreal pw = m_image.width(), ph = m_image.height();
        const qreal c0 = xSrc * pw / m_width;
        const qreal c1 = (static_cast<qreal>(xSrc) + cxSrc) * pw / m_width;
        const qreal r0 = (m_height - static_cast<qreal>(ySrc)) * ph / m_height;
        const qreal r1 = (m_height - (static_cast<qreal>(ySrc) + cySrc)) * ph / m_height;

        // Maps (c0, r0) to (x, y) and (c1, r1) to (x + cx, y + cy): a negative
        // extent on either side mirrors the picture, as it should.
        const QTransform map = QTransform::fromTranslate(-c0, -r0) *
                               QTransform::fromScale(cx / (c1 - c0), cy / (r1 - r0)) *
                               QTransform::fromTranslate(x, y);
        const QRectF source(std::min(c0, c1), std::min(r0, r1), std::abs(c1 - c0),
                            std::abs(r1 - r0));

        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->setTransform(map, true);
        painter->drawImage(source, m_image, source);
        painter->restore();
        return S_OK;
    }

private:
    ~ImagePicture() override = default;

    // An image, not a pixmap: it needs no running toolkit, so a picture held
    // by a static object may be given back after the toolkit is gone.
    QImage m_image;
    LONG m_width = 0;
    LONG m_height = 0;
};

bool WithinLimits(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kPictureMaxSide &&
           size.height() <= kPictureMaxSide &&
           4ll * size.width() * size.height() <= kPictureMaxBytes;
}

// The format, among those a picture may be in, that the data's first bytes
// announce (the same signatures the toolkit's readers look for); empty for
// anything else. Naming the format spares the reader from asking every image
// plugin installed whether it knows the data, which loads them all and their
// libraries (SVG, TIFF, MNG, WebP, ...) and costs more at start than decoding
// the splash itself.
QByteArray AcceptedFormatOf(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8"))
        return "jpeg";
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (bytes.startsWith("BM"))
        return "bmp";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    return {};
}

} // namespace

HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL /*runMode*/, REFIID riid, void** picture) {
    if (picture == nullptr)
        return E_POINTER;
    *picture = nullptr;
    if (stream == nullptr)
        return E_POINTER;
    if (!(riid == IID_IPicture))
        return E_NOINTERFACE;
    if (size < 0)
        return E_INVALIDARG;

    QByteArray bytes;
    if (auto* block = dynamic_cast<BlockStream*>(stream)) {
        // The picture is decoded from the block itself: the start-up picture
        // is in memory once, however large the file.
        bytes = block->ReadInPlace(static_cast<ULONG>(size));
    } else {
        for (;;) {
            char chunk[64 * 1024];
            ULONG want = sizeof chunk;
            if (size != 0)
                want = std::min<ULONG>(want, static_cast<ULONG>(size) - bytes.size());
            if (want == 0)
                break;
            ULONG got = 0;
            if (FAILED(stream->Read(chunk, want, &got)))
                return E_FAIL;
            bytes.append(chunk, static_cast<qsizetype>(got));
            if (got < want)
                break;
        }
    }

    // Set here rather than trusted from the toolkit, whose default differs
    // between versions; megabytes, so rounded up from the byte limit.
    QImageReader::setAllocationLimit(static_cast<int>((kPictureMaxBytes + (1 << 20) - 1) >> 20));

    const QByteArray format = AcceptedFormatOf(bytes);
    if (format.isEmpty())
        return CTL_E_INVALIDPICTURE;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return E_FAIL;
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false); // that format's reader or none
    if (!reader.canRead())
        return CTL_E_INVALIDPICTURE;
    // The header's claim is checked before a single pixel is allocated.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !WithinLimits(claimed))
        return CTL_E_INVALIDPICTURE;

    QImage image;
    if (!reader.read(&image) || image.isNull() || !WithinLimits(image.size()))
        return CTL_E_INVALIDPICTURE;

    auto* object = new (std::nothrow) ImagePicture(std::move(image));
    if (object == nullptr)
        return E_OUTOFMEMORY;
    *picture = static_cast<IPicture*>(object);
    return S_OK;
}
