#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the splash tests' fixture: a 40 x 20 picture in four flat quarters
# (red, green / blue, yellow), a shape unlike the splash window's, so that a
# picture drawn at its own size or unstretched shows in the quarters' places.
# Needs ImageMagick; the PNG is kept in the repository.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
convert -size 40x20 xc:'#ff0000' \
    -fill '#00ff00' -draw 'rectangle 20,0 39,9' \
    -fill '#0000ff' -draw 'rectangle 0,10 19,19' \
    -fill '#ffff00' -draw 'rectangle 20,10 39,19' \
    -strip PNG24:"$here/quarters.png"
