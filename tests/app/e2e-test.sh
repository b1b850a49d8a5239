#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program end to end on a real X server (run under xvfb-run), on
# Qt's X11 platform, as a user starts it:
#   1. beside st.jpg: the splash, which goes by itself after three seconds,
#      then the main window; closing that with the window's close request
#      ends the process with status 0;
#   2. without st.jpg: the picture's error box comes before any window, then
#      the (blank) splash and the main window;
#   3. installed into a DESTDIR and started as the launcher entry says
#      (its Exec= in its Path=): the splash, without any box;
#   4. the installed program started in a folder without st.jpg, as from a
#      terminal: it reads its installed copy, so again no box;
#   5. the installed program beside a st.jpg that cannot be read (a folder of
#      that name): that is the picture, so its error box comes first; the
#      installed copy is only for a folder without one.
# Usage: e2e-test.sh XWATCH PROGRAM ST_JPG BUILD_DIR FULL_DATADIR
set -euo pipefail
xwatch=$1 program=$2 picture=$3 build=$4 datadir=$5
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display; run under xvfb-run"; exit 1; }
export QT_QPA_PLATFORM=xcb
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }

# Runs the program in folder $1 with xwatch options $2..., output in $log.
watch() {
    local dir=$1
    shift
    log=$scratch/$case.log
    (cd "$dir" && "$xwatch" --timeout 30 "$@") >"$log" 2>"$scratch/$case.err" || true
    sed "s/^/  [$case] /" "$log"
}
# Field $2 of the line for event $1 of window $3 ("map", "paint", "unmap").
field() { awk -v e="$1" -v n="$3" -v f="$2" '$1 == e && $3 == n { print $f; exit }' "$log"; }
at() { field "$1" 2 "$2"; }
name() { awk -v n="$1" '$1 == "map" && $3 == n { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print; exit }' "$log"; }
windows() { awk '$1 == "map"' "$log" | wc -l; }
before() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && b != "" && a + 0 <= b + 0) }'; }
ended_with() { grep -qx "exit $1" "$log"; }

# The splash is window $1; it must end by its timer, at three seconds.
check_splash() {
    local n=$1
    [ "$(name "$n")" != "CPicture Error" ] || fail "window $n is the error box, not the splash"
    [ -n "$(at paint "$n")" ] || fail "the splash was never painted"
    local shown
    shown=$(awk -v a="$(at paint "$n")" -v b="$(at unmap "$n")" 'BEGIN { if (b == "") print -1; else print int(b - a) }')
    # The toolkit's coarse timers may fire up to 5 % early.
    if [ "$shown" -lt 2800 ] || [ "$shown" -gt 4500 ]; then
        fail "the splash stayed $shown ms, not about 3000"
    fi
}
# The main window is window $1: it opens once the splash is gone.
check_main() {
    local n=$1 splash=$2
    [ -n "$(at map "$n")" ] || { fail "no main window"; return; }
    before "$(at unmap "$splash")" "$(at map "$n")" || fail "the main window opened before the splash ended"
    [ "$(name "$n")" != "CPicture Error" ] || fail "window $n is an error box"
    [ -n "$(at paint "$n")" ] || fail "the main window was never painted"
    [ -n "$(at unmap "$n")" ] || fail "the main window did not close"
}

case=with-picture
mkdir -p "$scratch/run"
cp "$picture" "$scratch/run/st.jpg"
watch "$scratch/run" --close 2 -- "$program"
[ "$(windows)" -eq 2 ] || fail "$(windows) windows, not the splash and the main window"
check_splash 1
check_main 2 1
ended_with 0 || fail "did not end with status 0 after the main window closed"

case=missing-picture
mkdir -p "$scratch/empty"
watch "$scratch/empty" --close 1 --close 3 -- "$program"
[ "$(windows)" -eq 3 ] || fail "$(windows) windows, not the box, the splash and the main window"
[ "$(name 1)" = "CPicture Error" ] || fail "the first window is '$(name 1)', not the error box"
before "$(at unmap 1)" "$(at map 2)" || fail "a window opened while the error box was up"
check_splash 2
check_main 3 2
ended_with 0 || fail "did not end with status 0"

case=installed
root=$scratch/root
DESTDIR=$root cmake --install "$build" >"$scratch/install.log" 2>&1 || fail "cmake --install"
entry=$root$datadir/applications/ostrel.desktop
# The entry's file argument (%f) is left out when no file is given.
# The main group's Exec=, not its actions'.
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/ s/^Exec=//p' "$entry")
exec_line=${exec_line% %f}
path_line=$(sed -n 's/^Path=//p' "$entry")
watch "$root$path_line" --close 2 -- "$root$exec_line"
[ "$(windows)" -eq 2 ] || fail "$(windows) windows, not the splash and the main window"
check_splash 1
check_main 2 1
ended_with 0 || fail "did not end with status 0"

case=installed-elsewhere
mkdir -p "$scratch/elsewhere"
watch "$scratch/elsewhere" --close 2 -- "$root$exec_line"
[ "$(windows)" -eq 2 ] || fail "$(windows) windows, not the splash and the main window"
check_splash 1
check_main 2 1
ended_with 0 || fail "did not end with status 0"

case=installed-broken-picture
mkdir -p "$scratch/broken"
mkdir -p "$scratch/broken/st.jpg"
watch "$scratch/broken" --close 1 --close 3 -- "$root$exec_line"
[ "$(windows)" -eq 3 ] || fail "$(windows) windows, not the box, the splash and the main window"
[ "$(name 1)" = "CPicture Error" ] || fail "the first window is '$(name 1)', not the error box"
ended_with 0 || fail "did not end with status 0"

if [ "$failures" -ne 0 ]; then
    for err in "$scratch"/*.err; do
        echo "-- $(basename "$err")"
        cat "$err"
    done
    exit 1
fi
echo "end to end on X11: all cases passed"
