#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what a user gets: the
# program, st.jpg where the launcher entry starts it, the fonts file beside
# it, the icon at every size, and a launcher entry that points at them.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR FULL_BINDIR FULL_DATADIR
set -euo pipefail
build=$1 source=$2 bindir=$3 datadir=$4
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

desktop=$root$datadir/applications/ostrel.desktop
if [ ! -f "$desktop" ]; then
    fail "no launcher entry"
else
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "launcher entry does not validate"
    else
        echo "note: desktop-file-validate missing, entry not validated"
    fi
    key() { sed -n "s/^$1=//p" "$desktop"; }
    [ "$(key Exec)" = "$bindir/ostrel" ] || fail "Exec= is '$(key Exec)'"
    [ "$(key Path)" = "$datadir/ostrel" ] || fail "Path= is '$(key Path)'"
    [ -f "$root$(key Path)/st.jpg" ] || fail "no st.jpg in the entry's working directory"
    [ "$(key Icon)" = ostrel ] || fail "Icon= is '$(key Icon)'"
fi

if [ "$failures" -ne 0 ]; then
    find "$root" -type f | sort
    exit 1
fi
echo "install into DESTDIR: all present"
