#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the picture loader's test files. Needs ImageMagick and python3; the
# files are kept in the repository, so the tests never run this.
set -eu
cd "$(dirname "$0")"

# One inch wide and two inches high at 200 dots per inch (a pHYs chunk):
# red over blue, so a drawing shows which way up it is.
convert -size 200x200 xc:'#ff0000' -size 200x200 xc:'#0000ff' -append \
    -units PixelsPerInch -density 200 -strip -define png:include-chunk=pHYs \
    PNG24:inch-by-two.png

# A small JPEG without a resolution, red over blue as well.
convert -size 64x32 xc:'#ff0000' -size 64x32 xc:'#0000ff' -append -strip \
    -quality 90 small.jpg

# The other formats a picture may be in, without a resolution, and a TIFF,
# which the toolkit could decode but the loader does not take.
convert -size 24x12 xc:'#ff0000' -strip BMP3:small.bmp
convert -size 24x12 xc:'#0000ff' -strip small.gif
convert -size 24x12 xc:'#ff0000' -strip -depth 8 -compress none small.tif

# A JPEG with more scan data, to be cut inside it.
convert -size 96x64 gradient:'#ff0000-#0000ff' -strip -quality 90 gradient.jpg

# The small JPEG with its frame header claiming 8000 x 5000 pixels; the small
# JPEG cut inside its headers; the gradient cut two thirds into its scan.
python3 - <<'PY'
data = bytearray(open("small.jpg", "rb").read())
at = 2
while True:
    assert data[at] == 0xFF
    marker = data[at + 1]
    length = (data[at + 2] << 8) | data[at + 3]
    if marker in (0xC0, 0xC1, 0xC2):
        # SOFn: length, precision, height, width
        data[at + 5:at + 7] = (5000).to_bytes(2, "big")
        data[at + 7:at + 9] = (8000).to_bytes(2, "big")
        break
    at += 2 + length
open("huge-header.jpg", "wb").write(data)
whole = open("small.jpg", "rb").read()
open("truncated-header.jpg", "wb").write(whole[:100])
whole = open("gradient.jpg", "rb").read()
open("truncated-scan.jpg", "wb").write(whole[: len(whole) * 2 // 3])
PY
rm gradient.jpg

# A red 16 x 16 PNG that claims 2e8 pixels per metre, so fine a resolution
# that its size in hundredths of a millimetre rounds to nothing.
python3 - <<'PY'
import struct, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
rows = b"".join(b"\x00" + b"\xff\x00\x00" * 16 for _ in range(16))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0))
       + chunk(b"pHYs", struct.pack(">IIB", 200000000, 200000000, 1))
       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
open("absurd-resolution.png", "wb").write(png)
PY
