#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The class window on a real X server under a window manager, with real keys
# and clicks (XTEST), run under xvfb-run:
#   1. ostrel --class --judgements FILE SHEET: the splash, then the class
#      window alone, which grades as it opens; a click on 保存评分表… and the
#      file name typed into the chooser save the graded sheet, which is
#      ostrel-cli grade's to the byte, and again under a name ending in
#      .xlsx, a workbook with ostrel-cli's cells; Esc closes the window and
#      the program ends with status 0;
#   2. ostrel --class SHEET: Alt+J and three judgements files typed into the
#      chooser make a teaching team, Alt+G grades, a click selects a student,
#      Alt+T saves the team's judgements (ostrel-cli combine's to the byte)
#      and 保存评分表… the graded sheet (ostrel-cli grade's with them);
#   3. Ctrl+G on the main window opens the class window over it; Esc closes
#      it and the main window is there again.
# Usage: class-window-x11.sh PROGRAM CLI ST_JPG EXAMPLES
set -euo pipefail
program=$1 cli=$2 picture=$3 examples=$4
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display; run under xvfb-run"; exit 1; }
command -v openbox >/dev/null || { echo "FAIL: openbox is not installed"; exit 1; }
export QT_QPA_PLATFORM=xcb
scratch=$(mktemp -d)
openbox >/dev/null 2>&1 &
wm=$!
app=
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    kill "$wm" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }
# The visible window of the program whose name starts with $1, if any.
# (xdotool's own --name pattern does not match Chinese names here, so the
# names are compared in the shell.)
named() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app" --name '.' 2>/dev/null || true); do
        [[ "$(xdotool getwindowname "$w" 2>/dev/null || true)" == "$1"* ]] && { echo "$w"; return 0; }
    done
    return 1
}
# The same, waiting up to 20 s.
window() {
    for _ in $(seq 200); do
        named "$1" && return 0
        sleep 0.1
    done
    return 1
}
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
# Waits up to 10 s for the active window's name to start with $1.
wait_active() {
    for _ in $(seq 100); do
        [[ "$(active_name)" == "$1"* ]] && return 0
        sleep 0.1
    done
    return 1
}
gone() {
    for _ in $(seq 100); do
        named "$1" >/dev/null || return 0
        sleep 0.1
    done
    return 1
}
# 保存评分表… (the first button of the bottom row, at the left) clicked in
# the class window $win of height $height, and the name $1 typed.
save() {
    wait_active "班级评分" || true
    sleep 0.5
    xdotool mousemove --window "$win" 60 $((height - 22)) click 1
    if wait_active "保存评分表"; then
        sleep 0.5
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 "$1"
        xdotool key --clearmodifiers Return
        for _ in $(seq 100); do [ -f "$1" ] && break; sleep 0.1; done
    else
        fail "the click on 保存评分表… opened no chooser (active: $(active_name))"
    fi
}
mkdir -p "$scratch/run"
cp "$picture" "$scratch/run/st.jpg"
cp "$examples/judgements.json" "$examples/class.csv" "$scratch/run/"
sleep 1 # the window manager takes over the screen

case=class-alone
(cd "$scratch/run" && exec "$program" --class --judgements judgements.json class.csv) &
app=$!
if win=$(window "班级评分"); then
    sleep 1
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    wait_active "班级评分" || fail "the class window never became active"
    # No key for 评分: given both files, the window grades as it opens, and
    # 保存评分表… can be pressed only once it has.
    sleep 2
    height=$(xdotool getwindowgeometry "$win" | awk '/Geometry:/ { split($2, s, "x"); print s[2] }')
    save "$scratch/run/window.csv"
    "$cli" grade --judgements "$scratch/run/judgements.json" --language zh \
        --output "$scratch/run/cli.csv" \
        "$scratch/run/class.csv" || fail "ostrel-cli grade failed"
    cmp -s "$scratch/run/window.csv" "$scratch/run/cli.csv" ||
        fail "the window's graded sheet differs from ostrel-cli grade's"
    save "$scratch/run/window.xlsx"
    "$cli" grade --judgements "$scratch/run/judgements.json" --language zh --output "$scratch/run/cli.xlsx" \
        "$scratch/run/class.csv" || fail "ostrel-cli grade --output .xlsx failed"
    cells() {
        /usr/bin/python3 -c 'import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0].iter_rows(values_only=True):
    print(row)' "$1"
    }
    [ -f "$scratch/run/window.xlsx" ] && [ "$(cells "$scratch/run/window.xlsx")" = "$(cells "$scratch/run/cli.xlsx")" ] ||
        fail "the window's workbook differs from ostrel-cli grade's"
    wait_active "班级评分" || true
    sleep 1
    xdotool key --clearmodifiers Escape
    status=0
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app" 2>/dev/null; then
        fail "the program still runs after the class window closed"
    else
        wait "$app" || status=$?
        [ "$status" = 0 ] || fail "the program ended with status $status"
    fi
