#!/usr/bin/env python3
"""Builds kxlib from source inside a host project (tests/packaging/subproject), taken in
with add_subdirectory or with FetchContent from the source tree (no network), and runs
the host's first_job against kxsim.

  subproject_test.py subdirectory|fetchcontent --work DIR --kxsim PATH --version X.Y.Z
"""

from __future__ import annotations

import argparse
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(ROOT / "bindings" / "python" / "tests"))
from consumer_test import check_example_output, must, run  # noqa: E402
from simproc import SimProcess  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("how", choices=["subdirectory", "fetchcontent"])
    parser.add_argument("--work", required=True)
    parser.add_argument("--kxsim", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cc", default="cc")
    parser.add_argument("--cxx", default="c++")
    parser.add_argument("--jobs", default="2")
    args = parser.parse_args()

    build = Path(args.work) / args.how
    shutil.rmtree(build, ignore_errors=True)
    # Debug: the quickest build of the library, and a build type the presets do not use.
    must([args.cmake, "-S", HERE / "subproject", "-B", build, f"-DKXLIB_SOURCE={ROOT}", f"-DKXLIB_HOW={args.how}",
          f"-DCMAKE_C_COMPILER={args.cc}", f"-DCMAKE_CXX_COMPILER={args.cxx}", "-DCMAKE_BUILD_TYPE=Debug",
          "-DFETCHCONTENT_FULLY_DISCONNECTED=ON"])
    must([args.cmake, "--build", build, "--target", "first_job", "-j", args.jobs])
    with SimProcess(args.kxsim) as sim:
        check_example_output(run([build / "first_job", sim.address, "0"], timeout=60), args.version)
    return 0


if __name__ == "__main__":
    sys.exit(main())
