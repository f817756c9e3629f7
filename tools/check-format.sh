#!/usr/bin/env bash
# Fails when a source file is not formatted by the checked-in .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
[ -z "$files" ] && exit 0
clang-format --dry-run --Werror $files
echo "clang-format : aucun ecart"
