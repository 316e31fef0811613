#!/usr/bin/env bash
# Installs the Debian packages a task needs (as root), or prints the apt-get line and
# stops (as anyone else):
#   scripts/deps.sh demo   the compiler, CMake and kxctl's libraries: enough for demo.sh
#   scripts/deps.sh test   everything scripts/test.sh uses (the default)
#   scripts/deps.sh all    the same as test
set -euo pipefail

set_name=${1:-test}

# The library, kxctl and its demo.
demo_packages=(cmake g++ make libcli11-dev nlohmann-json3-dev)

# Everything the tests and checks use, the demo's set included.
packages=("${demo_packages[@]}")
packages+=(pkg-config libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pytest libftdi1-dev valgrind clang-tidy cppcheck)
# pip's offline install of the Python binding, tested in a virtual environment.
packages+=(python3-setuptools python3-wheel python3-venv)
# The fuzz targets: clang with its sanitizer and libFuzzer runtimes.
packages+=(clang libclang-rt-14-dev)
# kxctl serve: Debian's cpp-httplib; its browser test drives Debian's chromium.
packages+=(libcpp-httplib-dev chromium)
# The Windows DLL and its tests: mingw-w64 (posix threads) and Wine to run them.
packages+=(g++-mingw-w64-x86-64-posix wine wine64)
# The 32-bit DLL and its tests: mingw-w64 for i686, 32-bit Wine (an i386 package, see
# below), llvm-dlltool for the MSVC-style import library, and lld-link to build a host
# against it as MSVC would.
packages+=(g++-mingw-w64-i686-posix wine32:i386 llvm lld)
# The .NET binding's tests: Mono's C# compiler (mcs) and runtime.
packages+=(mono-devel)
# The API reference: Doxygen over the public header.
packages+=(doxygen)

case "$set_name" in
  demo) wanted=("${demo_packages[@]}") ;;
  test | all) wanted=("${packages[@]}") ;;
  *) echo "usage: scripts/deps.sh [demo|test|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The browser test's driver, playwright-core, pinned by tests/browser/package-lock.json;
# Node.js and npm from Debian where the machine has none.
command -v npm >/dev/null 2>&1 || missing+=(npm)
install_browser_driver() (
  cd "$(dirname "$0")/../tests/browser"
  local pinned installed
  pinned=$(node -p 'require("./package-lock.json").packages["node_modules/playwright-core"].version')
  installed=$(node -p 'try { require("./node_modules/playwright-core/package.json").version } catch { "" }')
  [ "$pinned" = "$installed" ] || npm ci --no-audit --no-fund --loglevel=error
)
if [ ${#missing[@]} -eq 0 ]; then
  install_browser_driver
  exit 0
fi

# wine32 comes from the i386 architecture, which is added once (a no-op when it is there).
add_i386=""
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  add_i386="dpkg --add-architecture i386"
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ -n "$add_i386" ]; then $add_i386; fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  install_browser_driver
else
  echo "These packages are missing. Install them with:"
  if [ -n "$add_i386" ]; then echo "  sudo $add_i386"; fi
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi
