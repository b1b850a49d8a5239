#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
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
# --help and --version need no display: they print and end with status 0,
# before the start-up picture is looked for; an unknown option is one line
# and status 2.
# (In the sanitizer build, without LeakSanitizer's list of the suppressions
# it used, which is no output of the program's.)
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>&1 </dev/null; }
out=$(cd / && nodisplay "$program" --help); rc=$?
if [ "$rc" -ne 0 ] || ! grep -q '^Usage: ostrel ' <<<"$out" || grep -q 'CPicture' <<<"$out"; then
    echo "FAIL (--help): status $rc, output:"; printf '%s\n' "$out"; fail=1
else
    echo "ok (--help)"
fi
out=$(cd / && nodisplay "$program" --version); rc=$?
if [ "$rc" -ne 0 ] || ! [[ "$out" =~ ^ostrel\ [0-9]+\.[0-9]+$ ]]; then
    echo "FAIL (--version): status $rc, output:"; printf '%s\n' "$out"; fail=1
else
    echo "ok (--version)"
fi
out=$(nodisplay "$program" --no-such-option); rc=$?
if [ "$rc" -ne 2 ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] ||
   ! grep -q -- "--no-such-option" <<<"$out"; then
    echo "FAIL (unknown option): status $rc, output:"; printf '%s\n' "$out"; fail=1
else
    echo "ok (unknown option)"
fi
exit $fail
