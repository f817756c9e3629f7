#!/bin/bash
# End-to-end check of the terminal front-end: the real program runs under
# tmux in an 80x25 pane; keys are typed with send-keys, the screen is read
# with capture-pane. Every wait is bounded (20 s); the tmux server is always
# killed at the end. Usage: terminal_smoke.sh path/to/korvelan
set -u

BIN=${1:?usage: terminal_smoke.sh path/to/korvelan}
. "$(dirname "$0")/lib/tmux_pane.bash"

# 1. Menu bar, status line; a menu opened with a key and closed with Esc.
start 80 25 tmux-256color
wait_menu
echo "ok: menu bar and status line"
tm send-keys Enter
wait_for '╔' || fail "Enter did not open a menu"
tm send-keys Escape
wait_for '!' '╔' || fail "Esc did not close the menu"
echo "ok: menu opened with a key, closed with Esc"
# The PC's mouse pointer stays away from a keyboard user's text.
screen | grep -q '▲' && fail "the mouse pointer shows though the mouse was never used"
echo "ok: no mouse pointer before the mouse is used"

# 2. A mouse click (SGR report) on the second title opens APPROXIMATION.
# The pointer shows once the press is read; the release follows it then.
tm send-keys -l $'\e[<0;20;1M'
wait_for '▲' || fail "the press on the title was not read"
tm send-keys -l $'\e[<0;20;1m'
wait_for '╔' || fail "the click did not open a menu"
screen | grep -q 'FONCTION' || fail "the click did not open APPROXIMATION"
echo "--- capture: APPROXIMATION opened by a mouse click ---"
screen
tm send-keys Escape
wait_for '!' '╔' || fail "Esc did not close the clicked menu"
wait_for '▲' || fail "no mouse pointer once the mouse was used"
echo "ok: mouse click opens a menu, the pointer shows from then on"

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
[ "$(exit_status)" = 143 ] || fail "SIGTERM: exit status $(exit_status)"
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

# 6. SIGINT and SIGHUP after a resize: the terminal as clean as after an
# ordinary end, also where there is no alternate screen to leave (vt100).
for term in tmux-256color vt100; do
  for how in int:130 hup:129; do
    status=${how#*:}
    how=${how%%:*}
    start 80 25 $term
    wait_menu
    tm resize-window -x 100 -y 30
    wait_for 'FICHIERS +APPROXIMATION' || fail "$term: no menu after the resize"
    PID=$(program_pid)
    [ -n "$PID" ] || fail "no program process under the pane"
    kill -"${how^^}" "$PID"
    wait_dead || fail "$term: $how did not end the program"
    [ "$(exit_status)" = "$status" ] || fail "$term: $how: exit status $(exit_status)"
    screen_is_clean || fail "$term: $how after a resize left the screen dirty"
    [ "$(pane '#{alternate_on}#{mouse_any_flag}')" = 00 ] ||
      fail "$term: $how: terminal modes not restored (alternate screen, mouse reporting)"
  done
done
echo "ok: SIGINT and SIGHUP after a resize leave a clean terminal, with and without alternate screen"

echo "terminal smoke: all checks passed"
