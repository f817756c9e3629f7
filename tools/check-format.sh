#!/usr/bin/env bash
# Fails when a source file is not formatted by the checked-in .clang-format,
# with the pinned clang-format (tools/clang-format-command.sh). Where that
# version is not available, warns instead of failing.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(tools/clang-format-command.sh)
if [ -z "$formatter" ]; then
  echo "clang-format-14 absent : verification du format ignoree" >&2
  exit 0
fi
files=$(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
[ -z "$files" ] && exit 0
"$formatter" --dry-run --Werror $files
echo "clang-format : aucun ecart"
