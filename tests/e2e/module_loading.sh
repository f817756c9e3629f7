#!/bin/bash
# The heavy libraries (SDL2, cairo and libpng, chafa and glib, Ceres and its
# linear algebra) come with the modules beside the program, loaded only by a
# command that needs one:
#  1. a plain fit, an evaluation and the help open none of them (the dynamic
#     loader's own list of the files it opens, LD_DEBUG=files);
#  2. a copy of the program without its modules still fits (TinySolver) and
#     evaluates, and each command that needs a missing module says so in
#     French on standard error and ends on its failure's exit code;
#  3. with the modules beside the copy, those commands work again;
#  4. a module that is not a shared object is refused the same way.
# Usage: module_loading.sh path/to/korvelan
set -u

BIN=${1:?usage: module_loading.sh path/to/korvelan}
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
BUILD=$(dirname "$BIN")
DATA=$(cd "$(dirname "$0")/../batch/data" && pwd)/reference.txt
fail() {
  echo "FAIL: $*"
  exit 1
}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || fail "no temporary folder"

HEAVY='lib(SDL2|cairo|png16|chafa|glib-2|ceres|glog|cholmod|fontconfig|freetype)[.-]'
FIT=(fit "$DATA" 'A*EXP(B*X)' --start A=1,B=0.1)
BOUNDED_FIT=(fit "$DATA" 'A*EXP(B*X)' --start A=1,B=0.1 --bounds A=0:10)
EVAL=(eval 'A*EXP(B*X)' 1 2 A=1 B=0.1)
PLOT=(plot "$DATA" --formula 'A*EXP(B*X)' --start A=1,B=0.1 -o "$WORK/figure.png")

# 1. What a plain run opens.
for name in fit eval help; do
  case $name in
    fit) args=("${FIT[@]}") ;;
    eval) args=("${EVAL[@]}") ;;
    help) args=(--help) ;;
  esac
  opened=$(LD_DEBUG=files "$BIN" "${args[@]}" 2>&1 >/dev/null) || fail "$name failed"
  echo "$opened" | grep -q 'file=libc\.so' || fail "LD_DEBUG=files lists nothing for $name"
  heavy=$(echo "$opened" | grep -oE "file=$HEAVY" | sort -u | tr '\n' ' ')
  [ -z "$heavy" ] || fail "$name opens $heavy"
done

# 2. A copy of the program without its modules.
mkdir "$WORK/bare"
cp "$BIN" "$BUILD/KORVELAN.AID" "$WORK/bare/"
BARE=$WORK/bare/korvelan
# name | exit code | what standard error says | the command (a function of its own)
check() {
  local name=$1 want_code=$2 want_err=$3
  shift 3
  "$@" >"$WORK/out" 2>"$WORK/err"
  local code=$?
  [ "$code" = "$want_code" ] || fail "$name: exit $code, not $want_code: $(cat "$WORK/err")"
  if [ -n "$want_err" ]; then
    grep -qF -- "$want_err" "$WORK/err" || fail "$name: standard error lacks '$want_err': $(cat "$WORK/err")"
  else
    [ ! -s "$WORK/err" ] || fail "$name: standard error says $(cat "$WORK/err")"
  fi
}
check "bare fit" 0 "" "$BARE" "${FIT[@]}"
grep -q '^status converged$' "$WORK/out" || fail "bare fit did not converge: $(cat "$WORK/out")"
check "bare eval" 0 "" "$BARE" "${EVAL[@]}"
check "bare bounded fit" 1 "le module korvelan-ceres.so manque" "$BARE" "${BOUNDED_FIT[@]}"
check "bare plot" 9 "le module korvelan-picture.so manque" "$BARE" "${PLOT[@]}"
[ ! -e "$WORK/figure.png" ] || fail "bare plot wrote a picture"
check "bare screen SVG" 9 "le module korvelan-picture.so manque" \
  "$BARE" "${PLOT[@]:0:6}" --style screen -o "$WORK/screen.svg"
[ ! -e "$WORK/screen.svg" ] || fail "bare screen SVG wrote a picture"
if [ -e "$BUILD/korvelan-window.so" ]; then
  check "bare --window" 1 "le module korvelan-window.so manque" "$BARE" --window
fi

# 3. The modules beside the copy: found there, whatever the folder of the run.
cp "$BUILD"/korvelan-*.so "$WORK/bare/"
check "bounded fit" 0 "" "$BARE" "${BOUNDED_FIT[@]}"
grep -q '^status converged$' "$WORK/out" || fail "bounded fit did not converge: $(cat "$WORK/out")"
check "plot" 0 "" "$BARE" "${PLOT[@]}"
[ "$(head -c 4 "$WORK/figure.png" | tail -c 3)" = PNG ] || fail "plot wrote no PNG"

# 4. A module that does not load.
echo "pas une bibliothèque" >"$WORK/bare/korvelan-ceres.so"
check "broken module" 1 "le module $WORK/bare/korvelan-ceres.so ne se charge pas" \
  "$BARE" "${BOUNDED_FIT[@]}"
echo "ok: plain runs open no heavy library; missing or broken modules are said, in French"
