#!/usr/bin/env bash
# Builds the library, its tools and tests in every common build type with g++ and with
# clang, warnings as errors, and runs the native suite in each:
#   scripts/check_build_types.sh [JOBS] [BUILD_TYPE...]
# The builds go to build/types/<compiler>-<type>/. Slow (eight full builds): run it before a
# release or after a change to the build, not in scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${1:-$(nproc)}
shift || true
types=("$@")
[ ${#types[@]} -gt 0 ] || types=(Debug Release RelWithDebInfo MinSizeRel)

failed=()
for compiler in gcc clang; do
  if [ "$compiler" = gcc ]; then cc=gcc cxx=g++; else cc=clang cxx=clang++; fi
  for type in "${types[@]}"; do
    dir=build/types/$compiler-$type
    mkdir -p build/types
    echo "== $compiler $type =="
    log=$dir.log
    if cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DCMAKE_C_COMPILER="$cc" \
         -DCMAKE_CXX_COMPILER="$cxx" -DKX_WERROR=ON >"$log" 2>&1 &&
       cmake --build "$dir" -j "$jobs" >>"$log" 2>&1 &&
       ctest --test-dir "$dir" -j "$jobs" --output-on-failure >>"$log" 2>&1; then
      grep -a "tests passed" "$log" || true
    else
      echo "failed: see $log"
      failed+=("$compiler-$type")
    fi
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "every build type built and passed"
