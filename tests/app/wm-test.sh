#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program under a window manager (openbox) on a real X server, with
# real key and mouse events (XTEST), run under xvfb-run:
#   1. held-key: without st.jpg, Enter goes down on the picture's error box
#      and stays down, as when its release is lost: the box goes, but the
#      keyboard's repeats end neither the splash nor the main window;
#   2. modal: F10 on the main window opens its system menu, whose last entry
#      is About; with the About box open, activating the main window leaves
#      the About box the active window.
# Usage: wm-test.sh PROGRAM ST_JPG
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
    xdotool keyup Return 2>/dev/null || true
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    kill "$wm" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }
# The id of the visible window named $1 of the program, waiting up to 20 s.
window() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --pid "$app" --name "^$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
sleep 1 # the window manager takes over the screen

case=held-key
mkdir -p "$scratch/empty"
(cd "$scratch/empty" && exec "$program") &
app=$!
if box=$(window "CPicture Error"); then
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool keydown Return
    sleep 2
    if kill -0 "$app" 2>/dev/null; then
        window "Ostrel" >/dev/null || window "Kestrova" >/dev/null || fail "no window open after the box"
    else
        fail "the held key ended the program (status $(wait "$app"; echo $?))"
    fi
    xdotool keyup Return
else
    fail "no error box"
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=

case=modal
mkdir -p "$scratch/run"
cp "$picture" "$scratch/run/st.jpg"
(cd "$scratch/run" && exec "$program") &
app=$!
# The splash goes after three seconds; the main window comes then.
sleep 3
main=$(window "Kestrova" || true)
sleep 1 # painted and given the focus
if [ -z "$main" ]; then
    fail "no main window"
else
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    # On a busy machine the focus can take a while to arrive.
    for _ in $(seq 100); do
        [[ "$(active_name)" == Kestrova* ]] && break
        sleep 0.1
    done
    sleep 0.3
    # F10, then the last entry of the system menu (About) and Enter.
    xdotool key F10
    sleep 0.5
    xdotool key Up Return
    if about=$(window "关于"); then
        sleep 0.5
        xdotool windowactivate "$main" 2>/dev/null || true
        # The About box has to be the active window again within 5 s.
        for _ in $(seq 50); do
            sleep 0.1
            [[ "$(active_name)" == 关于* ]] && break
        done
        [[ "$(active_name)" == 关于* ]] ||
            fail "activating the main window left '$(active_name)' active, not the About box"
    else
        fail "F10 and its menu's About entry opened no About box"
    fi
fi

[ "$failures" -eq 0 ] && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
