#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws icon 128 at its larger sizes, for scaled screens and the launcher:
# the design of make-icon.sh (a three-level hierarchy on a rounded blue tile)
# with its 32-pixel coordinates scaled to each size, anti-aliased, since at
# these sizes smooth edges read better than the 16-colour palette.
# Needs ImageMagick; the PNG files it writes are kept in the repository, so
# a build never runs this.
set -eu
out=$(cd "$(dirname "$0")/.." && pwd)

tile='#1f4e8c'
edge='#0f2c52'
link='#f2f2f2'
goal='#f5b700'
node='#ffffff'

for n in 48 64 128 256; do
    # A coordinate of the 32-pixel design at size n.
    s() { echo $(($1 * n / 32)); }
    w() { echo $(($1 * n / 32 > 0 ? $1 * n / 32 : 1)); }
    pt() { echo "$(s "$1"),$(s "$2")"; }
    convert -size ${n}x${n} xc:none \
        -fill "$tile" -stroke "$edge" -strokewidth "$(w 1)" \
        -draw "roundrectangle $(pt 1 1) $(pt 30 30) $(pt 5 5)" \
        -stroke "$link" -strokewidth "$(w 2)" \
        -draw "line $(pt 16 11) $(pt 6 21)" -draw "line $(pt 16 11) $(pt 16 21)" \
        -draw "line $(pt 16 11) $(pt 26 21)" \
        -stroke "$edge" -strokewidth "$(w 1)" \
        -fill "$goal" -draw "rectangle $(pt 11 5) $(pt 20 12)" \
        -fill "$node" -draw "rectangle $(pt 3 20) $(pt 9 26)" \
        -draw "rectangle $(pt 13 20) $(pt 19 26)" -draw "rectangle $(pt 23 20) $(pt 29 26)" \
        -strip PNG32:"$out/icon128-${n}.png"
done
