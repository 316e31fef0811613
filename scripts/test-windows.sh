#!/usr/bin/env bash
# The Windows builds: the 64-bit kxlib.dll and the whole test suite cross-built with
# mingw-w64 and run under Wine, in a Wine prefix of its own inside the build folder; the
# 32-bit kxlib.dll with the hosts that load it and the link, composer and job file suites,
# run under 32-bit Wine in the same prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=${KX_JOBS:-$(nproc)}

echo "== windows build =="
cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 -j "$jobs"
echo "== windows 32-bit build =="
cmake --preset windows-x86 >/dev/null
x86_programs=(kxlib kx_dll_host kx_loader_host kx_msvc_host kx_record_layout kx_link_tests kx_composer_tests
  kx_jobfile_tests kx_windows_tests)
cmake --build --preset windows-x86 -j "$jobs" --target "${x86_programs[@]}"
# A native simulator serves the serial line that Wine's COM port is mapped onto.
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target kxsim

build="$PWD/build/windows-x64"
export WINEPREFIX="$build/.wine"
export WINEARCH=win64
# Quiet, but a DLL that fails to load is still named.
export WINEDEBUG=-all,err+module
# No Mono or Gecko: nothing here needs them, and their installers would be offered.
export WINEDLLOVERRIDES="mscoree,mshtml="

kxsim_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$kxsim_pid" ]; then kill "$kxsim_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# One wineserver for the whole run: a fresh one per test program costs seconds each,
# as a lingering server keeps ctest's output pipe open. A server left in this prefix by
# an earlier run would refuse the start.
if [ -d "$WINEPREFIX" ]; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi
# The server starts in the prefix folder; wineboot then fills it.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i

# COM40 is the simulator's pseudo-terminal (Wine's port table); the table is read when
# the wineserver starts, so it is restarted. COM1 is a real port on some machines.
com_port=40
serial_out="$build/kxsim-serial.txt"
build/default/sim/kxsim --serial --no-udp --no-stream >"$serial_out" &
kxsim_pid=$!
for _ in $(seq 100); do
  grep -q '^serial on ' "$serial_out" && break
  sleep 0.1
done
pty=$(sed -n 's/^serial on //p' "$serial_out")
if [ -z "$pty" ]; then
  echo "the serial simulator did not start" >&2
  exit 1
fi
wine reg add 'HKLM\Software\Wine\Ports' /v "COM$com_port" /t REG_SZ /d "$pty" /f >/dev/null
wineserver -k
wineserver -w
wineserver -p
# The system's own processes started here, not by the first test (whose output pipe
# they would hold open).
wineboot -r
export KX_TEST_COM_PORT=$com_port

echo "== windows tests =="
start=$(date +%s)
# Serially: under Wine only 127.0.0.1 answers from its own address, so the simulators
# share it (and the controller's port) one test at a time. Now and then (twice in some
# thousands of runs) a Wine process ends at once without a word: such a test is run once
# more, and one that fails twice fails.
ctest --preset windows-x64 -j1 --repeat until-pass:2
echo "windows tests took $(( $(date +%s) - start )) s"

echo "== windows 32-bit tests =="
start=$(date +%s)
# The programs built above: the hosts (by the MinGW and the MSVC import library, and by
# name with the stdcall convention measured), the export table, the COM port paths, and
# three suites.
ctest --preset windows-x86 -j1 --repeat until-pass:2 -L '^(windows|packaging|link|composer|jobfile)$'
echo "windows 32-bit tests took $(( $(date +%s) - start )) s"
