#!/bin/bash
# End-to-end check of the graph viewer in a terminal without pixel graphics
# (tmux): on a fitted state, RESULTATS shows the legend, the menu and the
# questions as text the user can read, at 80x25 and at 160x50.
# Usage: graph_viewer_text.sh path/to/korvelan [directory for the captures]
set -u

BIN=${1:?usage: graph_viewer_text.sh path/to/korvelan [capture directory]}
CAPTURES=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib/tmux_pane.bash"

# The SGR state in force where TEXT starts on the captured screen, as a list
# of parameters since the last reset (tmux writes attributes as it goes).
attributes_at() {
  screen_sgr | grep -aF -- "$1" | head -1 | awk -v text="$1" '{
    line = $0; at = index(line, text); before = substr(line, 1, at - 1)
    state = ""
    while (match(before, /\033\[[0-9;]*m/)) {
      p = substr(before, RSTART + 2, RLENGTH - 3)
      n = split(p, codes, ";")
      for (i = 1; i <= n; i++) {
        if (codes[i] == "" || codes[i] == "0") state = ""
        else if (codes[i] == "27") gsub(/(^|,)7(,|$)/, ",", state)
        else state = state "," codes[i]
      }
      before = substr(before, RSTART + RLENGTH)
    }
    print state ","
  }'
}
inverse_at() { attributes_at "$1" | grep -q ',7,'; }
# The menu loop in the middle of a WIDTH x HEIGHT terminal: the bar on the
# first row of the 80 x 25 cells, the status line on their last.
wait_menu_centred() {
  local top=$((($2 - 25) / 2)) left=$((($1 - 80) / 2))
  wait_for 'FICHIERS +APPROXIMATION' || fail "$1x$2: no menu bar"
  row $((top + 1)) | grep -q 'INSTALLATION' || fail "$1x$2: the menu bar is not on row $((top + 1))"
  row $((top + 25)) | grep -qE 'C: *P?F?C?D?$' ||
    fail "$1x$2: no status line with the drive on row $((top + 25))"
  if [ "$left" -gt 0 ]; then
    [ "$(row $((top + 1)) | cut -c1-$left | tr -d ' ')" = "" ] ||
      fail "$1x$2: something left of the text screen's column $((left + 1))"
  fi
  row $((top + 1)) | cut -c$((left + 1))- | grep -q '^ *FICHIERS' ||
    fail "$1x$2: the bar does not start at column $((left + 1))"
}

for size in 80x25 160x50; do
  width=${size%x*} height=${size#*x}
  cp "$HERE/data/FONC-DE.F" "$WORK/FONC-DE.F"
  start "$width" "$height" tmux-256color
  wait_menu_centred "$width" "$height"
  # APPROXIMATION, its fifth item: RESULTATS.
  tm send-keys Enter
  wait_for '╔' || fail "$size: Enter did not open a menu"
  tm send-keys Right
  wait_for 'RESULTATS' || fail "$size: APPROXIMATION did not open"
  tm send-keys Down Down Down Down Enter
  wait_for 'DISTANCE=' || fail "$size: no DISTANCE= on the graph"
  wait_for ' FIN' || fail "$size: no menu on the graph"
  for text in 'NORM.' 'ZOOM' 'ECH.' 'BMP.V' 'BMP.H' 'IMPR.' 'F\(x\)=A\*X\+B' 'A= +1\.995000' \
    'B= +1\.025000' 'AXE X' 'AXE Y'; do
    screen | grep -qE -- "$text" || fail "$size: \"$text\" is not on the graph as text"
  done
  inverse_at 'FIN' || fail "$size: the highlighted FIN is not in inverse video"
  echo "ok: $size: legend, coefficients and viewer menu as text, FIN highlighted"
  [ -n "$CAPTURES" ] && screen > "$CAPTURES/graph-viewer-tmux-$size.txt"

  tm send-keys h
  wait_for 'Voulez vous generer le Fichier KORVELAN\.BMP \? \[N\]' ||
    fail "$size: the bitmap question is not readable"
  screen | grep -q 'BITMAP HORIZONTAL' || fail "$size: no title on the question"
  echo "ok: $size: H asks its whole question"
  [ -n "$CAPTURES" ] && screen > "$CAPTURES/graph-viewer-question-tmux-$size.txt"
  tm send-keys n
  wait_for '!' 'Voulez vous' || fail "$size: N did not take the question away"
  wait_for ' FIN' || fail "$size: N did not bring the menu back"
  inverse_at 'FIN' || fail "$size: after N the highlight is not on FIN"

  tm send-keys Up
  for _ in $(seq 200); do inverse_at 'IMPR.' && break; sleep 0.1; done
  inverse_at 'IMPR.' || fail "$size: after Up, IMPR. is not in inverse video"
  inverse_at 'FIN' && fail "$size: after Up, FIN is still in inverse video"
  screen | grep -q ' FIN' || fail "$size: FIN went away"
  echo "ok: $size: N returns to the menu, Up moves the highlight to IMPR."

  tm send-keys Escape
  wait_for 'FICHIERS +APPROXIMATION' || fail "$size: Esc did not leave the viewer"
  tm send-keys M-F4
  wait_dead || fail "$size: Alt+F4 did not end the program"
done

echo "graph viewer text: all checks passed"
