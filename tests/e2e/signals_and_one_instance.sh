#!/bin/bash
# The real program in a tmux pane: Ctrl+C is a key, not a way out; signals
# sent from outside (alone or several at once) save the state and end with
# 128 + the first signal handled; a second program in the same folder is
# refused while the first runs, the batch mode is not. Every wait is bounded.
# Usage: signals_and_one_instance.sh path/to/korvelan
set -u

BIN=${1:?usage: signals_and_one_instance.sh path/to/korvelan}
. "$(dirname "$0")/lib/tmux_pane.bash"
PY=/usr/bin/python3

# "COUNT X1 Y1 X2 Y2" of the points in the state file $WORK/FONC-DE.F.
saved_points() {
  "$PY" - "$WORK/FONC-DE.F" <<'PYEOF'
import struct, sys
record = open(sys.argv[1], "rb").read()
def real6(b):
    if b[0] == 0:
        return 0.0
    mantissa = int.from_bytes(b[1:6], "little")
    sign = -1 if mantissa & (1 << 39) else 1
    return sign * (1 + (mantissa & ((1 << 39) - 1)) / 2**39) * 2.0 ** (b[0] - 129)
count = struct.unpack_from("<h", record, 12)[0]
values = []
for i in (1, 2):
    values += [real6(record[18 + 6 * (i - 1):][:6]), real6(record[618 + 6 * (i - 1):][:6])]
print(count, " ".join("%g" % v for v in values))
PYEOF
}

# Starts the program in $WORK without a state file and waits for its menu.
start_fresh() {
  rm -f "$WORK/FONC-DE.F" "$WORK/EQUADIF.DEF"
  start 80 25 tmux-256color
  wait_menu
}

# 1. Ctrl+C at the menu bar opens the menu like any other key; the program
# goes on.
start_fresh
tm send-keys C-c
wait_for '╔' || fail "Ctrl+C did not open the menu"
tm send-keys Escape
wait_for '!' '╔' || fail "Esc did not close the menu opened by Ctrl+C"
[ -s "$WORK/status" ] && fail "Ctrl+C ended the program"
echo "ok: Ctrl+C is a key at the menu bar, the program goes on"

# 2. In the point editor Ctrl+C is ignored: the point being typed is kept.
# Then TERM, HUP and INT at once: one orderly end, the edit saved.
tm send-keys Enter
wait_for '╔' || fail "Enter did not open the menu"
tm send-keys Enter
wait_for 'MODIFICATION DE LA TABLE DE POINTS' || fail "the point editor did not open"
tm send-keys 1 Enter 2 Enter 3
tm send-keys C-c
tm send-keys Enter 4 Enter
wait_for 'Il y a 2 point' || fail "Ctrl+C in the point editor lost the point being typed"
[ -s "$WORK/status" ] && fail "Ctrl+C ended the program in the point editor"
echo "ok: Ctrl+C is ignored in the point editor"
PID=$(program_pid)
[ -n "$PID" ] || fail "no program process under the pane"
kill -TERM "$PID"
kill -HUP "$PID"
kill -INT "$PID"
wait_dead || fail "TERM, HUP and INT at once did not end the program"
case $(exit_status) in
  129 | 130 | 143) ;;
  *) fail "TERM, HUP and INT at once: exit status $(exit_status), not 128 + one of them" ;;
esac
[ -f "$WORK/FONC-DE.F" ] || fail "TERM, HUP and INT at once: no state saved"
[ "$(saved_points)" = "2 1 2 3 4" ] ||
  fail "TERM, HUP and INT at once: the state holds '$(saved_points)', not the two points typed"
[ "$(pane '#{alternate_on}#{mouse_any_flag}')" = 00 ] || fail "terminal not restored"
echo "ok: TERM, HUP and INT at once save the edit and end with status $(exit_status)"

# 3. Each shutdown signal alone: the state saved, 128 + its number.
for case in TERM:143 HUP:129 INT:130; do
  sig=${case%%:*}
  expected=${case#*:}
  start_fresh
  PID=$(program_pid)
  [ -n "$PID" ] || fail "no program process under the pane"
  kill -"$sig" "$PID"
  wait_dead || fail "SIG$sig did not end the program"
  [ "$(exit_status)" = "$expected" ] || fail "SIG$sig: exit status $(exit_status), not $expected"
  [ -f "$WORK/FONC-DE.F" ] || fail "SIG$sig: no state saved"
done
echo "ok: TERM, HUP and INT each save the state and end with 143, 129 and 130"

# 4. A second program in the same folder: refused in French, status 1, the
# first one untouched; the batch mode runs beside it.
start_fresh
FIRST=$(program_pid)
(cd "$WORK" && "$BIN" </dev/null >"$WORK/second.out" 2>"$WORK/second.err")
second=$?
[ "$second" = 1 ] || fail "a second program in the folder: status $second, not 1"
grep -q "un autre KORVELAN travaille déjà dans le dossier" "$WORK/second.err" ||
  fail "a second program in the folder did not say why: $(cat "$WORK/second.err")"
[ -s "$WORK/status" ] && fail "the second program ended the first"
kill -0 "$FIRST" || fail "the first program is gone"
row 1 | grep -q 'FICHIERS' || fail "the first program's screen is gone"
echo "ok: a second program in the folder is refused in French with status 1"
answer=$(cd "$WORK" && "$BIN" eval 'A*X+B' 3 A=2 B=1 2>&1)
[ "$answer" = "3 7" ] || fail "the batch mode beside the program answered '$answer'"
echo "ok: the batch mode runs beside the program in the same folder"

# 5. The lock goes with the process, however it ends: after a kill -KILL a
# new program starts in the folder.
kill -KILL "$FIRST"
wait_dead || fail "kill -KILL did not end the program"
start 80 25 tmux-256color
wait_menu
echo "ok: after the first program was killed, a new one starts in the folder"
tm send-keys M-F4
wait_dead || fail "Alt+F4 did not end the program"
[ "$(exit_status)" = 0 ] || fail "Alt+F4: exit status $(exit_status)"

echo "signals and one instance: all checks passed"
