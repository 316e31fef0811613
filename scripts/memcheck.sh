#!/usr/bin/env bash
# Runs the unit tests under valgrind memcheck (leaks included), each test case in its own
# process as ctest runs them, several at once. Builds the default preset first (a build
# that is up to date costs nothing).
#
# Only tests without real-time exchanges run here: valgrind slows a program 20-50 times,
# and the link's deadlines (one second for a reply, 100 ms windows on the serial line)
# would fail tests that talk to the simulator, a pseudo-terminal controller or the FTDI
# fake. Those suites are listed below per program and left to the native and sanitizer
# runs; programs not listed at all (the concurrency test, the fault soak) talk to the
# simulator throughout and are not run. A new suite that talks to the simulator belongs in
# its program's list.
#
# --realtime runs the listed real-time suites as well (and kx_documents_tests): a wider
# look for memory errors, where a test may fail on a deadline that valgrind made it miss.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
jobs=${KX_JOBS:-$(nproc)}  # KX_JOBS caps the parallel runs on a shared machine
with_realtime=false
[ "${1:-}" = --realtime ] && with_realtime=true

declare -A realtime=(
  [kx_composer_tests]="Link/DirectSink"
  [kx_documents_tests]="*"
  [kx_control_tests]="SimSession Models/CardTypeTest Transports/BoardIoTest Transports/ManualControlTest
                      Transports/SimFaults Transports/StatusTest SerialLinkTest"
  [kx_jobfile_tests]=""
  [kx_link_tests]="Transports/LinkEndToEnd LinkOpen"
  # The machine model's own suites run here; the moving simulator's run in time.
  [kx_machine_tests]="MovingSim ControlProtocolTest"
  [kx_params_tests]="ControllerSettings RecordDownload RecordUpload Steps/TransferFailure TransferStops"
  [kx_platform_tests]=""
  [kx_records_tests]="Counters Live Log Models/Records SerialRecords"
  [kx_serial_tests]="FtdiLinkTest SerialLinkTest SerialProcessLink"
  [kx_status_tests]=""
  [kx_update_tests]="Links/TransferTest TransferUdpTest CheckUpdateListsBoardLinkTest"
  # The simulator here answers frames handed to it in-process, with no link and no deadline.
  [kx_wire_tests]=""
)
# Every suite of kx_documents_tests opens the link to the simulator (or the serial line).

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" >/dev/null

work=$build/memcheck
rm -rf "$work"
mkdir -p "$work/logs"

# One line per test case: program and full test name.
list=$work/cases.txt
: >"$list"
for program in $(printf '%s\n' "${!realtime[@]}" | sort); do
  exe=$build/tests/$program
  [ -x "$exe" ] || { echo "memcheck: $exe is missing" >&2; exit 1; }
  filter="*"
  excluded=${realtime[$program]}
  if [ -n "$excluded" ] && ! $with_realtime; then
    read -r -a suites <<<"$excluded"  # split without expanding "*" into file names
    filter="-$(printf '%s.*:' "${suites[@]}")"
    filter=${filter%:}
  fi
  "$exe" --gtest_list_tests --gtest_filter="$filter" | awk -v exe="$exe" '
    /^[^ ]/ { suite = $1; next }   # "Suite." or "Prefix/Suite." (a comment may follow)
    /^  /   { print exe, suite $1 }'
done >>"$list"
[ -s "$list" ] || { echo "memcheck: no test cases found" >&2; exit 1; }
skipped=()
for exe in "$build"/tests/kx_*_tests; do
  [ -n "${realtime[${exe##*/}]+listed}" ] || skipped+=("${exe##*/}")
done
[ ${#skipped[@]} -eq 0 ] || echo "memcheck: not run (real-time throughout): ${skipped[*]}"

cat >"$work/run_one.sh" <<'EOF'
#!/usr/bin/env bash
# $1 log folder, $2 program, $3 test name. A failing test or a memcheck error fails it.
log=$1/$(echo "$3" | tr '/' '_').log
if timeout 600 valgrind -q --error-exitcode=1 --leak-check=full --suppressions=scripts/valgrind.supp \
    "$2" --gtest_filter="$3" >"$log" 2>&1; then
  rm -f "$log"
else
  echo "FAILED ${2##*/} $3 (log: $log)"
  exit 1
fi
EOF

echo "== memcheck: $(wc -l <"$list") test cases from $(cut -d" " -f1 "$list" | sort -u | wc -l) programs =="
start=$(date +%s)
status=0
xargs -P "$jobs" -L 1 bash "$work/run_one.sh" "$work/logs" <"$list" || status=1
failed=$(find "$work/logs" -name '*.log' | wc -l)
echo "== memcheck: $(wc -l <"$list") test cases, $failed failed, $(( $(date +%s) - start )) s =="
if [ "$status" -ne 0 ]; then
  for log in "$work"/logs/*.log; do
    echo "---- $log"
    head -60 "$log"
  done
  exit 1
fi
