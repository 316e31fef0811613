#!/usr/bin/env bash
# Builds the library and kxctl (no tests) and runs kxctl's demo session against the
# bundled simulator on loopback; the files it writes go to ./kxctl-demo/ (or the folder
# given with --out). Needs only the compiler, CMake and kxctl's two libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_BUILD_TESTS=OFF >/dev/null
cmake --build build/demo -j "$(nproc)" --target kxctl kxdemo kxsim
echo "kxctl and kxsim are in build/demo/tools/kxctl/ and build/demo/sim/"
exec ./build/demo/tools/kxctl/kxctl demo "$@"
