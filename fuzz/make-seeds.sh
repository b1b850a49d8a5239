#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the seed inputs of the fuzz targets in DIR/<target>/ (default
# build/fuzz/seeds): typical and hostile field texts, matrices the way the
# pages and ostrel-cli build them, ostrel-cli command lines, and small JPEG,
# PNG, GIF and BMP files drawn with ImageMagick together with truncated,
# corrupted and huge-claiming copies of them. Binary pieces are packed with
# perl, which every Debian system has.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$top/build/fuzz/seeds}
rm -rf "$out"
mkdir -p "$out"/{ParseNumberFuzz,ComputeWeightsFuzz,CliFuzz,CsvFuzz,JudgementsFuzz,CombineFuzz,PictureFuzz}
mkdir -p "$out"/{DecodeFuzz,WorkbookFuzz,OdsFuzz,XlsFuzz}

# --- field texts -----------------------------------------------------------
i=0
text() {
  i=$((i + 1))
  printf '%s' "$1" >"$out/ParseNumberFuzz/text-$i"
}
for t in "" " " "  \t " "0.5" "2" "1000" "0.001" "-0" "+5" " 5 " "5." ".5" "1.000" \
         "1e3" "1E-3" "1e+308" "1.7976931348623157e308" "1e309" "1e400" "4.9e-324" \
         "2e-324" "1e-400" "0e999999999999" "0x10" "1,5" "1 000" "NaN" "nan" "inf" \
         "-Infinity" "1e" "e5" "." "+-1" "00000000000000000000001" \
         "0.1000000000000000055511151231257827021181583404541015625" \
         "123456789012345678901234567890e-10" "９" "５" "1٫5"; do
  text "$(printf '%b' "$t")"
done
printf '1\x005' >"$out/ParseNumberFuzz/nul-inside"
printf '\x01\x1f\x7f5' >"$out/ParseNumberFuzz/control"
printf '5\r\n' >"$out/ParseNumberFuzz/line-end"

# --- matrices: mode byte, order byte, then entries (see the target) ---------
# Mode 2, entries as 16-bit steps of the pages' range.
perl -e 'print pack("C C n3", 2, 1, 131, 196, 262)' >"$out/ComputeWeightsFuzz/pages-3"
perl -e 'print pack("C C n10", 2, 3, map { $_ * 65 } 2,3,4,5,5,6,7,8,9,10)' \
  >"$out/ComputeWeightsFuzz/pages-5"
perl -e 'print pack("C C n105", 2, 13, map { ($_ * 977) % 65536 } 1..105)' \
  >"$out/ComputeWeightsFuzz/pages-15"
# Mode 1, the default pages' upper triangles as doubles.
perl -e 'print pack("C C d<3", 1, 1, 2, 3, 4)' >"$out/ComputeWeightsFuzz/criteria"
perl -e 'print pack("C C d<6", 1, 2, 2, 3, 4, 5, 6, 7)' >"$out/ComputeWeightsFuzz/appraisal"
perl -e 'print pack("C C d<10", 1, 3, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10)' \
  >"$out/ComputeWeightsFuzz/practice"
perl -e 'print pack("C C d<3", 1, 1, 0.5, 1e-300, -2)' >"$out/ComputeWeightsFuzz/odd-entries"
# Mode 0, a whole matrix of order 3 and one of order 16.
perl -e 'print pack("C C d<9", 0, 5, 1, 2, 4, 0.5, 1, 2, 0.25, 0.5, 1)' \
  >"$out/ComputeWeightsFuzz/whole-3"
perl -e 'print pack("C C d<256", 0, 18, (1) x 256)' >"$out/ComputeWeightsFuzz/whole-16"

# --- ostrel-cli command lines, arguments split at NUL -----------------------
args() {
  local name=$1
  shift
  local first=1
  : >"$out/CliFuzz/$name"
  for a in "$@"; do
    [ $first = 1 ] || printf '\0' >>"$out/CliFuzz/$name"
    printf '%s' "$a" >>"$out/CliFuzz/$name"
    first=0
  done
}
args weights weights 2 3 4
args weights-json weights --json 2 3 4 5 6 7
args weights-matrix weights --matrix 1 2 0.5 1
args weights-bad weights 2 x 4
args weights-count weights 2 3
args weights-method weights --method geometric --ri saaty 2 3 4
args advise advise 2 3 4
args advise-json advise --json --top 1 --matrix 1 1000 0.001 0.001 1 1000 1000 0.001 1
args advise-bad advise --top -1 2 3 4
args score score --criteria 0.5,0.3,0.2 --education 0.5,0.3,0.2 --practice 0.4,0.2,0.2,0.1,0.1 \
  --appraisal 0.4,0.3,0.2,0.1 --scores 8,7,9,5,6,7,4,6,3,5,2,1
