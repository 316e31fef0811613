#!/usr/bin/env python3
"""Runs the README's kxctl session as written: the block after the "kxctl examples"
marker, in a fresh folder, with the kxctl and kxsim of this build first on PATH.

Its kxsim line is started here (waiting for "listening on" rather than for time to
pass); every other line runs in one bash script that stops at the first failure. The
only change to the text: 127.0.0.1 becomes a loopback address of this run's own, so
that runs side by side do not meet. Every kxctl line of the README must lie in the block.

  readme_examples.py --readme README.md --kxctl PATH --kxsim PATH
"""

from __future__ import annotations

import argparse
import os
import random
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

MARKER = "<!-- kxctl examples"


def session_lines(readme: str) -> list[str]:
    at = readme.find(MARKER)
    if at < 0:
        raise SystemExit("the README has no kxctl examples block")
    block = re.search(r"```sh\n(.*?)```", readme[at:], re.S)
    if not block:
        raise SystemExit("no sh block after the kxctl examples marker")
    return [l for l in block.group(1).splitlines() if l.strip()]


def untested_kxctl_lines(readme: str, tested: list[str]) -> list[str]:
    found = []
    for block in re.findall(r"```(?:sh|bash)?\n(.*?)```", readme, re.S):
        for line in block.splitlines():
            if re.match(r"\s*(\./\S*/)?kxctl\s", line) and line not in tested:
                found.append(line)
    return found


def start_sim(line: str, env: dict) -> subprocess.Popen:
    words = shlex.split(line.split("#", 1)[0])
    if words[-1] == "&":
        words = words[:-1]
    sim = subprocess.Popen(words, env=env, stdout=subprocess.PIPE, text=True)
    ready = sim.stdout.readline()
    if not ready.startswith("listening on"):
        sim.kill()
        raise SystemExit(f"{line!r} did not start a simulator: {ready!r}")
    print(f"+ {line}\n{ready}", end="", flush=True)
    return sim


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--kxctl", required=True)
    parser.add_argument("--kxsim", required=True)
    args = parser.parse_args()

    readme = Path(args.readme).read_text(encoding="utf-8")
    lines = session_lines(readme)
    stray = untested_kxctl_lines(readme, lines)
    if stray:
        raise SystemExit("kxctl examples outside the tested block:\n" + "\n".join(stray))

    address = f"127.{random.randint(1, 254)}.{random.randint(1, 254)}.{random.randint(2, 254)}"
    lines = [l.replace("127.0.0.1", address) for l in lines]
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([str(Path(args.kxctl).resolve().parent), str(Path(args.kxsim).resolve().parent),
                                  env["PATH"]])

    sims = []
    try:
        for line in lines:
            if line.startswith("kxsim "):
                sims.append(start_sim(line, env))
        if not sims:
            raise SystemExit("the session starts no kxsim")
        script = "set -euo pipefail\nset -x\n" + "\n".join(l for l in lines if not l.startswith("kxsim ")) + "\n"
        with tempfile.TemporaryDirectory(prefix="kxctl-readme-") as folder:
            result = subprocess.run(["bash", "-c", script], cwd=folder, env=env)
        if result.returncode != 0:
            print(f"the README session stopped with exit code {result.returncode}", file=sys.stderr)
            return 1
    finally:
        for sim in sims:
            sim.terminate()
            sim.wait(timeout=10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
