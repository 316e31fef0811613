#!/usr/bin/env bash
# The Windows build: kxlib.dll and the test suite cross-built with mingw-w64 and run
# under Wine, in a Wine prefix of its own inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)

echo "== windows build =="
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

build="$PWD/build/windows"
export WINEPREFIX="$build/.wine"
export WINEARCH=win64
# Quiet, but a DLL that fails to load is still named.
export WINEDEBUG=-all,err+module
# No Mono or Gecko: nothing here needs them, and their installers would be offered.
export WINEDLLOVERRIDES="mscoree,mshtml="

# One wineserver for the whole run: a fresh one per test program costs seconds each,
# as a lingering server keeps ctest's output pipe open.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i

echo "== windows tests =="
start=$(date +%s)
# Serially: under Wine only 127.0.0.1 answers from its own address, so the simulators
# share it (and the controller's port) one test at a time.
ctest --preset windows -j1
echo "windows tests took $(( $(date +%s) - start )) s"
