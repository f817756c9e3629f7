#!/bin/bash
# The batch commands' output files on a disk that is full: every output
# (residuals, saved coefficients, each picture) ends in exit 9 with its line
# on standard error, an old file stays whole, a new one is not made, and no
# temporary file is left. Then plot with a read-only system temporary
# folder: it needs none.
# Needs root (to mount a small tmpfs, and a mount namespace for the second
# part); without them it says so and exits 77, which ctest counts as skipped.
# Usage: batch_disk_full.sh path/to/korvelan
set -u

BIN=${1:?usage: batch_disk_full.sh path/to/korvelan}
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
DATA=$(cd "$(dirname "$0")/../batch/data" && pwd)/reference.txt
SKIP_STATUS=77
skip() {
  echo "SKIP: $*; the full-disk checks of the batch outputs do not run"
  exit $SKIP_STATUS
}
fail() {
  echo "FAIL: $*"
  exit 1
}
[ "$(id -u)" = 0 ] || skip "not running as root"

WORK=$(mktemp -d)
DISK=$WORK/disque
mkdir "$DISK"
cleanup() {
  umount -l "$DISK" >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT
mount -t tmpfs -o size=1m tmpfs "$DISK" 2>/dev/null || skip "mounting a tmpfs is refused here"

FIT=(fit "$DATA" 'A*EXP(B*X)' --start A=1,B=0.1)
PLOT=(plot "$DATA" --formula 'A*EXP(B*X)' --start A=1,B=0.1 --fit -o)
# name | the command, the file's name last
run_output() {
  case $1 in
    *.txt) "$BIN" "${FIT[@]}" --residuals "$DISK/$1" ;;
    *.COE | *.GEN) "$BIN" "${FIT[@]}" --save "$DISK/$1" ;;
    *) "$BIN" "${PLOT[@]}" "$DISK/$1" ;;
  esac
}
OUTPUTS="residus.txt coef.COE appli.GEN g.png g.svg g.pdf g.bmp"

# Old files of an earlier run, larger than what fits once the disk is full.
for name in $OUTPUTS; do
  head -c 20000 /dev/zero | tr '\0' 'v' >"$DISK/old-$name"
  cp "$DISK/old-$name" "$WORK/old-$name"
done
dd if=/dev/zero of="$DISK/plein" bs=4k >/dev/null 2>&1
dd if=/dev/zero of="$DISK/plein" bs=1 oflag=append conv=notrunc >/dev/null 2>&1

for name in $OUTPUTS; do
  run_output "old-$name" >/dev/null 2>"$WORK/err"
  status=$?
  [ $status = 9 ] || fail "$name over an old file: exit $status, not 9"
  grep -q "Impossible d'écrire le fichier .*old-$name (disque plein)" "$WORK/err" ||
    fail "$name: no line on standard error: $(cat "$WORK/err")"
  cmp -s "$DISK/old-$name" "$WORK/old-$name" || fail "$name: the old file was changed"

  run_output "new-$name" >/dev/null 2>"$WORK/err"
  status=$?
  [ $status = 9 ] || fail "$name as a new file: exit $status, not 9"
  [ -e "$DISK/new-$name" ] && fail "$name: a new file was left"
  ls -A "$DISK" | grep -q '^\.korvelan-' && fail "$name: a temporary file was left"
done
echo "ok: disk full, every batch output exits 9, old files whole, nothing left"

# With room again, the same outputs replace the old files.
rm -f "$DISK/plein"
for name in $OUTPUTS; do
  run_output "old-$name" >/dev/null 2>"$WORK/err" || fail "$name with room: $(cat "$WORK/err")"
  cmp -s "$DISK/old-$name" "$WORK/old-$name" && fail "$name with room: the old file is still there"
done
echo "ok: with room, every batch output replaces its file"

# plot with the system's temporary folder read-only: it draws in memory.
command -v unshare >/dev/null || skip "no unshare for a private /tmp"
# /tmp is made read-only in place (a read-only bind of itself), so that a
# build or data under /tmp stay readable. The picture goes to a writable
# folder outside /tmp: beside the program, else the home or /dev/shm.
OUT_DIR=
for dir in "$(dirname "$BIN")" "${HOME:-}" /dev/shm; do
  case "$dir" in '' | /tmp | /tmp/*) continue ;; esac
  [ -d "$dir" ] && [ -w "$dir" ] && { OUT_DIR=$dir; break; }
done
[ -n "$OUT_DIR" ] || skip "no writable folder outside /tmp for the picture"
OUT=$OUT_DIR/.batch-disk-full-$$.png
trap 'rm -f "$OUT"; cleanup' EXIT
unshare -m sh -c 'mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp || exit 77
  TMPDIR=/tmp exec "$@"' sh "$BIN" "${PLOT[@]}" "$OUT" >/dev/null 2>"$WORK/err"
status=$?
[ $status = 77 ] && skip "no private read-only /tmp here"
[ $status = 0 ] || fail "plot with a read-only /tmp: exit $status: $(cat "$WORK/err")"
[ "$(head -c 4 "$OUT" | od -An -c | tr -d ' ')" = '211PNG' ] || fail "plot with a read-only /tmp: no PNG"
echo "ok: plot needs no temporary folder"
echo "batch outputs on a full disk: all checks passed"
