#!/bin/bash
# End-to-end check of the pointer in the graph viewer in a terminal (tmux,
# SGR mouse reports typed into the pane): a click on the printed ZOOM item
# starts the zoom and the viewer stays, at 80x25 and at 160x50; a drag then
# takes a rectangle that changes the scale as the keys taking about the same
# rectangle do; in a 160x50 terminal a click on the centred text screen's
# menu bar opens the menu under it.
# Usage: graph_viewer_mouse.sh path/to/korvelan
set -u

BIN=${1:?usage: graph_viewer_mouse.sh path/to/korvelan}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib/tmux_pane.bash"

# Row and column (1-based, in characters) where TEXT first shows, on a row
# that matches PATTERN (any row when not given).
where() {
  screen | /usr/bin/python3 -c '
import re, sys
text, pattern = sys.argv[1], sys.argv[2]
for number, line in enumerate(sys.stdin, 1):
    at = line.find(text)
    if at >= 0 and re.search(pattern, line):
        print(number, at + 1)
        break
' "$1" "${2:-}"
}
# SGR mouse reports typed into the pane (tmux hands them on as the bytes a
# terminal sends for the mouse): a move, a press and a release of the left button, a
# move with it held.
mouse() { tm send-keys -l $'\e[<'"$1;$2;$3$4"; }
move() { mouse 35 "$1" "$2" M; }
press() { mouse 0 "$1" "$2" M; }
release() { mouse 0 "$1" "$2" m; }
drag_to() { mouse 32 "$1" "$2" M; }
click() {
  move "$1" "$2"
  press "$1" "$2"
  release "$1" "$2"
}
# The x graduation labels: the row just under the frame.
x_labels() { screen | grep -E '^ *[0-9.-]+( +[0-9.-]+){8} *$' | head -1 | tr -s ' '; }

open_viewer() {
  cp "$HERE/data/FONC-DE.F" "$WORK/FONC-DE.F"
  rm -f "$WORK/KORVELAN.STA" "$WORK"/*.STA 2>/dev/null
  start "$1" "$2" tmux-256color
  wait_for 'FICHIERS +APPROXIMATION' || fail "$1x$2: no menu bar"
  tm send-keys Enter
  wait_for '╔' || fail "$1x$2: Enter did not open a menu"
  tm send-keys Right
  wait_for 'RESULTATS' || fail "$1x$2: APPROXIMATION did not open"
  tm send-keys Down Down Down Down Enter
  wait_for ' FIN' || fail "$1x$2: no menu on the graph"
  wait_for '45\.0' || fail "$1x$2: no graduations"
}

for size in 80x25 160x50; do
  width=${size%x*} height=${size#*x}
  open_viewer "$width" "$height"
  before=$(x_labels)
  read -r zr zc < <(where 'ZOOM')
  [ -n "${zr:-}" ] || fail "$size: ZOOM is not on the screen"
  click "$zc" "$zr"
  wait_for '!' ' FIN' || fail "$size: a click on ZOOM did not take the menu away"
  screen | grep -q 'FICHIERS' && fail "$size: a click on ZOOM left the viewer"
  echo "ok: $size: a click on ZOOM starts the zoom, the viewer stays"

  # A drag over a rectangle whose corners lie half-way between graduations:
  # x 12.5 and 27.5 (screen pixels 176 and 368), y between the second and
  # third graduation and the first and second (pixels 225 and 302). The
  # graph covers the terminal: pixel p is in column p * width / 640 + 1.
  c1=$((176 * width / 640 + 1)) c2=$((368 * width / 640 + 1))
  r1=$((225 * height / 480 + 1)) r2=$((302 * height / 480 + 1))
  press "$c1" "$r1"
  drag_to $(((c1 + c2) / 2)) $(((r1 + r2) / 2))
  drag_to "$c2" "$r2"
  release "$c2" "$r2"
  wait_for ' FIN' || fail "$size: the drag did not end the zoom"
  for _ in $(seq 200); do [ "$(x_labels)" != "$before" ] && break; sleep 0.1; done
  after=$(x_labels)
  [ "$after" != "$before" ] || fail "$size: the drag did not change the scale ($before)"
  first=$(echo "$after" | awk '{print $1}')
  /usr/bin/python3 -c "import sys; sys.exit(0 if 10 <= float(sys.argv[1]) <= 12.5 else 1)" "$first" ||
    fail "$size: after the drag from 12.5 the axis starts at $first: $after"
  mouse_labels=$after
  echo "ok: $size: a drag zooms into the rectangle ($after)"

  # The same rectangle with the keys, from a fresh graph: NORM. then Z.
  tm send-keys n
  for _ in $(seq 200); do [ "$(x_labels)" = "$before" ] && break; sleep 0.1; done
  [ "$(x_labels)" = "$before" ] || fail "$size: NORM. did not give the first scale back"
  wait_for ' FIN' || fail "$size: no menu after NORM."
  tm send-keys z
  wait_for '!' ' FIN' || fail "$size: Z did not start the zoom"
  # From (87, 116): 11 steps of 8 right and 27 of 4 down reach (175, 224);
  # 24 and 19 more (367, 300).
  for _ in $(seq 11); do tm send-keys Right; done
  for _ in $(seq 27); do tm send-keys Down; done
  tm send-keys Enter
  for _ in $(seq 24); do tm send-keys Right; done
  for _ in $(seq 19); do tm send-keys Down; done
  tm send-keys Enter
  wait_for ' FIN' || fail "$size: the keys did not end the zoom"
  for _ in $(seq 200); do [ "$(x_labels)" != "$before" ] && break; sleep 0.1; done
  [ "$(x_labels)" = "$mouse_labels" ] ||
    fail "$size: keys gave $(x_labels), the drag $mouse_labels"
  echo "ok: $size: the keys over the same rectangle give the same scale"
  # A question of the viewer: a right click answers N where the pointer is,
  # and the menu comes back.
  tm send-keys h
  wait_for 'KORVELAN\.BMP \? \[N\]' || fail "$size: H did not ask its question"
  read -r qr qc < <(where 'Voulez vous')
  mouse 2 "$qc" "$qr" M
  mouse 2 "$qc" "$qr" m
  wait_for '!' 'Voulez vous' || fail "$size: a right click did not answer the question"
  wait_for ' FIN' || fail "$size: no menu after the question"
  [ -e "$WORK/KORVELAN.BMP" ] && fail "$size: a right click (N) wrote the bitmap"
  echo "ok: $size: a right click answers the viewer's question N"
  tm send-keys Escape
  wait_for 'FICHIERS +APPROXIMATION' || fail "$size: Esc did not leave the viewer"
  tm send-keys M-F4
  wait_dead || fail "$size: Alt+F4 did not end the program"
done

# The text screen in the middle of 160x50: a click on FICHIERS opens it.
cp "$HERE/data/FONC-DE.F" "$WORK/FONC-DE.F"
start 160 50 tmux-256color
wait_for 'FICHIERS +APPROXIMATION' || fail "160x50: no menu bar"
read -r fr fc < <(where 'INSTALLATION')
click "$fc" "$fr"
wait_for 'Installer le lecteur' || fail "160x50: a click on INSTALLATION did not open it"
read -r ir _ < <(where 'Installer le lecteur')
[ "$ir" -gt "$fr" ] || fail "160x50: the INSTALLATION menu is not under the bar"
echo "ok: 160x50: a click on the centred menu bar opens the menu under it"
tm send-keys M-F4
wait_dead || fail "Alt+F4 did not end the program"

echo "graph viewer mouse: all checks passed"
