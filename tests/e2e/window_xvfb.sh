#!/bin/bash
# End-to-end check of the window front-end on a virtual X display (Xvfb) of
# 1280x1024 (on a machine without a sound card): the window opens at twice 640x480, nothing
# from the sound library reaches standard error, and the graph viewer on the
# fitted state draws. Every wait polls a bounded number of times.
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
key Escape
kill -TERM "$KPID"
ended() { ! kill -0 "$KPID"; }
poll ended || fail "SIGTERM did not end the program"
wait "$KPID"
status=$?
KPID=
[ "$status" = 0 ] || fail "exit status $status"
grep -q 'ALSA' "$WORK/stderr" && fail "the sound library wrote on standard error"
[ -s "$WORK/stderr" ] && fail "unexpected messages on standard error"
echo "ok: no sound card, nothing on standard error, a clean end"
echo "window under Xvfb: all checks passed"
