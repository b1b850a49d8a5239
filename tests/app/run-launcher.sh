#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program as a launcher entry says, its Exec= line in its Path=
# folder, on the X display of the caller (run it under xvfb-run), watched by
# ostrel_xwatch as the end-to-end test does: the first window must be the
# splash, painted, not the picture's "CPicture Error" box; then the main
# window, whose close ends the program with status 0.
# Usage: run-launcher.sh [--from DIR] XWATCH ENTRY [ROOT]
#   --from DIR: start it in DIR instead (as from a terminal there).
#   ROOT: a folder the entry's paths are under (an extracted package), if any.
set -euo pipefail
from=
if [ "${1:-}" = --from ]; then
    from=$2
    shift 2
fi
xwatch=$1 entry=$2 root=${3:-}
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display; run under xvfb-run"; exit 1; }
export QT_QPA_PLATFORM=xcb
# A value as the entry format writes it: a backslash escapes the next one in
# every string; Exec= may hold the program quoted, with \" \` \$ \\ escaped
# inside and % doubled. The entry's one argument is the file field code %f,
# which a launcher started without a file leaves out.
key() { sed -n "s/^$1=//p" "$entry" | head -n 1 | sed 's/\\\\/\\/g'; }
exec_line=$(key Exec) path_line=$(key Path)
exec_line=${exec_line% %f}
if [[ "$exec_line" == \"*\" ]]; then
    exec_line=$(printf '%s\n' "${exec_line:1:${#exec_line}-2}" | sed -E 's/\\(["`$\\])/\1/g; s/%%/%/g')
fi
[ -n "$exec_line" ] && [ -n "$path_line" ] || { echo "FAIL: $entry has no Exec= or Path="; exit 1; }
log=$(mktemp) err=$(mktemp)
trap 'rm -f "$log" "$err"' EXIT
# The error box would stay up until the watch times out; that is soon enough.
dir=$root$path_line
[ -z "$from" ] || dir=$from path_line=$from
(cd "$dir" && "$xwatch" --timeout 20 --close 2 -- "$root$exec_line") >"$log" 2>"$err" || true
at() { awk -v e="$1" -v n="$2" '$1 == e && $3 == n { print $2; exit }' "$log"; }
name() { awk -v n="$1" '$1 == "map" && $3 == n { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print; exit }' "$log"; }
failures=0
fail() { echo "FAIL ($exec_line in $path_line): $*"; failures=$((failures + 1)); }
[ -n "$(at map 1)" ] || fail "no window at all"
[ "$(name 1)" != "CPicture Error" ] || fail "the first window is the picture's error box"
[ -n "$(at paint 1)" ] || fail "the splash was never painted"
[ -n "$(at map 2)" ] || fail "no main window after the splash"
grep -qx "exit 0" "$log" || fail "did not end with status 0"
if [ "$failures" -ne 0 ]; then
    sed 's/^/  /' "$log" "$err"
    exit 1
fi
echo "started from $path_line: the splash, then the main window"
