#!/usr/bin/env bash
# Builds the optimised benchmark program and runs it. Every figure is a ratio against a
# baseline measured in the same run (see the README's "Performance").
#
# The program runs on two processor cores of its own choosing (KX_BENCH_CPUS, "2,3" unless
# set; empty to run unpinned): the round trips bounce between the host thread and its peer,
# and a scheduler that moves them across many cores from one second to the next makes the
# library and its baseline meet different machines.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target kx_bench
cpus="${KX_BENCH_CPUS-2,3}"
if [ "$(nproc)" -lt 4 ]; then cpus="${KX_BENCH_CPUS-}"; fi
if [ -n "$cpus" ] && command -v taskset >/dev/null; then
  exec taskset -c "$cpus" ./build/bench/bench/kx_bench "$@"
fi
exec ./build/bench/bench/kx_bench "$@"
