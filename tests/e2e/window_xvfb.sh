#!/bin/bash
# End-to-end check of the window front-end on a virtual X display (Xvfb) of
# 1280x1024 (on a machine without a sound card): the window opens at twice 640x480, nothing
# from the sound library reaches standard error, and the graph viewer on the
# fitted state draws; the pointer chooses ZOOM and a drag takes the zoom's
# rectangle, as the keys do. Every wait polls a bounded number of times.
# Usage: window_xvfb.sh path/to/korvelan [directory for a screenshot]
set -u

BIN=${1:?usage: window_xvfb.sh path/to/korvelan [screenshot directory]}
SHOTS=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xwininfo xdotool import; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed, the window test does not run"
    exit 0
  fi
done
case $BIN in /*) ;; *) BIN=$PWD/$BIN ;; esac
[ -x "$BIN" ] || { echo "FAIL: no program at $BIN"; exit 1; }

# In a sanitizer build: the libraries behind SDL on X11 (D-Bus) keep some
# memory to the end of the process; leaks of our own code are the unit
# tests' business.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

WORK=$(mktemp -d)
XPID= KPID=
cleanup() {
  [ -n "$KPID" ] && kill "$KPID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- standard error ---"
  cat "$WORK/stderr" 2>/dev/null
  exit 1
}
# Polls COMMAND until it succeeds: at most 200 tries, 0.1 s apart.
poll() {
  for _ in $(seq 200); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# A display number of our own: Xvfb picks a free one and writes it out.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/display" 2>"$WORK/xvfb.log" &
XPID=$!
poll test -s "$WORK/display" || fail "Xvfb did not start"
DISPLAY_NUMBER=$(head -1 "$WORK/display")
export DISPLAY=:$DISPLAY_NUMBER

cp "$HERE/data/FONC-DE.F" "$WORK/"
(cd "$WORK" && exec "$BIN" --window 2>"$WORK/stderr") &
KPID=$!
window_id() { xdotool search --name '^KORVELAN$' | head -1; }
has_window() { [ -n "$(window_id)" ]; }
poll has_window || fail "no KORVELAN window"
WID=$(window_id)
size=$(xwininfo -id "$WID" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = 1280x960 ] || fail "the window is $size, not 1280x960 (twice 640x480)"
echo "ok: the window opens at 1280x960 on a 1280x1024 display"

# A digest of what the window shows, without the cell the menus park the
# blinking text cursor in (column 1 of row 25): only the program changes it.
look() {
  import -window "$WID" miff:- | convert miff:- -fill black -draw 'rectangle 0,912 31,959' rgb:- |
    md5sum
}
# Types KEY, then waits until the window answers it: the key has then been
# read, and the next one cannot join it (two keys waiting at once are read as
# one code that no menu knows).
key() {
  local before
  before=$(look)
  xdotool key "$1"
  changed() { [ "$(look)" != "$before" ]; }
  poll changed || fail "the window did not answer the key $1"
}
# The menu loop, after the title page: the grey bar across the top.
menu_bar() {
  [ "$(import -window "$WID" -crop 8x8+1264+4 -format '%[fx:mean>0.4]' info:)" = 1 ]
}
poll menu_bar || fail "no menu bar in the window"
xdotool windowfocus --sync "$WID" || fail "the window cannot take the keyboard"
# RESULTATS: the fifth item of APPROXIMATION.
for k in Return Right Down Down Down Down Return; do key $k; done
# The graph is drawn when its menu (right, half-way down) holds light pixels;
# the viewer then reads keys. The screenshot is one that shows it.
SHOT=$WORK/graph.png
[ -n "$SHOTS" ] && SHOT=$SHOTS/window-graph-1280x960.png
shot() {
  import -window "$WID" "$SHOT" &&
    [ "$(convert "$SHOT" -crop 80x110+1188+424 -format '%[fx:maxima]' info:)" != 0 ]
}
poll shot || fail "no graph in the window"
echo "ok: the graph viewer draws the fitted state"
[ -n "$SHOTS" ] && echo "ok: screenshot $SHOT"

# The pointer in the viewer, at twice 640 x 480 (screen pixel p is window
# pixel 2p). The menu's items are at x 595, ZOOM's line from y 219.
menu_shown() {
  [ "$(import -window "$WID" -crop 80x110+1188+424 -format '%[fx:maxima]' info:)" != 0 ]
}
menu_gone() { ! menu_shown; }
# The menu waits for a choice once " FIN " is highlighted (its line lit):
# the picture is then complete.
menu_waiting() {
  [ "$(import -window "$WID" -crop 76x14+1191+519 -format '%[fx:mean>0.4]' info:)" = 1 ]
}
poll menu_waiting || fail "the viewer's menu does not highlight FIN"
graph_look=$(look)
xdotool mousemove --window "$WID" 1230 446 click 1
poll menu_gone || fail "a click on ZOOM did not start the zoom"
kill -0 "$KPID" || fail "a click on ZOOM ended the program"
echo "ok: a click on ZOOM starts the zoom"
# A drag from (175, 224) to (367, 300), where the keys below take the
# corners: the window shows each screen pixel on 2 x 2 of its own.
# Each step waits until the window shows it: the crosshair there, the band
# started, the band stretched.
pointer() {
  local before
  before=$(look)
  xdotool "$@"
  moved() { [ "$(look)" != "$before" ]; }
  poll moved || fail "the window did not answer xdotool $*"
}
pointer mousemove --window "$WID" 350 448
pointer mousedown 1
pointer mousemove --window "$WID" 500 520
pointer mousemove --window "$WID" 734 600
xdotool mouseup 1
poll menu_waiting || fail "the drag did not end the zoom"
zoomed() { [ "$(look)" != "$graph_look" ]; }
poll zoomed || fail "the drag did not change the graph"
dragged_look=$(look)
echo "ok: a drag zooms the graph"
# The keys over the same rectangle, from a fresh graph: the same scale, the
# same picture.
key n
poll menu_waiting || fail "no menu after NORM."
same_as_first() { [ "$(look)" = "$graph_look" ]; }
poll same_as_first || fail "NORM. did not give the first graph back"
xdotool key z
poll menu_gone || fail "Z did not start the zoom"
# From (87, 116): 11 steps of 8 and 27 of 4 reach (175, 224); 24 and 19 more
# (367, 300). Each key is answered by a moved crosshair before the next.
for _ in $(seq 11); do key Right; done
for _ in $(seq 27); do key Down; done
key Return
for _ in $(seq 24); do key Right; done
for _ in $(seq 19); do key Down; done
xdotool key Return
poll menu_waiting || fail "the keys did not end the zoom"
like_drag() { [ "$(look)" = "$dragged_look" ]; }
poll like_drag || fail "the keys over the same rectangle gave another graph than the drag"
echo "ok: the keys over the same rectangle give the graph the drag gave"
key Escape
kill -TERM "$KPID"
ended() { ! kill -0 "$KPID"; }
poll ended || fail "SIGTERM did not end the program"
wait "$KPID"
status=$?
KPID=
[ "$status" = 143 ] || fail "exit status $status (128 + SIGTERM expected)"
grep -q 'ALSA' "$WORK/stderr" && fail "the sound library wrote on standard error"
[ -s "$WORK/stderr" ] && fail "unexpected messages on standard error"
echo "ok: no sound card, nothing on standard error, a clean end"
echo "window under Xvfb: all checks passed"