args score-json score --json --criteria 1,0,0 --education 1,0,0 --practice 1,0,0,0,0 \
  --appraisal 1,0,0,0 --scores 1,2,3,4,5,6,7,8,9,10,11,12
args score-twice score --scores 1 --scores 2
args help --help
args unknown frobnicate
: >"$out/CliFuzz/empty"

# --- class files for grade ------------------------------------------------
csv=$out/CsvFuzz
cp "$top/examples/class.csv" "$csv/example"
cp "$top/tests/cli/data/class-shapes.csv" "$csv/shapes"
printf 'a,b\r\n"x,y","say ""hi"""\r\n"two\nlines",\r\n' >"$csv/quoted"
printf '"open\n' >"$csv/unclosed"
printf '"ab"c,d\n' >"$csv/after-quote"
printf 'a\rb\r\nc\n\n,\n' >"$csv/line-ends"
printf '\xef\xbb\xbf\xef\xbb\xbfa\n' >"$csv/two-boms"
# A header, then a row past the 1 MiB limit with no line end.
{ printf 'a,b\n'; head -c 1048600 /dev/zero | tr '\0' '0'; } >"$csv/endless-row"
: >"$csv/empty"

# --- sheets in their encodings: first byte 0 (found), 1-4 (forced) ---------
dec=$out/DecodeFuzz
for f in "$csv"/*; do
  { printf '\0'; cat "$f"; } >"$dec/found-$(basename "$f")"
done
{ printf '\0'; iconv -f UTF-8 -t GB18030 "$top/examples/class.csv"; } >"$dec/gb18030"
{ printf '\0\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$top/examples/class.csv"; } >"$dec/utf-16le"
{ printf '\4\xfe\xff'; iconv -f UTF-8 -t UTF-16BE "$top/examples/class.csv"; } >"$dec/utf-16be"
{ printf '\2'; iconv -f UTF-8 -t GB18030 "$top/examples/class.csv"; } >"$dec/forced-gb"
printf '\0a,\xe7\x8e' >"$dec/cut-utf8"
printf '\3\xff\xfe\x00\xd8' >"$dec/lone-surrogate"
printf '\2\x81\x30\x81' >"$dec/gb-cut"

# --- workbooks: small zips with stored parts, so that mutations reach the XML
"$top/fuzz/make-workbook-seeds.py" "$out/WorkbookFuzz"
"$top/fuzz/make-ods-seeds.py" "$out/OdsFuzz"
"$top/fuzz/make-xls-seeds.py" "$out/XlsFuzz"

# --- judgements files -------------------------------------------------------
judge=$out/JudgementsFuzz
cp "$top/examples/judgements.json" "$judge/example"
cp "$top/tests/cli/data/judgements-decimals.json" "$judge/decimals"
head='"format": "ostrel-judgements", "version": 1'
printf '{%s, "criteria": [0.001, 1000, 1], "education": [1, 1, 1], "practice": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1], "appraisal": [1, 1, 1, 1, 1, 1]}' "$head" >"$judge/bounds"
printf '{%s, "practise": [1]}' "$head" >"$judge/typo"
printf '{%s, "criteria": [2, 3, 2], "criteria": [1, 1, 1]}' "$head" >"$judge/twice"
printf '{%s, "criteria": [2, 1e400, 2]}' "$head" >"$judge/huge"
printf '{%s, "\\u202e\\u009b": 1}' "$head" >"$judge/controls"
printf '[1, 2' >"$judge/broken"
# Shapes that once crashed or took seconds: 50,000 levels of nesting, and a
# megabyte of distinct keys.
perl -e 'print "{\"name\": ", "[" x 50000, "]" x 50000, "}"' >"$judge/deep"
perl -e 'my $s = "{"; my $i = 0; $s .= "\"" . $i++ . "\":0," while length $s < 1048000;
         chop $s; print "$s}"' >"$judge/many-keys"

# --- a team's judgements: members of a weight byte and a document, split at 0x1E
team=$out/CombineFuzz
{ printf '\x80'; cat "$top/examples/judgements.json"; printf '\x1e\x80'; cat "$judge/bounds"; } >"$team/two"
{ printf '\x00'; cat "$judge/bounds"; printf '\x1e\xff'; cat "$top/examples/judgements.json"
  printf '\x1e\x10'; cat "$judge/decimals"; } >"$team/three-weighted"
{ printf '\x80'; cat "$judge/example"; printf '\x1e\x80'; cat "$judge/example"; } >"$team/same"

# --- pictures ---------------------------------------------------------------
pics=$out/PictureFuzz
convert -size 8x6 gradient:'#ff0000-#0000ff' -strip -quality 85 "$pics/small.jpg"
convert -size 8x6 gradient:'#ff0000-#0000ff' -strip -interlace JPEG "$pics/progressive.jpg"
convert -size 8x6 gradient:'#00ff00-#000000' -strip PNG24:"$pics/small.png"
convert -size 8x6 xc:none -fill red -draw 'point 1,1' -strip PNG32:"$pics/alpha.png"
convert -size 8x6 gradient:'#ffffff-#000000' -strip -colors 4 PNG8:"$pics/palette.png"
convert -size 8x6 gradient:'#ff0000-#0000ff' -strip -colors 8 "$pics/small.gif"
convert -size 8x6 gradient:'#ff0000-#0000ff' -strip BMP3:"$pics/small.bmp"
convert -size 8x6 gradient:'#ff0000-#0000ff' -strip -colors 16 -type Palette BMP3:"$pics/palette.bmp"

for f in small.jpg small.png small.gif small.bmp; do
  size=$(stat -c %s "$pics/$f")
  head -c $((size / 2)) "$pics/$f" >"$pics/truncated-half-$f"
  head -c 20 "$pics/$f" >"$pics/truncated-header-$f"
  # Every eleventh byte after the first 16 inverted.
  perl -e 'local $/; my $d = <STDIN>;
           for (my $i = 16; $i < length $d; $i += 11) { substr($d, $i, 1) ^= "\xff" }
           print $d' <"$pics/$f" >"$pics/corrupted-$f"
done

# The same small pictures claiming 60000 x 60000 pixels in their headers.
perl -e 'local $/; my $d = <STDIN>;
         for (my $i = 2; $i + 9 < length $d; ) {
           my ($m, $len) = unpack("x$i x C n", $d);
           last if ord(substr($d, $i, 1)) != 0xff;
           if ($m >= 0xc0 && $m <= 0xc2) { substr($d, $i + 5, 4) = pack("n n", 60000, 60000); last }
           $i += 2 + $len;
         }
         print $d' <"$pics/small.jpg" >"$pics/huge-claim.jpg"
# PNG: IHDR width and height, with the chunk CRC put right so that only the
# size is wrong.
perl -e 'local $/; my $d = <STDIN>;
         substr($d, 16, 8) = pack("N N", 60000, 60000);
         my $crc = 0xffffffff;
         for my $c (unpack("C*", substr($d, 12, 17))) {
           $crc ^= $c;
           for (1..8) { $crc = ($crc >> 1) ^ (($crc & 1) ? 0xedb88320 : 0) }
         }
         substr($d, 29, 4) = pack("N", $crc ^ 0xffffffff);
         print $d' <"$pics/small.png" >"$pics/huge-claim.png"
perl -e 'local $/; my $d = <STDIN>; substr($d, 6, 4) = pack("v v", 60000, 60000); print $d' \
  <"$pics/small.gif" >"$pics/huge-claim.gif"
perl -e 'local $/; my $d = <STDIN>; substr($d, 18, 8) = pack("V V", 60000, 60000); print $d' \
  <"$pics/small.bmp" >"$pics/huge-claim.bmp"
perl -e 'local $/; my $d = <STDIN>; substr($d, 18, 8) = pack("V V", 8, -6); print $d' \
  <"$pics/small.bmp" >"$pics/top-down.bmp"
printf 'not a picture at all\n' >"$pics/text"
printf '\xff\xd8\xff' >"$pics/jpeg-magic-only"
printf '\x89PNG\r\n\x1a\n' >"$pics/png-magic-only"

count=$(find "$out" -type f | wc -l)
echo "make-seeds: $count seed files in $out"
