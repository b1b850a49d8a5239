#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program as a screen reader sees it: atspi_walk.py walks its
# windows through the AT-SPI tree, on a session bus of its own (with the
# accessibility bus it starts), on a real X server (run under xvfb-run).
# Skipped, with the reason, where no session bus can start or pyatspi is
# missing.
# Usage: atspi-test.sh PROGRAM ST_JPG EXAMPLES
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1 picture=$2 examples=$3
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display; run under xvfb-run"; exit 1; }
command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed"; exit 1; }
command -v dbus-run-session >/dev/null ||
    { echo "SKIP: dbus-run-session is not installed (dbus-daemon)"; exit 77; }
# Debian's own interpreter has pyatspi; another python3 may come first on PATH.
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import pyatspi' >/dev/null 2>&1; then
        python=$candidate
        break
    fi
done
[ -n "$python" ] || { echo "SKIP: no python3 with pyatspi (python3-pyatspi)"; exit 77; }
dbus-run-session -- true >/dev/null 2>&1 ||
    { echo "SKIP: a session bus cannot start here"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$picture" "$scratch/st.jpg"
status=0
# The bus daemons' notices (an fd limit they may not raise, services they
# start) are theirs, not the test's.
dbus-run-session -- "$python" "$here/atspi_walk.py" "$program" "$scratch" "$examples" 2> >(
    grep -v -e '^dbus-daemon' -e 'SpiRegistry daemon' >&2) || status=$?
exit $status
