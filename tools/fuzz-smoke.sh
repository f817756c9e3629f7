#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (preset "fuzz": clang with ASan and
# UBSan) and runs each on its seed corpus for a short time.
#   tools/fuzz-smoke.sh [seconds] [target...]   default 60 seconds, all targets
#   tools/fuzz-smoke.sh --seeds                 rewrites the generated seeds
# Each target runs for the given seconds, FUZZ_PARALLEL (default 3) at a
# time, so 60 seconds take about three minutes for the seven targets. New
# inputs go to fuzz/corpus-run/<target> (git ignores it), so the checked-in
# seeds stay as they are; a finding is saved in fuzz/corpus-run/artifacts/.
# Exits non-zero when a target crashes or breaks a property.
set -euo pipefail
cd "$(dirname "$0")/.."

targets_all=(formula_fuzz state_record_fuzz point_file_fuzz records_fuzz text_files_fuzz
  key_decoder_fuzz number_syntax_fuzz wide_formula_fuzz)

cmake --preset fuzz >/dev/null

if [[ "${1:-}" == "--seeds" ]]; then
  cmake --build --preset fuzz --target fuzz_make_seeds
  ./build/fuzz/fuzz_make_seeds fuzz/corpus data/KORVELAN.AID
  exit 0
fi

seconds="${1:-60}"
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${targets_all[@]}")
cmake --build --preset fuzz --target "${targets[@]}"

# The longest input worth trying, per target (the help text is about 22 KB).
max_len() {
  case "$1" in
    text_files_fuzz) echo 24576 ;;
    state_record_fuzz) echo 2400 ;;
    records_fuzz) echo 1400 ;;
    point_file_fuzz) echo 4096 ;;
    formula_fuzz) echo 300 ;;
    wide_formula_fuzz) echo 5000 ;;
    *) echo 128 ;;
  esac
}

mkdir -p fuzz/corpus-run/artifacts fuzz/corpus-run/logs
run_one() {
  local target="$1" name="${1%_fuzz}"
  local dict=() corpus="fuzz/corpus-run/$name"
  mkdir -p "$corpus"
  [[ -f "fuzz/$name.dict" ]] && dict=(-dict="fuzz/$name.dict")
  ./build/fuzz/"$target" "$corpus" "fuzz/corpus/$name" "${dict[@]}" \
    -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz/corpus-run/artifacts/$name-" -print_final_stats=1 \
    >"fuzz/corpus-run/logs/$name.log" 2>&1
}

parallel="${FUZZ_PARALLEL:-3}"
declare -A pids=()
failed=0
wait_one() {
  local target
  for target in "${!pids[@]}"; do
    if ! kill -0 "${pids[$target]}" 2>/dev/null; then
      if wait "${pids[$target]}"; then
        echo "$target: $(grep -E '^stat::number_of_executed_units' "fuzz/corpus-run/logs/${target%_fuzz}.log" | awk '{print $2}') runs, clean"
      else
        echo "$target: FAILED, see fuzz/corpus-run/logs/${target%_fuzz}.log" >&2
        tail -n 40 "fuzz/corpus-run/logs/${target%_fuzz}.log" >&2
        failed=1
      fi
      unset "pids[$target]"
      return
    fi
  done
  sleep 1
}
for target in "${targets[@]}"; do
  while [[ ${#pids[@]} -ge $parallel ]]; do wait_one; done
  run_one "$target" &
  pids[$target]=$!
done
while [[ ${#pids[@]} -gt 0 ]]; do wait_one; done
exit "$failed"
