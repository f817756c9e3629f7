#!/usr/bin/env bash
# Builds the libFuzzer target of the formula compiler and evaluator (preset
# "fuzz": clang with ASan and UBSan) and runs it on the seed corpus.
#   tools/fuzz-smoke.sh [seconds]     default 60
# New inputs go to fuzz/corpus-run/formula (git ignores it), so the checked-in
# seeds stay as they are. Exits non-zero on a crash or a broken property.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
# The library is instrumented for coverage too, so that the fuzzer is guided
# by the compiler's and the evaluator's branches, not only by its own.
cmake --preset fuzz -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build --preset fuzz --target formula_fuzz

run_corpus=fuzz/corpus-run/formula
mkdir -p "$run_corpus" fuzz/corpus-run/artifacts
./build/fuzz/formula_fuzz "$run_corpus" fuzz/corpus/formula \
  -dict=fuzz/formula.dict -max_total_time="$seconds" -max_len=300 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=fuzz/corpus-run/artifacts/ -print_final_stats=1
