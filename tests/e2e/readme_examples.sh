#!/bin/bash
# Every command of the README's batch examples runs as written, in a copy of
# examples/ (the README says `cd examples` first), with exit code 0; where the
# README shows what a command prints, the same keys come in the same order.
# Usage: readme_examples.sh path/to/korvelan
set -u

BIN=${1:?usage: readme_examples.sh path/to/korvelan}
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
  echo "FAIL: $*"
  exit 1
}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The program under test answers to the name the README uses.
mkdir "$WORK/bin" "$WORK/examples"
ln -s "$BIN" "$WORK/bin/korvelan"
cp -r "$ROOT/examples/." "$WORK/examples/"
export PATH="$WORK/bin:$PATH"

# The indented lines of the README's batch section: "$ command" lines, each
# followed by what it prints.
section=$(awk '/^## Mode batch/ { on = 1; next } /^## / { on = 0 } on' "$ROOT/README.md" |
  grep '^    ' | sed 's/^    //')
[ -n "$section" ] || fail "no indented example in the README's batch section"
commands=0
expected=
run_expected() {
  # The first word of each line the README shows against what was printed.
  [ -z "$1" ] && return 0
  want=$(printf '%s\n' "$1" | awk '{ print $1 }')
  got=$(printf '%s\n' "$2" | awk '{ print $1 }')
  [ "$want" = "$got" ] || fail "\"$3\" prints other lines than the README shows:
$2"
}
cd "$WORK"
last_command=
last_output=
while IFS= read -r line; do
  case $line in
    '$ '*)
      run_expected "$expected" "$last_output" "$last_command"
      expected=
      last_command=${line#\$ }
      case $last_command in
        # A change of folder holds for the commands that follow.
        'cd '*) eval "$last_command" 2>"$WORK/err" ;;
        *) last_output=$(eval "$last_command" 2>"$WORK/err") ;;
      esac
      status=$?
      [ $status = 0 ] || fail "\"$last_command\" exits $status: $(cat "$WORK/err")"
      commands=$((commands + 1))
      ;;
    *) expected=${expected:+$expected$'\n'}$line ;;
  esac
done <<<"$section"
run_expected "$expected" "$last_output" "$last_command"
[ $commands -ge 4 ] || fail "only $commands example commands found"
echo "ok: the README's $commands example commands run as written"
