# Helpers of the end-to-end tests: the real program in a tmux pane of its own
# server; keys typed with send-keys, the screen read with capture-pane. Every
# wait polls the pane a bounded number of times (no sleep decides a result).
# The caller sets BIN (the program), and SKIP_STATUS when a skip is to exit
# with something else than 0, then sources this file; the tmux server and the
# work directory go away when the script ends.

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed, $(basename "$0") does not run"
  exit "${SKIP_STATUS:-0}"
fi
case $BIN in /*) ;; *) BIN=$PWD/$BIN ;; esac
[ -x "$BIN" ] || { echo "FAIL: no program at $BIN"; exit 1; }

SOCKET=kv$$
WORK=$(mktemp -d)
# -u: the pane is UTF-8 whatever the locale of the caller.
tm() { tmux -u -L "$SOCKET" "$@"; }
# Ends the tmux server and waits (bounded) for a program still running in it,
# which saves its state as it goes: its folder is removed only after that.
end_server() {
  local pid
  pid=$(program_pid 2>/dev/null)
  tm kill-server >/dev/null 2>&1
  [ -n "$pid" ] || return 0
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}
cleanup() {
  end_server
  rm -rf "$WORK"
}
trap cleanup EXIT

screen() { tm capture-pane -p; }
# The screen with its colours and attributes as escape sequences.
screen_sgr() { tm capture-pane -p -e; }
row() { screen | sed -n "${1}p"; }
fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  screen 2>/dev/null
  if [ -s "$WORK/err" ]; then
    echo "--- standard error ---"
    cat "$WORK/err"
  fi
  exit 1
}
# Polls the screen until `grep -E PATTERN` matches (or, with "!", stops
# matching): at most 200 looks, 0.1 s apart.
wait_for() {
  local negate=0
  if [ "$1" = "!" ]; then negate=1; shift; fi
  for _ in $(seq 200); do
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
  for _ in $(seq 200); do
    [ -s "$WORK/status" ] && return 0
    sleep 0.1
  done
  return 1
}
exit_status() { cat "$WORK/status"; }
program_pid() { ps -o pid= --ppid "$(pane '#{pane_pid}')" | tr -d ' '; }
# Starts the program in a fresh pane of WIDTH x HEIGHT with terminal type TERM,
# in folder DIR (the work directory unless given). With STDERR_TO_FILE=1 its
# standard error goes to $WORK/err rather than to the pane.
start() {
  local width=$1 height=$2 term=$3 dir=${4:-$WORK} errors=
  tm kill-server >/dev/null 2>&1
  # A server of its own for each start: kill-server returns before the old
  # server is gone, and a new session asked of it then fails ("server
  # exited unexpectedly").
  STARTS=$((${STARTS:-0} + 1))
  SOCKET=kv$$-$STARTS
  rm -f "$WORK/status" "$WORK/err"
  [ "${STDERR_TO_FILE:-0}" = 1 ] && errors="2>'$WORK/err'"
  tm -f /dev/null new-session -d -x "$width" -y "$height" -c "$dir" \
    "env LANG=C.UTF-8 TERM=$term '$BIN' $errors; echo \$? > '$WORK/status'" ||
    fail "tmux could not start"
  tm set-option -g remain-on-exit on >/dev/null
}
# The bar and the status line of the menu loop.
wait_menu() {
  wait_for 'FICHIERS +APPROXIMATION' || fail "no menu bar on row 1"
  row 1 | grep -q 'INSTALLATION' || fail "menu bar incomplete"
  row 25 | grep -qE 'C: *P?F?C?D?$' || fail "no status line with the drive on row 25"
}
# Nothing of the program is left on the pane once it ended (tmux's own note
# on the dead pane aside).
screen_is_clean() {
  [ -z "$(screen | grep -v -e '^ *$' -e '^Pane is dead')" ]
}
