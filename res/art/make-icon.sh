#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws icon 128: a small three-level hierarchy (one goal, three criteria,
# the links between them) on a rounded blue tile, at 32 x 32 and 16 x 16.
# Drawn without anti-aliasing so that the 16-colour palette loses nothing.
# Needs ImageMagick; the PNG files it writes are kept in the repository, so
# a build never runs this.
set -eu
out=$(cd "$(dirname "$0")/.." && pwd)

tile='#1f4e8c'
edge='#0f2c52'
link='#f2f2f2'
goal='#f5b700'
node='#ffffff'

convert -size 32x32 xc:none +antialias \
    -fill "$tile" -stroke "$edge" -strokewidth 1 -draw 'roundrectangle 1,1 30,30 5,5' \
    -stroke "$link" -strokewidth 2 \
    -draw 'line 16,11 6,21' -draw 'line 16,11 16,21' -draw 'line 16,11 26,21' \
    -stroke "$edge" -strokewidth 1 \
    -fill "$goal" -draw 'rectangle 11,5 20,12' \
    -fill "$node" -draw 'rectangle 3,20 9,26' -draw 'rectangle 13,20 19,26' \
    -draw 'rectangle 23,20 29,26' \
    -strip -colors 16 PNG8:"$out/icon128-32.png"

convert -size 16x16 xc:none +antialias \
    -fill "$tile" -stroke none -draw 'roundrectangle 0,0 15,15 3,3' \
    -stroke "$link" -strokewidth 1 \
    -draw 'line 8,5 2,10' -draw 'line 8,5 8,10' -draw 'line 8,5 13,10' \
    -stroke none \
    -fill "$goal" -draw 'rectangle 5,2 10,5' \
    -fill "$node" -draw 'rectangle 1,10 3,12' -draw 'rectangle 7,10 9,12' \
    -draw 'rectangle 12,10 14,12' \
    -strip -colors 16 PNG8:"$out/icon128-16.png"
