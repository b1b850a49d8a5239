#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Wayland window tests under weston's headless compositor. Where
# weston cannot start, the test is skipped (status 77) with a message.
# Usage: wayland-test.sh TEST-PROGRAM
set -u
program=$1
work=$(mktemp -d)
chmod 700 "$work"
trap 'kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null; rm -rf "$work"' EXIT

if ! command -v weston >/dev/null || ! command -v weston-screenshooter >/dev/null; then
  echo "wayland-test: weston or weston-screenshooter is not installed; skipped"
  exit 77
fi
# A black screen without a panel or animations, so the windows are all
# there is to see, as they are.
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
export XDG_RUNTIME_DIR=$work
socket=ostrel-test
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
  --socket="$socket" --config="$work/weston.ini" --debug >"$work/weston.log" 2>&1 &
weston=$!
for _ in $(seq 50); do
  [ -S "$work/$socket" ] && break
  kill -0 "$weston" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$work/$socket" ]; then
  echo "wayland-test: weston did not start; skipped"
  sed 's/^/  weston: /' "$work/weston.log" | tail -5
  exit 77
fi
sleep 0.5 # the shell's own clients start
mkdir -p "$work/screens"
env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  OSTREL_SCREEN_DIR="$work/screens" "$program"
