#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the judgements file's icon: a white page with a folded corner that
# carries icon 128's hierarchy (one goal, three criteria, their links) in
# its colours, so that a file manager shows the file as the program's. The
# design is on 32 pixels, scaled to each size as make-icon-large.sh does.
# Needs ImageMagick; the PNG files it writes are kept in the repository, so
# a build never runs this.
set -eu
out=$(cd "$(dirname "$0")/.." && pwd)

tile='#1f4e8c'
edge='#0f2c52'
goal='#f5b700'
page='#ffffff'
fold='#d7dde6'
line='#8a96a8'

for n in 16 32 48 64 128 256; do
    s() { echo $(($1 * n / 32)); }
    w() { echo $(($1 * n / 32 > 0 ? $1 * n / 32 : 1)); }
    pt() { echo "$(s "$1"),$(s "$2")"; }
    convert -size ${n}x${n} xc:none \
        -fill "$page" -stroke "$line" -strokewidth "$(w 1)" \
        -draw "polygon $(pt 5 1) $(pt 21 1) $(pt 27 7) $(pt 27 31) $(pt 5 31)" \
        -fill "$fold" -draw "polygon $(pt 21 1) $(pt 21 7) $(pt 27 7)" \
        -stroke "$tile" -strokewidth "$(w 2)" \
        -draw "line $(pt 16 15) $(pt 9 23)" -draw "line $(pt 16 15) $(pt 16 23)" \
        -draw "line $(pt 16 15) $(pt 23 23)" \
        -stroke "$edge" -strokewidth "$(w 1)" \
        -fill "$goal" -draw "rectangle $(pt 12 10) $(pt 20 15)" \
        -fill "$tile" -draw "rectangle $(pt 7 22) $(pt 11 27)" \
        -draw "rectangle $(pt 14 22) $(pt 18 27)" -draw "rectangle $(pt 21 22) $(pt 25 27)" \
        -strip PNG32:"$out/judgements-${n}.png"
done
