#!/usr/bin/env bash
# Builds the optimised benchmark program and runs it. Each figure has its baseline in
# the same run: compare ns_per_round_trip of BM_RegisterRead* with BM_BareUdpPingPong.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target kx_bench
exec ./build/bench/bench/kx_bench "$@"
