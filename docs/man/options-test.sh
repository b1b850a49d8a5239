#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Every option that `ostrel-cli --help` and each subcommand's `--help` list
# is documented in the manual page (in bold, as the page sets options), and
# every subcommand has its own synopsis line there.
# Usage: options-test.sh OSTREL_CLI MAN_PAGE (the built roff page)
set -uo pipefail
cli=$1 page=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The options of one help text: in its option sections, the lines that start
# with a dash; their names come before the first run of two spaces, comma
# separated ("-h,--help", "-o,--output TEXT").
options() {
    awk '/^[A-Za-z].*:$/ { section = $0; next }
         section ~ /^(Options|Flags)/ && /^ +-/ {
             sub(/^ +/, ""); sub(/  .*/, ""); sub(/ .*/, "")
             n = split($0, names, ",")
             for (i = 1; i <= n; i++) if (names[i] ~ /^-/) print names[i]
         }'
}
subcommands() { awk '/^[A-Za-z].*:$/ { section = $0; next } section ~ /^Subcommands/ && /^ +[a-z]/ { print $1 }'; }
# roff sets a bold word as \fB...\fR.
documented() { grep -qF -- "\\fB$1\\fR" "$page"; }

top=$("$cli" --help) || { fail "ostrel-cli --help exits with status $?"; exit 1; }
subs=$(subcommands <<<"$top")
[ -n "$subs" ] || fail "ostrel-cli --help lists no subcommands"
checked=0
for option in $(options <<<"$top"); do
    documented "$option" || fail "$option (ostrel-cli --help) is not in the manual page"
    checked=$((checked + 1))
done
for sub in $subs; do
    grep -qF -- "\\fBostrel-cli $sub\\fR" "$page" || fail "no synopsis of ostrel-cli $sub in the manual page"
    help=$("$cli" "$sub" --help) || { fail "ostrel-cli $sub --help exits with status $?"; continue; }
    for option in $(options <<<"$help"); do
        documented "$option" || fail "$option (ostrel-cli $sub --help) is not in the manual page"
        checked=$((checked + 1))
    done
done
[ "$checked" -gt 0 ] || fail "no option found in any help text"
[ "$failures" -eq 0 ] || exit 1
echo "manual page: all $checked listed options of $(wc -w <<<"$subs") subcommands documented"
