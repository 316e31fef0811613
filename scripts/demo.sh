#!/usr/bin/env bash
# Builds the library and runs the demo against the bundled simulator on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kxdemo
exec ./build/default/tools/kxdemo/kxdemo "$@"
