#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program under a real screen reader: Orca on speech-dispatcher and
# espeak-ng (speech to a null sound device), on a session bus of the test's
# own, on a real X server (run under xvfb-run), driven with real keys
# (XTEST). What Orca speaks is read back from its debug log:
#   1. Compute on the main window's inconsistent judgements speaks
#      不满足一致性 and the consistency ratio;
#   2. a file opened through the chooser by a typed name leaves the window
#      working: a Tab after it moves the focus, and Orca speaks the new one;
#   3. in the class window, 评分 speaks how many students were graded.
# Skipped (77) only where orca is not installed.
# Usage: orca-test.sh PROGRAM ST_JPG EXAMPLES
set -euo pipefail
program=$(realpath "$1") picture=$2 examples=$(realpath "$3")
command -v orca >/dev/null || { echo "SKIP: orca is not installed"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display; run under xvfb-run"; exit 1; }
for tool in xdotool dbus-run-session speech-dispatcher; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
if [ -z "${OSTREL_ORCA_BUS:-}" ]; then
    OSTREL_ORCA_BUS=1 exec dbus-run-session -- "$0" "$@" 2> >(
        grep -v -e '^dbus-daemon' -e 'SpiRegistry daemon' >&2)
fi

scratch=$(mktemp -d)
orca_pid= app=
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    if [ -n "$orca_pid" ]; then
        # Orca itself, then the terminal it runs on.
        kill $(pgrep -P "$orca_pid") "$orca_pid" 2>/dev/null || true
    fi
    # speech-dispatcher, which Orca started, ends by itself once no client
    # is left.
    [ -z "${OSTREL_ORCA_KEEP:-}" ] || cp "$log" "$OSTREL_ORCA_KEEP"
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch"/{home,config/speech-dispatcher,run,work,prefs}
chmod 700 "$scratch/run"
# Sound to nowhere: espeak-ng speaks into ALSA's null device.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$scratch/home/.asoundrc"
sed -e 's/^# *AudioOutputMethod .*/AudioOutputMethod "alsa"/' \
    -e 's/^# *DefaultModule espeak-ng/DefaultModule espeak-ng/' \
    /etc/speech-dispatcher/speechd.conf >"$scratch/config/speech-dispatcher/speechd.conf"
cp "$picture" "$scratch/work/st.jpg"
cat >"$scratch/other.json" <<'JSON'
{"format": "ostrel-judgements", "version": 1, "name": "other",
 "criteria": [1, 1, 1], "education": [1, 1, 1],
 "practice": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1], "appraisal": [1, 1, 1, 1, 1, 1]}
JSON
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run \
    XDG_STATE_HOME=$scratch/home/state QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME
log=$scratch/orca.log
failures=0
fail() { echo "FAIL ($step): $*"; failures=$((failures + 1)); }

# Orca writes its log through a buffer, but a line at a time to a terminal:
# so it runs on one (script's), and the terminal's output is the log. Not
# --replace, which ends every other Orca of this user.
for _ in $(seq 50); do pgrep -u "$(id -u)" -x orca >/dev/null || break; sleep 0.2; done
script -qfec "exec orca --debug-file /dev/tty -u '$scratch/prefs'" "$log" >/dev/null 2>&1 </dev/null &
orca_pid=$!
for _ in $(seq 100); do grep -q "SPEECH DISPATCHER\|speechserver" "$log" 2>/dev/null && break; sleep 0.1; done

# What Orca has spoken since mark $1 (a line count of its log).
mark() { wc -l <"$log"; }
# (A text of several lines shows its first one.)
spoken() { tail -n "+$(($1 + 1))" "$log" | sed -n "s/^.* - SPEECH OUTPUT: '//; T; s/' *{.*$//; p"; }
# Waits up to $3 s for Orca to speak a line that matches $2 after mark $1.
heard() {
    for _ in $(seq $((${3:-10} * 10))); do
        [ "$(spoken "$1" | grep -c -- "$2")" -gt 0 ] && return 0
        sleep 0.1
    done
    return 1
}
window() { # the visible window of the program whose name starts with $1
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --all --onlyvisible --pid "$app" --name "^$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
start() { # the program with arguments $@, in its folder
    (cd "$scratch/work" && exec "$program" "$@") >"$scratch/app.out" 2>&1 &
    app=$!
}
stop() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=
}

step="Compute, inconsistent"
start
main=$(window "Kestrova") || { fail "no main window"; cat "$scratch/app.out"; exit 1; }
xdotool windowfocus --sync "$main" 2>/dev/null || true
heard 0 "push button\|text" 15 || fail "Orca did not speak the first focus"
# Back over the fields (or on from 关闭) to 计算, then its notice.
reached=
for key in shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab; do
    at=$(mark)
    xdotool key "$key"
    heard "$at" "push button\|text" 3 || true
    if [ "$(spoken "$at" | grep -c "计算 push button")" -gt 0 ]; then
        reached=yes
        break
    fi
done
[ -n "$reached" ] || fail "Shift+Tab did not reach 计算"
at=$(mark)
xdotool key space
# The notice first (an inconsistent main window says so in a box), then the
# result, once the window is active again.
heard "$at" "alert" 10 || fail "no notice box was spoken"
xdotool key Return
heard "$at" "不满足一致性" 10 || fail "不满足一致性 was not spoken"
heard "$at" "CR = " 5 || fail "the consistency ratio was not spoken"
spoken "$at" | grep -- "不满足一致性" | sed 's/^/  said: /' | head -3

step="a typed name in the chooser"
at=$(mark)
xdotool key ctrl+o
chooser=$(window "打开判断文件") || fail "Ctrl+O showed no chooser"
# Typed only once the chooser has the focus (a busy machine is slow to
# give it, and the keys would go elsewhere).
[ -n "$chooser" ] && { xdotool windowfocus --sync "$chooser" 2>/dev/null || true; }
heard "$at" "push button\|text" 10 || true
sleep 0.5
xdotool type --delay 20 "$scratch/other.json"
sleep 0.5 # the name completion opens
at=$(mark)
xdotool key Return
heard "$at" "push button\|text" 10 || fail "no focus was spoken after the chooser"
at=$(mark)
xdotool key Tab
heard "$at" "push button\|text" 10 || fail "a Tab after the chooser moved no focus"
spoken "$at" | sed 's/^/  said: /' | head -4
stop

step="the class window, 评分"
start --class --judgements "$examples/judgements.json" "$examples/class.csv"
# (xdotool's --name does not match a Chinese name: the names are compared.)
classwin=
for _ in $(seq 200); do
    for w in $(xdotool search --onlyvisible --pid "$app" --name '.' 2>/dev/null || true); do
        [[ "$(xdotool getwindowname "$w" 2>/dev/null || true)" == 班级评分* ]] && classwin=$w
    done
    [ -n "$classwin" ] && break
    sleep 0.1
done
if [ -n "$classwin" ]; then
    xdotool windowfocus --sync "$classwin" 2>/dev/null || true
    sleep 1
    at=$(mark)
    xdotool key alt+g
    heard "$at" "已评分 [0-9]* 名学生" 20 || fail "the count graded was not spoken"
    spoken "$at" | grep -- "已评分" | sed 's/^/  said: /' | head -2
else
    fail "no class window"
fi
stop

if [ "$failures" -ne 0 ]; then
    echo "-- program"; cat "$scratch/app.out"
    exit 1
fi
echo "under Orca: all cases passed"
