#!/bin/bash
# `make install PREFIX=...` gives a working korvelan: on the PATH through
# PREFIX/bin, its batch commands run, and its help file lies beside the
# program, the first place the program looks for it. Installs from the build the tested program comes
# from (build/PRESET), into a temporary prefix removed afterwards.
# Usage: make_install.sh path/to/build/PRESET/korvelan
set -u

BIN=${1:?usage: make_install.sh path/to/build/PRESET/korvelan}
BUILD=$(cd "$(dirname "$BIN")" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PRESET=$(basename "$BUILD")
fail() {
  echo "FAIL: $*"
  exit 1
}
[ "$BUILD" = "$ROOT/build/$PRESET" ] || {
  echo "SKIP: $BIN is not built in $ROOT/build/PRESET"
  exit 77
}
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT

# The program is already built: make only installs (the dependencies and the
# configuration are checked by the targets it depends on).
make -C "$ROOT" --no-print-directory install PRESET="$PRESET" PREFIX="$PREFIX/x" \
  >"$PREFIX/log" 2>&1 || fail "make install: $(tail -5 "$PREFIX/log")"
[ -L "$PREFIX/x/bin/korvelan" ] || fail "no PREFIX/bin/korvelan link"
[ -f "$PREFIX/x/lib/korvelan/KORVELAN.AID" ] || fail "no help file beside the program"
cmp -s "$PREFIX/x/lib/korvelan/KORVELAN.AID" "$ROOT/data/KORVELAN.AID" ||
  fail "the installed help file is not data/KORVELAN.AID"

export PATH="$PREFIX/x/bin:/usr/bin:/bin"
[ "$(command -v korvelan)" = "$PREFIX/x/bin/korvelan" ] || fail "korvelan is not on the PATH"
korvelan --version | grep -q '^KORVELAN ' || fail "korvelan --version"
cd "$ROOT/examples" || fail "no examples folder"
out=$(korvelan fit points.txt 'A*EXP(B*X)' --start A=1,B=0.1) || fail "the installed fit failed"
echo "$out" | grep -q '^status converged$' || fail "the installed fit did not converge: $out"
# The modules beside the program and beside the Python module, each loaded
# from there: a bounded fit runs in korvelan-ceres.so.
for module in korvelan-ceres.so korvelan-picture.so; do
  [ -f "$PREFIX/x/lib/korvelan/$module" ] || fail "no $module beside the program"
done
out=$(korvelan fit points.txt 'A*EXP(B*X)' --start A=1,B=0.1 --bounds A=0:100 2>&1) ||
  fail "the installed bounded fit failed: $out"
echo "$out" | grep -q '^status converged$' || fail "the installed bounded fit did not converge: $out"
korvelan plot points.txt --formula 'A*EXP(B*X)' --start A=1,B=0.1 -o "$PREFIX/figure.png" ||
  fail "the installed plot failed"
python_dir=$(ls -d "$PREFIX"/x/lib/python3*/dist-packages 2>/dev/null)
if [ -n "$python_dir" ]; then
  [ -f "$python_dir/korvelan/korvelan-ceres.so" ] || fail "no korvelan-ceres.so beside the Python module"
  out=$(cd / && PYTHONPATH="$python_dir" /usr/bin/python3 -c '
import korvelan
r = korvelan.Model("A*EXP(B*X)").fit([0, 1, 2, 3], [1, 2.7, 7.4, 20.1], start={"A": 1, "B": 0.5},
                                     bounds={"A": (0, 100)})
print(r.status)' 2>&1) || fail "the installed Python module failed: $out"
  echo "$out" | grep -q converged || fail "the installed Python bounded fit: $out"
fi
echo "ok: make install PREFIX=... gives korvelan on the PATH, its help file and modules beside it"
