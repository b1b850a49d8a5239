#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The teacher's work under real keys (XTEST, xdotool) on a real X server
# with a window manager, run under xvfb-run: the built program started with a
# judgements file (`ostrel FILE`), then
#   1. Ctrl+S and the chooser save what the file gave the pages;
#   2. Enter in a field of the main window with Next disabled does nothing;
#   3. reciprocals typed as fractions ("1/2") are read, computed and kept;
#   4. an edit after that Compute takes Next away: Enter opens no page;
#   5. Ctrl+O and the chooser open another file, which Ctrl+S saves again;
#   6. Esc closes the window, status 0.
# Usage: work-keys-test.sh PROGRAM ST_JPG
set -euo pipefail
program=$1 picture=$2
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
fail() { echo "FAIL ($step): $*"; failures=$((failures + 1)); }
window() { # the visible window of the program whose name starts with $1, waiting up to $2 s
    local id
    for _ in $(seq $((${2:-20} * 10))); do
        id=$(xdotool search --all --onlyvisible --pid "$app" --name "^$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
no_window() { ! window "$1" "${2:-2}" >/dev/null; }
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
wait_active() { # until the active window's name starts with $1
    for _ in $(seq 100); do
        [[ "$(active_name)" == "$1"* ]] && return 0
        sleep 0.1
    done
    return 1
}
# The lists of a judgements file, one line each, as the JSON has them.
lists() { tr -d ' \n' <"$1" | grep -o '"[a-z]*":\[[^]]*\]'; }
name_of() { tr -d '\n' <"$1" | grep -o '"name": *"[^"]*"' | sed 's/.*: *"//; s/"$//'; }
save_as() { # Ctrl+S, then the chooser's name field
    xdotool key ctrl+s
    if window "保存判断文件" >/dev/null; then
        wait_active "保存判断文件" || true
        sleep 0.5
        xdotool type --delay 20 "$1"
        xdotool key Return
        for _ in $(seq 50); do [ -f "$1" ] && break; sleep 0.1; done
    else
        fail "Ctrl+S showed no chooser"
    fi
}
sleep 1 # the window manager takes over the screen

mkdir -p "$scratch/run" "$scratch/home" "$scratch/state"
cp "$picture" "$scratch/run/st.jpg"
cat >"$scratch/start.json" <<'JSON'
{"format": "ostrel-judgements", "version": 1, "name": "start",
 "criteria": [3, 5, 2], "education": [2, 3, 2],
 "practice": [2, 3, 4, 5, 2, 3, 4, 2, 3, 2], "appraisal": [2, 3, 4, 2, 3, 2]}
JSON
cat >"$scratch/other.json" <<'JSON'
{"format": "ostrel-judgements", "version": 1, "name": "other",
 "criteria": [1, 1, 1], "education": [0.5, 0.25, 0.5],
 "practice": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1], "appraisal": [1, 1, 1, 1, 1, 0.001]}
JSON
(cd "$scratch/run" && exec env HOME="$scratch/home" XDG_STATE_HOME="$scratch/state" \
    "$program" "$scratch/start.json") &
app=$!
step=start
main=$(window "Kestrova" || true)
[ -n "$main" ] || { fail "no main window"; exit 1; }
xdotool windowactivate --sync "$main" 2>/dev/null || true
wait_active "Kestrova" || fail "the main window never became active"
sleep 0.5

step="ostrel FILE, Ctrl+S"
save_as "$scratch/first.json"
if [ -f "$scratch/first.json" ]; then
    [ "$(lists "$scratch/first.json")" = "$(lists "$scratch/start.json")" ] ||
        fail "saved $(lists "$scratch/first.json" | tr '\n' ' ')"
    [ "$(name_of "$scratch/first.json")" = first ] || fail "name $(name_of "$scratch/first.json")"
else
    fail "nothing saved"
fi
wait_active "Kestrova" || fail "the main window is not active again"

step="Enter, Next disabled"
# The first focus is in cell (0, 1).
xdotool key Return
sleep 1
kill -0 "$app" 2>/dev/null || fail "Enter ended the program (status $(wait "$app"; echo $?))"
no_window "教育学习" 1 || fail "Enter opened the next page"

step="fractions"
# Cells (0, 1), (0, 2), then past the weight, (1, 0) and (1, 1) to (1, 2):
# 1:2:4, consistent. Then back over the six cells to 计算, and the notice.
xdotool type --delay 20 "1/2"
xdotool key Tab
xdotool type --delay 20 "1/4"
xdotool key Tab Tab Tab Tab
xdotool type --delay 20 "1/2"
# 计算 is right before the grid in the tab order.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
xdotool key space
# The notice: the title alone, without the main window's version.
notice=
for _ in $(seq 50); do
    [ "$(active_name)" = "Kestrova(www.kestrova.example) " ] && { notice=yes; break; }
    sleep 0.1
done
if [ -n "$notice" ]; then
    xdotool key Return
else
    fail "no notice box after 计算 ('$(active_name)' is active)"
fi
sleep 1
no_window "ostrel" 1 || fail "a fraction was refused"
last=$scratch/state/ostrel/last.json
if [ -f "$last" ]; then
    lists "$last" | grep -qx '"criteria":\[0.5,0.25,0.5\]' ||
        fail "kept $(lists "$last" | head -1)"
else
    fail "no last judgements kept after a consistent Compute"
fi

step="edit after Compute"
wait_active "Kestrova" || true
xdotool key Tab Tab
xdotool type --delay 20 "1/2"
xdotool key Return
sleep 1
kill -0 "$app" 2>/dev/null || fail "Enter ended the program"
no_window "教育学习" 1 || fail "Enter after the edit opened the next page"
[[ "$(active_name)" == *1.0* ]] || fail "'$(active_name)' is active, not the main window"

step="Ctrl+O"
xdotool key ctrl+o
if window "打开判断文件" >/dev/null; then
    wait_active "打开判断文件" || true
    sleep 0.5
    xdotool type --delay 20 "$scratch/other.json"
    xdotool key Return
    sleep 1
    wait_active "Kestrova" || fail "the main window is not active after opening"
    save_as "$scratch/second.json"
    if [ -f "$scratch/second.json" ]; then
        [ "$(lists "$scratch/second.json")" = "$(lists "$scratch/other.json")" ] ||
            fail "saved $(lists "$scratch/second.json" | tr '\n' ' ')"
    else
        fail "nothing saved after opening"
    fi
else
    fail "Ctrl+O showed no chooser"
fi

step=close
wait_active "Kestrova" || true
xdotool key Escape
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
    fail "Esc did not end the program"
else
    status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || fail "ended with status $status"
fi
app=

[ "$failures" -eq 0 ] && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
