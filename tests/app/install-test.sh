#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch DESTDIR and checks what a user gets: the
# program, st.jpg where the launcher entry starts it, the fonts file beside
# it, the icon at every size, the manual pages, the software-centre metadata,
# and a launcher entry that points at them with the prefix's paths, not the
# staging folder's.
# Then installs into two other prefixes, as `cmake --install --prefix` does
# for a user's ~/.local, and starts the program from each launcher entry (on
# the caller's X display, under xvfb-run): the entry must follow the prefix
# given at install time, and the splash must find its picture.
# Usage: install-test.sh XWATCH BUILD_DIR SOURCE_DIR FULL_BINDIR FULL_DATADIR
set -euo pipefail
xwatch=$1 build=$2 source=$3 bindir=$4 datadir=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$root cmake --install "$build" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; echo "FAIL: cmake --install"; exit 1; }

[ -x "$root$bindir/ostrel" ] || fail "no program at $bindir/ostrel"
cmp -s "$root$datadir/ostrel/st.jpg" "$source/res/st.jpg" || fail "st.jpg not in $datadir/ostrel"
[ -f "$root$datadir/ostrel/ostrel-fonts.conf" ] || fail "no fonts file in $datadir/ostrel"

# Width and height from the PNG header, the big-endian words at 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for n in 16 32 48 64 128 256; do
    icon=$root$datadir/icons/hicolor/${n}x${n}/apps/ostrel.png
    if [ ! -f "$icon" ]; then
        fail "no ${n}x${n} icon"
    elif [ "$(png_size "$icon")" != "${n}x${n}" ]; then
        fail "${n}x${n} icon measures $(png_size "$icon")"
    fi
done

for page in ostrel ostrel-cli; do
    man=$root$datadir/man/man1/$page.1.gz
    if [ ! -f "$man" ]; then
        fail "no manual page $page(1)"
    elif ! gzip -dc "$man" | grep -q '^\.TH "'"$page"'" "1"'; then
        fail "$page.1.gz is not a manual page"
    fi
done
metainfo=$root$datadir/metainfo/io.github.ostrel.Ostrel.metainfo.xml
[ -f "$metainfo" ] || fail "no software-centre metadata"

desktop=$root$datadir/applications/ostrel.desktop
if [ ! -f "$desktop" ]; then
    fail "no launcher entry"
else
    desktop-file-validate "$desktop" || fail "launcher entry does not validate"
    # A key of the entry's main group, or of the group named $2.
    key() { sed -n "/^\[${2:-Desktop Entry}\]/,/^\[/ s/^$1=//p" "$desktop"; }
    [ "$(key Exec)" = "$bindir/ostrel %f" ] || fail "Exec= is '$(key Exec)'"
    [ "$(key MimeType)" = "application/x-ostrel-judgements;" ] ||
        fail "MimeType= is '$(key MimeType)'"
    # The launcher's action 班级评分 starts the class window alone.
    [ "$(key Actions)" = "class;" ] || fail "Actions= is '$(key Actions)'"
    [ "$(key 'Name\[zh_CN\]' 'Desktop Action class')" = 班级评分 ] ||
        fail "the action is named '$(key 'Name\[zh_CN\]' 'Desktop Action class')'"
    [ "$(key Exec 'Desktop Action class')" = "$bindir/ostrel --class" ] ||
        fail "the action's Exec= is '$(key Exec 'Desktop Action class')'"
    [ "$(key Path)" = "$datadir/ostrel" ] || fail "Path= is '$(key Path)'"
    [ -f "$root$(key Path)/st.jpg" ] || fail "no st.jpg in the entry's working directory"
    [ "$(key Icon)" = ostrel ] || fail "Icon= is '$(key Icon)'"
fi

# The judgements files' type, as a desktop finds it in the installed tree's
# database: by the "format" key in the first 256 bytes, whatever the name,
# and never by a name alone.
mimexml=$root$datadir/mime/packages/ostrel.xml
if [ ! -f "$mimexml" ]; then
    fail "no shared-mime-info entry"
else
    mime=$scratch/mime-tree
    mkdir -p "$mime/mime/packages" "$scratch/nohome"
    cp "$mimexml" "$mime/mime/packages/"
    update-mime-database "$mime/mime" || fail "update-mime-database"
    samples=$scratch/samples
    mkdir -p "$samples"
    cp "$source/examples/judgements.json" "$samples/example.json"
    printf '{"format":"ostrel-judgements","version":1}\n' >"$samples/compact.txt"
    printf '{"a": 1, "format": "ostrel-judgements"}\n' >"$samples/other-order"
    { printf '{"note": "%0300d",\n' 0; printf ' "format": "ostrel-judgements"}\n'; } \
        >"$samples/late.json"
    printf '{"format": "something-else"}\n' >"$samples/plain.json"
    filetype() {
        env -u XDG_CURRENT_DESKTOP -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
            XDG_DATA_HOME="$scratch/nohome" XDG_DATA_DIRS="$mime:/usr/share" \
            xdg-mime query filetype "$1"
    }
    for sample in example.json compact.txt other-order late.json plain.json; do
        case $sample in
        late.json | plain.json) want=application/json ;;
        *) want=application/x-ostrel-judgements ;;
        esac
        got=$(filetype "$samples/$sample" 2>&1)
        [ "$got" = "$want" ] || fail "$sample is '$got', not $want"
    done
fi

if [ "$failures" -ne 0 ]; then
    find "$root" -type f | sort
    exit 1
fi
echo "install into DESTDIR: all present"

# Prefixes other than the configured one, given at install time; a user's
# home folder may have a space in its name.
for prefix in "$scratch/home/.local" "$scratch/home/Wang Li/.local"; do
    cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; fail "cmake --install --prefix $prefix"; continue; }
    desktop=$prefix/share/applications/ostrel.desktop
    [ -f "$desktop" ] || { fail "no launcher entry under $prefix"; continue; }
    desktop-file-validate "$desktop" || fail "the entry under $prefix does not validate"
    key() { sed -n "/^\[Desktop Entry\]/,/^\[/ s/^$1=//p" "$desktop"; }
    # A program path with a space is quoted in Exec=, never in Path=.
    expect=$prefix/bin/ostrel
    [[ "$prefix" != *" "* ]] || expect="\"$expect\""
    expect="$expect %f"
    [ "$(key Exec)" = "$expect" ] || fail "under $prefix, Exec= is '$(key Exec)'"
    [ "$(key Path)" = "$prefix/share/ostrel" ] || fail "under $prefix, Path= is '$(key Path)'"
    if [ -n "${DISPLAY:-}" ]; then
        "$here/run-launcher.sh" "$xwatch" "$desktop" || fail "the program under $prefix"
    else
        fail "no display to start the program on; run under xvfb-run"
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "install into two prefixes: each entry starts its own program beside its picture"
