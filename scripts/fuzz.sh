#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs every one of them for
# SECONDS (default 30) at the same time, each from its committed seeds, its regression
# inputs and the seed maker's output. Prints the executions per target; fails when a
# target stops on a finding (the input is kept under build/fuzz/findings/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build=build/fuzz
jobs=$(nproc)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null

work=$build/fuzz-work
rm -rf "$work"
mkdir -p "$work/made"
"$build/fuzz/kx_fuzz_seeds" "$work/made" >/dev/null

targets=()
for program in "$build"/fuzz/kx_fuzz_*; do
  name=${program##*/kx_fuzz_}
  [ "$name" = seeds ] && continue
  targets+=("$name")
done

# Seeds folders that exist for a target (the committed corpus, regressions, made ones).
seed_dirs() {
  for d in fuzz/corpus/$1 fuzz/regressions/$1 "$work/made/$1"; do
    [ -d "$d" ] && echo "$d"
  done
}

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t" "$build/findings/$t"
  # shellcheck disable=SC2046
  "$build/fuzz/kx_fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$build/findings/$t/" "$work/corpus/$t" $(seed_dirs "$t") >"$work/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FINDING; failed=1; fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
  printf 'fuzz %-10s %8s execs in %ss  %s\n' "$t" "${execs:-?}" "$seconds" "$result"
  if [ "$result" != ok ]; then
    grep -E "ERROR|fuzz check failed|SUMMARY|Test unit written" "$work/$t.log" | head -5 | sed 's/^/    /'
  fi
done
exit $failed
