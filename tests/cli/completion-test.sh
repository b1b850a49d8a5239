#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion against the program's own help, read now, so that an
# option or command added to the program and not to the completion fails
# here: the commands it completes are those the help lists, and for the
# program and each command, the options it completes are exactly the long
# options the help lists. Then what follows an option: the words offered for
# a choice are those the option's help line names, file names where a file is
# wanted, nothing where a number or list is.
# Usage: completion-test.sh OSTREL_CLI COMPLETION_FILE
set -euo pipefail
cli=$(realpath "$1") completion=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What the completion offers for the words given, the last being completed,
# one a line, sorted.
complete_words() {
    (cd "$scratch" && bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=(ostrel-cli "$@"); COMP_CWORD=$#
        _ostrel_cli
        printf "%s\n" "${COMPREPLY[@]}"' sh "$completion" "$@") | grep -v '^$' | sort -u || true
}
# The long options of a help text's Options: section.
help_options() {
    sed -n '/^Options:/,/^$/p' | grep -oE '^ +(-[A-Za-z],)?--[A-Za-z0-9-]+' |
        grep -oE -- '--[A-Za-z0-9-]+' | sort -u
}
compare() { # what, expected, got
    local missing extra
    missing=$(comm -23 <(echo "$2") <(echo "$3") | tr '\n' ' ')
    extra=$(comm -13 <(echo "$2") <(echo "$3") | tr '\n' ' ')
    [ -z "${missing// /}" ] || fail "$1: the completion lacks $missing"
    [ -z "${extra// /}" ] || fail "$1: the completion offers $extra, which the help does not list"
}

top_help=$("$cli" --help)
commands=$(echo "$top_help" | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }' | sort -u)
[ -n "$commands" ] || fail "no commands in ostrel-cli --help"
compare "commands" "$commands" "$(complete_words "")"
compare "ostrel-cli's options" "$(echo "$top_help" | help_options)" "$(complete_words --)"

for command in $commands; do
    help=$("$cli" "$command" --help)
    compare "$command's options" "$(echo "$help" | help_options)" "$(complete_words "$command" --)"
    # Every word offered after an option appears in that option's help line.
    for option in $(echo "$help" | help_options); do
        line=$(echo "$help" | grep -E -- "^ +(-[A-Za-z],)?$option( |$)" | head -n 1)
        for word in $(complete_words "$command" "$option" ""); do
            [[ " $line " == *[\ \(]"$word"[\ ,.\)]* ]] ||
                fail "$command $option: the completion offers '$word'; the help says: $line"
        done
    done
done

# What follows an option, in a folder that holds one file.
touch "$scratch/judgements.json"
while IFS='|' read -r words expected; do
    read -ra list <<<"$words"
    got=$(complete_words "${list[@]}" "" | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$expected" ] || fail "after 'ostrel-cli $words': '$got', not '$expected'"
done <<'CASES'
weights --method|column eigen geometric
advise --ri|saaty seed
advise --scale|free saaty
grade --judgements|judgements.json
grade --judgements judgements.json --column 作业成绩=作业|judgements.json
report --judgements judgements.json|
report --scores|judgements.json
evaluate|judgements.json
stability --level|criteria measures
combine|judgements.json
combine --weights|
score --scores|
advise --top|
CASES

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "bash completion: the commands and options of every command's help"
