#!/usr/bin/env bash
# The whole test suite: a native build and an AddressSanitizer + UndefinedBehaviorSanitizer
# build, each built from scratch and run by ctest in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)

run_preset() {
  local preset=$1
  echo "== $preset build =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests =="
  ctest --preset "$preset" -j "$jobs"
}

run_preset default
# The fault soak's figures, from the log of the run just made.
grep -ah "^soak .* exchanges" build/default/Testing/Temporary/LastTest.log || true
# A plain Release build of the library (g++ at -O3, as a consumer would build it) with
# warnings as errors: -O3's flow analysis reports what the presets' builds do not.
echo "== plain release build =="
cmake -S . -B build/plain-release -DCMAKE_BUILD_TYPE=Release -DKX_WERROR=ON \
  -DKX_BUILD_TESTS=OFF -DKX_BUILD_TOOLS=OFF >/dev/null
cmake --build build/plain-release -j "$jobs" --target kxlib
# The API reference from the header: any Doxygen warning (an undocumented function) fails.
echo "== docs =="
cmake --build --preset default --target docs
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_preset sanitize

# Hosts that poll status on one thread while another streams a job, under ThreadSanitizer.
echo "== tsan build =="
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target kx_concurrency_tests
echo "== tsan tests =="
TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -j "$jobs" -L concurrency

# The release build with fortified library calls and stack protection.
run_preset hardened

# Every fuzz target for a short time, all at once; scripts/fuzz.sh SECONDS runs longer.
echo "== fuzz =="
bash scripts/fuzz.sh "${KX_FUZZ_SECONDS:-15}"

# The unit tests without real-time exchanges under valgrind memcheck, then clang-tidy and
# cppcheck over src/ and sim/.
bash scripts/memcheck.sh
bash scripts/static_checks.sh

# kxlib.dll built with mingw-w64 and the whole suite run under Wine.
bash scripts/test-windows.sh
