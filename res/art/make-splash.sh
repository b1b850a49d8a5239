#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the start-up picture st.jpg: the program's name, what it rates, and
# the evaluation hierarchy (one goal, three criteria, twelve measures) as a
# tree. 739 x 475 pixels is the splash window's client area (422 x 292 dialog
# units at 10-point 宋体, whose base units measure 7 x 13 pixels); the picture
# is stretched to whatever the window really measures, so a near size is
# enough.
# Needs ImageMagick and the AR PL UMing font; the JPEG it writes is kept in
# the repository, so a build never runs this.
set -eu
out=$(cd "$(dirname "$0")/.." && pwd)/st.jpg
cjk=/usr/share/fonts/truetype/arphic/uming.ttc
latin=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
latinLight=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

W=739
H=475
goalY=244
critY=314
measY=392
goalX=369

# x of the three criteria and of the measures under each (3, 5 and 4)
crit="150 369 588"
educ="90 150 210"
prac="289 329 369 409 449"
appr="533 570 607 644"

draw=""
line() { draw="$draw -draw \"line $1,$2 $3,$4\""; }
box() { draw="$draw -draw \"roundrectangle $(($1 - $3)),$(($2 - $4)) $(($1 + $3)),$(($2 + $4)) 4,4\""; }

for cx in $crit; do line $goalX $goalY "$cx" $critY; done
for mx in $educ; do line 150 $critY "$mx" $measY; done
for mx in $prac; do line 369 $critY "$mx" $measY; done
for mx in $appr; do line 588 $critY "$mx" $measY; done
links=$draw

draw=""
box $goalX $goalY 46 16
goalBox=$draw
draw=""
for cx in $crit; do box "$cx" $critY 38 13; done
critBoxes=$draw
draw=""
for mx in $educ $prac $appr; do box "$mx" $measY 12 12; done
measBoxes=$draw

eval convert -size ${W}x${H} gradient:'#12345f-#2a64a8' \
    -fill none -stroke "'#9fc3ea'" -strokewidth 2 $links \
    -stroke "'#0b2240'" -strokewidth 2 \
    -fill "'#f5b700'" $goalBox \
    -fill "'#ffffff'" $critBoxes \
    -fill "'#d8e7f7'" $measBoxes \
    -stroke none \
    -fill white -font "$latin" -pointsize 76 -gravity north -annotate +0+38 Ostrel \
    -fill "'#f5b700'" -font "$cjk" -pointsize 30 -gravity north -annotate +0+136 "'程序设计能力评价'" \
    -fill "'#d8e7f7'" -font "$cjk" -pointsize 15 -gravity north -annotate +0+180 "'层次分析法'" \
    -fill "'#c9dbf0'" -font "$latinLight" -pointsize 13 -gravity southeast -annotate +18+14 "'1.0'" \
    -strip -sampling-factor 4:2:0 -quality 86 "$out"
