#!/bin/sh
# Builds data/KORVELAN.AID, the help file that the program pages through, from
# its UTF-8 source data/KORVELAN.AID.txt: pages separated by a line "@@" are
# padded to 20 lines each, the text becomes CP437 with CR LF line ends, and a
# page longer than 20 lines or a line longer than 79 characters (an 80th
# character would make the screen wrap) stops the build.
set -eu
cd "$(dirname "$0")/.."
src=data/KORVELAN.AID.txt
out=data/KORVELAN.AID
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

awk -v page_lines=20 '
  function flush() {
    if (n > page_lines) { printf "page %d: %d lignes (20 au plus)\n", page, n > "/dev/stderr"; bad = 1 }
    for (i = 1; i <= n; i++) print lines[i]
    if (!last) for (i = n + 1; i <= page_lines; i++) print ""
    n = 0; page++
  }
  BEGIN { page = 1 }
  $0 == "@@" { flush(); next }
  { lines[++n] = $0 }
  END { last = 1; flush(); exit bad }
' "$src" | iconv -f UTF-8 -t CP437 > "$tmp"

LC_ALL=C awk '
  length($0) > 79 { printf "ligne %d: %d caracteres (79 au plus)\n", NR, length($0) > "/dev/stderr"; bad = 1 }
  { printf "%s\r\n", $0 }
  END { exit bad }
' "$tmp" > "$out"
echo "$out: $(wc -l < "$out") lignes"
