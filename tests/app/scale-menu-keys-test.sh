#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The verbal scale with real keys, on a real X server (run under xvfb-run)
# under a window manager, as a first-time user goes through an evaluation:
#   1. the main window opens with the focus in its first cell; Shift+F10 opens
#      the cell's menu with the value that stands highlighted, and the arrow
#      keys and Enter choose 明显重要 (5), which makes the judgements
#      consistent: Compute keeps them, so 5 was typed into the cell;
#   2. Enter in a cell is Next, and each measure page is computed and passed
#      with the keys alone (its focus starts in its first cell too);
#   3. on the result page Enter in a score field computes (the kept
#      judgements are written again) and the page stays open; Esc ends the
#      program with status 0.
# Usage: scale-menu-keys-test.sh PROGRAM ST_JPG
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
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
wait_active() { # until the active window's name starts with $1
    for _ in $(seq 100); do
        [[ "$(active_name)" == "$1"* ]] && return 0
        sleep 0.1
    done
    return 1
}
# The notice box that Compute and Next show first, answered with Enter a
# second after the last Enter: a page that ends on a press never sees its
# release, and a second press within the second counts as the key held.
notice() {
    for _ in $(seq 50); do
        [ "$(active_name)" = "Kestrova(www.kestrova.example) " ] &&
            { sleep 1; xdotool key Return; sleep 0.5; return 0; }
        sleep 0.1
    done
    fail "no notice box ('$(active_name)' is active)"
}
lists() { tr -d ' \n' <"$1" | grep -o '"[a-z]*":\[[^]]*\]'; }
# From the first cell: back past the diagonal to 计算, which comes right
# before the grid in every page's tab order, and press it.
compute() { xdotool key shift+Tab shift+Tab space; }
# From 计算 forward to the first cell again.
to_first_cell() { xdotool key Tab Tab; }
sleep 1 # the window manager takes over the screen

mkdir -p "$scratch/run" "$scratch/home" "$scratch/state"
cp "$picture" "$scratch/run/st.jpg"
# (0, 1) is 1 and (0, 2) is 5: inconsistent until (0, 1) is 5 too.
cat >"$scratch/start.json" <<'JSON'
{"format": "ostrel-judgements", "version": 1, "name": "start",
 "criteria": [1, 5, 1], "education": [1, 1, 1],
 "practice": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1], "appraisal": [1, 1, 1, 1, 1, 1]}
JSON
(cd "$scratch/run" && exec env HOME="$scratch/home" XDG_STATE_HOME="$scratch/state" \
    "$program" "$scratch/start.json") &
app=$!
last=$scratch/state/ostrel/last.json

step="Shift+F10, 明显重要"
main=$(window "Kestrova" || true)
[ -n "$main" ] || { fail "no main window"; exit 1; }
xdotool windowactivate --sync "$main" 2>/dev/null || true
wait_active "Kestrova" || fail "the main window never became active"
sleep 0.5
xdotool key shift+F10
sleep 0.7
# 9, 8, 7, 6, 5 above 4, 3, 2 and the highlighted 1 (两者同等重要).
xdotool key Up Up Up Up
sleep 0.2
xdotool key Return
sleep 0.5
compute
notice
sleep 1
if [ -f "$last" ]; then
    lists "$last" | grep -qx '"criteria":\[5,5,1\]' ||
        fail "kept $(lists "$last" | head -1), not the 5 chosen"
else
    fail "no judgements kept: the Compute after the choice was not consistent"
fi

step="Next with Enter, the measure pages with keys"
wait_active "Kestrova" || true
to_first_cell
xdotool key Return
notice

for caption in 教育学习 实践经历 获得评价; do
    page=$(window "$caption" 10 || true)
    if [ -z "$page" ]; then
        fail "the page $caption did not open"
        break
    fi
    wait_active "$caption" || fail "the page $caption is not active"
    sleep 0.3
    compute
    sleep 0.5
    to_first_cell
    xdotool key Return
    notice
done

step="Enter on the result page"
if window "结果" 10 >/dev/null; then
    wait_active "结果" || fail "the result page is not active"
    sleep 1 # past the notice's Enter, as above
    rm -f "$last"
    xdotool type --delay 20 "100"
    xdotool key Return
    for _ in $(seq 30); do [ -f "$last" ] && break; sleep 0.1; done
    [ -f "$last" ] || fail "Enter in a score field computed nothing"
    sleep 0.5
    kill -0 "$app" 2>/dev/null || fail "Enter ended the program"
    window "结果" 1 >/dev/null || fail "the result page is gone after Enter"
    xdotool key Escape
else
    fail "the result page did not open"
fi

step=end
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
