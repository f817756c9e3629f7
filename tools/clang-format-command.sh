#!/usr/bin/env bash
# Prints the clang-format the project formats with: Debian's clang-format-14,
# pinned so that a newer release cannot change the verdict. Prints nothing
# when it is not installed.
if command -v clang-format-14 >/dev/null 2>&1; then
  echo clang-format-14
fi
