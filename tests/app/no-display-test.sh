#!/usr/bin/env bash
# Without a display the program says so in one line and ends with status 1,
# instead of the toolkit's lines about platform plugins and an abort.
set -u
program=$1
expect="$(basename "$program"): no display to show windows on; start it in a graphical session (or under xvfb-run)"
fail=0
check() {
    local what=$1; shift
    local out rc
    out=$("$@" 2>&1 </dev/null); rc=$?
    if [ "$rc" -ne 1 ] || [ "$out" != "$expect" ]; then
        echo "FAIL ($what): status $rc, output:"; printf '%s\n' "$out"; fail=1
    else
        echo "ok ($what)"
    fi
}
check "no display at all" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"
# A display that is named but has no server behind it.
check "unreachable display" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 "$program"
exit $fail
