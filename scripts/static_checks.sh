#!/usr/bin/env bash
# clang-tidy (.clang-tidy at the top) and cppcheck (scripts/cppcheck.supp) over the library
# and the simulator, src/ and sim/, as compiled by the default preset. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
jobs=${KX_JOBS:-$(nproc)}  # KX_JOBS caps the parallel runs on a shared machine

# Configuring writes compile_commands.json and the generated headers; nothing is built.
cmake --preset default >/dev/null

work=$build/static-checks
rm -rf "$work"
mkdir -p "$work"

python3 - "$build/compile_commands.json" "$PWD" >"$work/files.txt" <<'PY'
import json, sys
root = sys.argv[2] + "/"
files = {e["file"] for e in json.load(open(sys.argv[1]))}
for f in sorted(files):
    if f.startswith(root + "src/") or f.startswith(root + "sim/"):
        print(f)
PY
[ -s "$work/files.txt" ] || { echo "static checks: no sources of src/ or sim/ in the compile commands" >&2; exit 1; }

# The build shows each layer's headers through links in build/default/kx_include; the
# checkers see them at their own paths instead, so that header findings are named (and
# suppressed, and filtered) by src/ and sim/.
python3 - "$build/compile_commands.json" "$work/compile_commands.json" <<'PY'
import json, os, re, sys
entries = json.load(open(sys.argv[1]))
def real_top(match):
    root = match.group(1)
    # Links to folders are listed, not entered.
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            link = os.path.join(folder, name)
            if os.path.islink(link):
                rel = os.path.relpath(link, root)
                return "-I" + os.readlink(link)[: -len(rel) - 1]
    return match.group(0)
for e in entries:
    key = "command" if "command" in e else None
    if key:
        e[key] = re.sub(r"-I(\S*/kx_include/[^/\s]+)", real_top, e[key])
    else:
        e["arguments"] = [re.sub(r"^-I(\S*/kx_include/[^/\s]+)$", real_top, a) for a in e["arguments"]]
json.dump(entries, open(sys.argv[2], "w"))
PY

status=0

echo "== clang-tidy: $(wc -l <"$work/files.txt") files =="
start=$(date +%s)
if ! xargs -P "$jobs" -n 2 clang-tidy -p "$work" --quiet <"$work/files.txt" >"$work/clang-tidy.log" 2>"$work/clang-tidy.err"; then
  status=1
  grep -E ': (warning|error):' "$work/clang-tidy.log" | sort -u || true
  grep -vE '^[0-9]+ warnings? generated\.$' "$work/clang-tidy.err" || true
  echo "clang-tidy: findings above (full output: $work/clang-tidy.log)"
fi
echo "== clang-tidy: $(( $(date +%s) - start )) s =="

echo "== cppcheck =="
start=$(date +%s)
if ! cppcheck --project="$work/compile_commands.json" --file-filter='src/*' --file-filter='sim/*' \
    -j "$jobs" --std=c++20 --library=posix --enable=warning,style,performance,portability \
    --suppressions-list=scripts/cppcheck.supp --error-exitcode=1 --quiet \
    --template='{file}:{line}: {severity} [{id}] {message}' 2>"$work/cppcheck.log"; then
  status=1
  cat "$work/cppcheck.log"
  echo "cppcheck: findings above"
  if grep -q '\[syntaxError\]' "$work/cppcheck.log"; then
    echo "cppcheck: a syntax error means it checked nothing in that file; an immediately called"
    echo "constexpr lambda it cannot parse can become a named constexpr function"
  fi
fi
echo "== cppcheck: $(( $(date +%s) - start )) s =="

exit "$status"
