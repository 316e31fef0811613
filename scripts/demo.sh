#!/usr/bin/env bash
# Builds the library and runs kxctl's demo session against the bundled simulator on
# loopback; the files it writes go to ./kxctl-demo/ (or the folder given with --out).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kxctl kxdemo
exec ./build/default/tools/kxctl/kxctl demo "$@"