else
    fail "no class window"
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=

case=team
cp "$examples/../tests/cli/data/judgements-decimals.json" "$scratch/run/decimals.json"
cp "$examples/../tests/cli/data/judgements-inconsistent.json" "$scratch/run/draft.json"
(cd "$scratch/run" && exec "$program" --class "$scratch/run/class.csv") &
app=$!
if win=$(window "班级评分"); then
    sleep 1
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    wait_active "班级评分" || fail "the class window never became active"
    height=$(xdotool getwindowgeometry "$win" | awk '/Geometry:/ { split($2, s, "x"); print s[2] }')
    xdotool key --clearmodifiers alt+j
    if wait_active "打开判断文件"; then
        sleep 0.5
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 '"judgements.json" "decimals.json" "draft.json"'
        xdotool key --clearmodifiers Return
    else
        fail "Alt+J opened no chooser (active: $(active_name))"
    fi
    wait_active "班级评分" || true
    sleep 0.5
    xdotool key --clearmodifiers alt+g
    sleep 2
    # A student: the last row the table shows, just above the buttons.
    xdotool mousemove --window "$win" 60 $((height - 60)) click 1
    sleep 0.5
    xdotool key --clearmodifiers alt+t
    if wait_active "保存团队判断"; then
        sleep 0.5
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 "$scratch/run/team.json"
        xdotool key --clearmodifiers Return
        for _ in $(seq 100); do [ -f "$scratch/run/team.json" ] && break; sleep 0.1; done
    else
        fail "Alt+T opened no chooser (active: $(active_name))"
    fi
    save "$scratch/run/team.csv"
    (cd "$scratch/run" && "$cli" combine --output cli-team.json judgements.json decimals.json draft.json) ||
        fail "ostrel-cli combine failed"
    cmp -s "$scratch/run/team.json" "$scratch/run/cli-team.json" ||
        fail "the window's team judgements differ from ostrel-cli combine's"
    "$cli" grade --judgements "$scratch/run/cli-team.json" --language zh --output "$scratch/run/cli-team.csv" \
        "$scratch/run/class.csv" || fail "ostrel-cli grade with the team failed"
    cmp -s "$scratch/run/team.csv" "$scratch/run/cli-team.csv" ||
        fail "the window's graded sheet for the team differs from ostrel-cli's"
    wait_active "班级评分" || true
    sleep 0.5
    xdotool key --clearmodifiers Escape
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program still runs after the class window closed"
else
    fail "no class window"
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=

case=from-the-page
(cd "$scratch/run" && exec "$program") &
app=$!
sleep 3 # the splash goes after three seconds
if main=$(window "Kestrova"); then
    sleep 1
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    wait_active "Kestrova" || fail "the main window never became active"
    xdotool key --clearmodifiers ctrl+g
    if window "班级评分" >/dev/null; then
        wait_active "班级评分" || fail "the class window is not the active one"
        sleep 1 # laid out and given the focus
        xdotool key --clearmodifiers Escape
        gone "班级评分" || fail "Esc left the class window open"
        kill -0 "$app" 2>/dev/null || fail "closing the class window ended the program"
        window "Kestrova" >/dev/null || fail "the main window is gone"
    else
        fail "Ctrl+G opened no class window"
    fi
else
    fail "no main window"
fi

if [ "$failures" -ne 0 ]; then
    echo "class-window-x11: $failures failure(s)"
    exit 1
fi
echo "class-window-x11: PASS"
