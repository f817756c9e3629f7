#!/bin/bash
# End-to-end check of the terminal front-end: the real program runs under
# tmux in an 80x25 pane; keys are typed with send-keys, the screen is read
# with capture-pane. Every wait is bounded (10 s); the tmux server is always
# killed at the end. Usage: terminal_smoke.sh path/to/korvelan
set -u

BIN=${1:?usage: terminal_smoke.sh path/to/korvelan}
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed, the terminal smoke test does not run"
  exit 0
fi
case $BIN in /*) ;; *) BIN=$PWD/$BIN ;; esac
[ -x "$BIN" ] || { echo "FAIL: no program at $BIN"; exit 1; }

SOCKET=kv$$
WORK=$(mktemp -d)
# -u: the pane is UTF-8 whatever the locale of the caller.
tm() { tmux -u -L "$SOCKET" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT

screen() { tm capture-pane -p; }
row() { screen | sed -n "${1}p"; }
fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  screen 2>/dev/null
  exit 1
}
# Polls the screen until `grep -E PATTERN` matches (or, with "!", stops
# matching), for at most 10 s.
wait_for() {
  local negate=0
  if [ "$1" = "!" ]; then negate=1; shift; fi
  for _ in $(seq 100); do
    if screen | grep -qE -- "$1"; then
      [ $negate = 0 ] && return 0
    else
      [ $negate = 1 ] && return 0
    fi
    sleep 0.1
  done
  return 1
}
pane() { tm display -p "$1"; }
# The program runs under a shell that writes its exit status to a file (tmux
# itself does not always reap a pane's process in time to tell).
wait_dead() {
  for _ in $(seq 100); do
    [ -s "$WORK/status" ] && return 0
    sleep 0.1
  done
  return 1
}
exit_status() { cat "$WORK/status"; }
program_pid() { ps -o pid= --ppid "$(pane '#{pane_pid}')" | tr -d ' '; }
# Starts the program in a fresh pane of WIDTH x HEIGHT with terminal type TERM.
start() {
  local width=$1 height=$2 term=$3
  tm kill-server >/dev/null 2>&1
  rm -f "$WORK/status"
  tm -f /dev/null new-session -d -x "$width" -y "$height" -c "$WORK" \
    "env LANG=C.UTF-8 TERM=$term '$BIN'; echo \$? > '$WORK/status'" || fail "tmux could not start"
  tm set-option -g remain-on-exit on >/dev/null
}
# The bar and the status line of the menu loop.
wait_menu() {
  wait_for 'FICHIERS +APPROXIMATION' || fail "no menu bar on row 1"
  row 1 | grep -q 'INSTALLATION' || fail "menu bar incomplete"
  row 25 | grep -qE 'C: *P?F?C?D?$' || fail "no status line with the drive on row 25"
}

# 1. Menu bar, status line; a menu opened with a key and closed with Esc.
start 80 25 tmux-256color
wait_menu
echo "ok: menu bar and status line"
tm send-keys Enter
wait_for '╔' || fail "Enter did not open a menu"
tm send-keys Escape
wait_for '!' '╔' || fail "Esc did not close the menu"
echo "ok: menu opened with a key, closed with Esc"

# 2. A mouse click (SGR report) on the second title opens APPROXIMATION.
tm send-keys -l $'\e[<0;20;1M'
sleep 0.2
tm send-keys -l $'\e[<0;20;1m'
wait_for '╔' || fail "the click did not open a menu"
screen | grep -q 'FONCTION' || fail "the click did not open APPROXIMATION"
echo "--- capture: APPROXIMATION opened by a mouse click ---"
screen
tm send-keys Escape
wait_for '!' '╔' || fail "Esc did not close the clicked menu"
echo "ok: mouse click opens a menu"

# 3. Alt+F4 ends the program, the state is saved, the terminal restored.
rm -f "$WORK/FONC-DE.F"
tm send-keys M-F4
wait_dead || fail "Alt+F4 did not end the program"
[ "$(exit_status)" = 0 ] || fail "exit status $(exit_status)"
[ -f "$WORK/FONC-DE.F" ] || fail "FONC-DE.F was not written"
[ "$(stat -c %s "$WORK/FONC-DE.F")" = 1404 ] || fail "FONC-DE.F is not 1404 bytes"
[ "$(pane '#{alternate_on}#{mouse_any_flag}#{mouse_sgr_flag}')" = 000 ] ||
  fail "terminal modes not restored (alternate screen, mouse reporting)"
echo "ok: Alt+F4 ends, FONC-DE.F written, terminal restored"

# 4. SIGTERM: the state is saved first, then the program ends in order.
start 80 25 xterm-256color
wait_menu
rm -f "$WORK/FONC-DE.F"
PID=$(program_pid)
[ -n "$PID" ] || fail "no program process under the pane"
kill -TERM "$PID"
wait_dead || fail "SIGTERM did not end the program"
[ "$(exit_status)" = 0 ] || fail "SIGTERM: exit status $(exit_status)"
[ -f "$WORK/FONC-DE.F" ] || fail "SIGTERM: FONC-DE.F was not written"
[ "$(pane '#{alternate_on}#{mouse_any_flag}')" = 00 ] || fail "SIGTERM: terminal not restored"
echo "ok: SIGTERM saves the state and restores the terminal"

# 5. A terminal too small: a French notice, then the program once enlarged.
start 60 20 tmux-256color
wait_for '80 colonnes sur 25 lignes' || fail "no notice in a 60x20 terminal"
tm resize-window -x 80 -y 25
wait_menu
echo "ok: size notice, then the menu once the terminal is 80x25"
tm send-keys M-F4
wait_dead || fail "Alt+F4 did not end the program after the resize"

echo "terminal smoke: all checks passed"
