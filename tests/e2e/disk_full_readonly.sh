#!/bin/bash
# End-to-end check of saving on disks that refuse, with the real program in
# a tmux pane: its current directory (drive C:) is a small tmpfs, first
# filled up, then mounted read-only. The state files are kept whole, the
# screen says why before the program ends, a signal gives the reason on
# standard error once the terminal is back, and the exit status is not 0.
# A temporary file left by a crash is removed at start-up.
# Needs root (to mount) and tmux; without them it says so and exits 77,
# which ctest counts as skipped. Every wait is bounded (20 s).
# Usage: disk_full_readonly.sh path/to/korvelan
set -u

BIN=${1:?usage: disk_full_readonly.sh path/to/korvelan}
SKIP_STATUS=77
STDERR_TO_FILE=1
. "$(dirname "$0")/lib/tmux_pane.bash"
skip() {
  echo "SKIP: $*; the disk-full and read-only checks do not run"
  exit $SKIP_STATUS
}
[ "$(id -u)" = 0 ] || skip "not running as root"

DISK=$WORK/disque
mkdir "$DISK"
cleanup() {
  end_server
  umount -l "$DISK" >/dev/null 2>&1
  rm -rf "$WORK"
}
mount -t tmpfs -o size=256k tmpfs "$DISK" 2>/dev/null || skip "mounting a tmpfs is refused here"

# The program in a fresh 80x25 pane, in the mounted folder; its status and
# standard error go to files outside it.
start_on_disk() {
  start 80 25 xterm-256color "$DISK"
  wait_for 'FICHIERS +APPROXIMATION' || fail "no menu bar"
}
# The files of an earlier run, to be kept whole.
old_files() {
  head -c 1404 /dev/zero | tr '\0' 'f' >"$DISK/FONC-DE.F"
  head -c 770 /dev/zero | tr '\0' 'e' >"$DISK/EQUADIF.DEF"
  printf '\r\n\r\n\r\n\r\n' >"$DISK/confprin.def"
  cp "$DISK/FONC-DE.F" "$WORK/state.old"
  cp "$DISK/EQUADIF.DEF" "$WORK/equations.old"
}
expect_old_files() {
  cmp -s "$DISK/FONC-DE.F" "$WORK/state.old" || fail "$1: FONC-DE.F was changed"
  cmp -s "$DISK/EQUADIF.DEF" "$WORK/equations.old" || fail "$1: EQUADIF.DEF was changed"
  ls -A "$DISK" | grep -q '^\.korvelan-' && fail "$1: a temporary file was left"
  return 0
}
STATE_MESSAGE="Erreur d'ecriture : etat du travail non sauvegarde"

# 1. A temporary file left by a crashed run goes at start-up; a normal end.
old_files
: >"$DISK/.korvelan-9999999-1.tmp"
start_on_disk
[ -e "$DISK/.korvelan-9999999-1.tmp" ] && fail "the leftover of a crash is still there"
tm send-keys M-F4
wait_dead || fail "Alt+F4 did not end the program"
[ "$(cat "$WORK/status")" = 0 ] || fail "a normal end gives status $(cat "$WORK/status")"
echo "ok: leftover removed at start-up, a normal end gives 0"

# 2. Disk full, Alt+F4: the message, a key, status 1, the old files whole.
old_files
dd if=/dev/zero of="$DISK/plein" bs=4k >/dev/null 2>&1
dd if=/dev/zero of="$DISK/plein" bs=1 oflag=append conv=notrunc >/dev/null 2>&1
start_on_disk
tm send-keys M-F4
wait_for "$STATE_MESSAGE" || fail "disk full: no message at the end"
screen | grep -q 'Taper une touche' || fail "disk full: no 'Taper une touche'"
[ -s "$WORK/status" ] && fail "disk full: the program ended before the key"
tm send-keys Enter
wait_dead || fail "disk full: the key did not end the program"
[ "$(cat "$WORK/status")" = 1 ] || fail "disk full: status $(cat "$WORK/status"), not 1"
expect_old_files "disk full"
echo "ok: disk full, the state kept, the message shown, status 1"

# 3. Read-only, SIGTERM: the reason on standard error, status 1.
rm -f "$DISK/plein"
old_files
mount -o remount,ro "$DISK" || fail "the tmpfs cannot be made read-only"
start_on_disk
PID=$(program_pid)
[ -n "$PID" ] || fail "no program process under the pane"
kill -TERM "$PID"
wait_dead || fail "read-only: SIGTERM did not end the program"
[ "$(cat "$WORK/status")" = 1 ] || fail "read-only: SIGTERM gives status $(cat "$WORK/status")"
grep -q "n'a pas pu être sauvegardé" "$WORK/err" || fail "read-only: nothing on standard error"
[ "$(pane '#{alternate_on}#{mouse_any_flag}')" = 00 ] ||
  fail "read-only: the terminal was not restored"
expect_old_files "read-only, SIGTERM"
echo "ok: read-only and SIGTERM, the reason on standard error, status 1"

# 4. Read-only, Alt+F4: the message on the screen, status 1.
start_on_disk
tm send-keys M-F4
wait_for "$STATE_MESSAGE" || fail "read-only: no message at the end"
tm send-keys Enter
wait_dead || fail "read-only: the key did not end the program"
[ "$(cat "$WORK/status")" = 1 ] || fail "read-only: status $(cat "$WORK/status"), not 1"
expect_old_files "read-only, Alt+F4"
echo "ok: read-only and Alt+F4, the message shown, status 1"

echo "disk full and read-only: all checks passed"
