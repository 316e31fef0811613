#!/usr/bin/env python3
"""Takes the installed library in the way a host developer would, from a staging prefix.

  stage      cmake --install into STAGE/install, then move the tree to STAGE/moved, so
             every later step proves the installed files hold no absolute paths
  cmake      build examples/c through find_package(kxlib) and run it against kxsim;
             check the package's version file accepts 0.1 and refuses 1.0
  pkgconfig  build examples/c with the flags pkg-config gives and run it against kxsim
  python     run examples/python with the installed package against kxsim
  pip        pip install the Python package offline into a virtual environment, from a
             copy of the source tree and from the installed copy, and run it from there
  programs   run the installed programs (found beside their library after the move)
"""

from __future__ import annotations

import argparse
import os
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bindings" / "python" / "tests"))
from simproc import SimProcess  # noqa: E402


def run(command, **kwargs) -> subprocess.CompletedProcess:
    print("+", " ".join(shlex.quote(str(c)) for c in command), flush=True)
    result = subprocess.run([str(c) for c in command], text=True, capture_output=True, **kwargs)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    return result


def must(command, **kwargs) -> subprocess.CompletedProcess:
    result = run(command, **kwargs)
    if result.returncode != 0:
        raise SystemExit(f"failed with exit code {result.returncode}")
    return result


def moved(args) -> Path:
    prefix = Path(args.stage) / "moved"
    if not (prefix / "include" / "kxlib.h").exists():
        raise SystemExit(f"no staged install at {prefix}")
    return prefix


def libdir(prefix: Path) -> Path:
    return next(prefix.glob("**/pkgconfig/kxlib.pc")).parent.parent


def kxsim(prefix: Path) -> str:
    program = prefix / "bin" / ("kxsim.exe" if os.name == "nt" else "kxsim")
    if not program.exists():
        raise SystemExit("kxsim was not installed")
    return str(program)


def check_example_output(result: subprocess.CompletedProcess, version: str) -> None:
    expected = [f"kxlib {version}", "moving 0, X at 0.000 mm", "job sent"]
    lines = [l.split(",")[0] if l.startswith("kxlib ") else l for l in result.stdout.splitlines()]
    if result.returncode != 0 or lines != expected:
        raise SystemExit(f"the example printed {result.stdout!r} (exit {result.returncode}), "
                         f"expected {expected!r}")


def stage(args) -> None:
    root = Path(args.stage)
    shutil.rmtree(root, ignore_errors=True)
    install = root / "install"
    must([args.cmake, "--install", args.build_dir, "--prefix", install, "--config", args.config])
    target = root / "moved"
    install.rename(target)
    # Any absolute path into the build or the first prefix would break the moved tree.
    for path in target.rglob("*"):
        if path.is_file() and path.suffix in (".cmake", ".pc", ".py", ".h"):
            text = path.read_text(errors="replace")
            for needle in (str(install), str(Path(args.build_dir).resolve())):
                if needle in text:
                    raise SystemExit(f"{path} names {needle}")
    print(f"installed and moved to {target}")


def cmake_consumer(args) -> None:
    prefix = moved(args)
    work = Path(args.stage) / "consumer-cmake"
    shutil.rmtree(work, ignore_errors=True)
    flags = [f"-DCMAKE_C_COMPILER={args.cc}", f"-DCMAKE_C_FLAGS={args.cflags}",
             f"-DCMAKE_EXE_LINKER_FLAGS={args.ldflags}", f"-DCMAKE_PREFIX_PATH={prefix}",
             "-DCMAKE_BUILD_TYPE=Release"]
    must([args.cmake, "-S", ROOT / "examples" / "c", "-B", work / "build", *flags])
    must([args.cmake, "--build", work / "build"])
    names = ["first_job", "first_job.exe", "Release/first_job.exe"]
    program = next((work / "build" / n for n in names if (work / "build" / n).is_file()), None)
    if program is None:
        raise SystemExit("the CMake build made no first_job program")
    with SimProcess(kxsim(prefix)) as sim:
        check_example_output(run([program, sim.address, "0"], timeout=60), args.version)

    probe = ROOT / "tests" / "packaging" / "version_probe"
    for wanted, accepted in (("0.1", True), (args.version, True), ("1.0", False)):
        result = run([args.cmake, "-S", probe, "-B", work / f"probe-{wanted}", f"-DWANTED={wanted}",
                      f"-DEXPECTED={args.version}", f"-DCMAKE_PREFIX_PATH={prefix}"])
        if (result.returncode == 0) != accepted:
            raise SystemExit(f"find_package(kxlib {wanted}) {'failed' if accepted else 'was accepted'}")


def pkgconfig_consumer(args) -> None:
    prefix = moved(args)
    work = Path(args.stage) / "consumer-pkgconfig"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    env = dict(os.environ, PKG_CONFIG_PATH=str(libdir(prefix) / "pkgconfig"))
    env.pop("PKG_CONFIG_LIBDIR", None)
    version = must(["pkg-config", "--modversion", "kxlib"], env=env).stdout.strip()
    if version != args.version:
        raise SystemExit(f"pkg-config gives version {version}, not {args.version}")
    flags = shlex.split(must(["pkg-config", "--cflags", "--libs", "kxlib"], env=env).stdout)
    # As the README says: the library's folder as the program's run path.
    where = must(["pkg-config", "--variable=libdir", "kxlib"], env=env).stdout.strip()
    flags.append(f"-Wl,-rpath,{where}")
    program = work / "first_job"
    # Warnings as errors: the header must be clean C for a C host.
    must([args.cc, *shlex.split(args.cflags), "-std=c11", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
          ROOT / "examples" / "c" / "first_job.c", "-o", program, *flags, *shlex.split(args.ldflags)])
    run_env = dict(os.environ)
    run_env.pop("LD_LIBRARY_PATH", None)
    with SimProcess(kxsim(prefix)) as sim:
        check_example_output(run([program, sim.address, "0"], env=run_env, timeout=60), args.version)


def python_consumer(args) -> None:
    prefix = moved(args)
    package = next(prefix.glob("**/kxlib/__init__.py")).parent
    env = dict(os.environ, PYTHONPATH=str(package.parent), PYTHONDONTWRITEBYTECODE="1")
    env.pop("KXLIB_LIBRARY", None)
    where = must([sys.executable, "-c", "import kxlib; print(kxlib.raw.library._name)"], env=env).stdout.strip()
    installed = must([sys.executable, "-c", "import kxlib; print(kxlib.__version__)"], env=env).stdout.strip()
    if installed != args.version:
        raise SystemExit(f"the installed package says version {installed}, not {args.version}")
    if not Path(where).resolve().is_relative_to(prefix.resolve()):
        raise SystemExit(f"the installed package loaded {where}, not the library beside it")
    with SimProcess(kxsim(prefix)) as sim:
        check_example_output(run([sys.executable, ROOT / "examples" / "python" / "first_job.py", sim.address, "0"],
                                 env=env, timeout=60), args.version)


def pip_consumer(args) -> None:
    prefix = moved(args)
    work = Path(args.stage) / "consumer-pip"
    shutil.rmtree(work, ignore_errors=True)
    # The source tree's part that pip reads, copied so that its build output stays out of
    # the repository.
    source = work / "source"
    shutil.copytree(ROOT / "bindings" / "python", source / "bindings" / "python",
                    ignore=shutil.ignore_patterns("tests", "build", "*.egg-info", "__pycache__"))
    for part in ("scripts/gen_python_raw.py", "scripts/kxheader.py", "include/kxlib.h", "CMakeLists.txt"):
        (source / part).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(ROOT / part, source / part)
    venv = work / "venv"
    must([args.pip_python or sys.executable, "-m", "venv", "--system-site-packages", venv])
    python = venv / ("Scripts" if os.name == "nt" else "bin") / "python"
    env = {k: v for k, v in os.environ.items() if k not in ("KXLIB_LIBRARY", "KXLIB_PATH", "PYTHONPATH")}
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    pip = [python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-deps",
           "--force-reinstall", "-q"]
    loaded = [python, "-c", "import kxlib, pathlib; print(kxlib.raw.library._name); "
              "print((pathlib.Path(kxlib.__file__).parent / 'py.typed').exists()); print(kxlib.__version__)"]

    def check_loaded(result: subprocess.CompletedProcess, how: str) -> None:
        where, typed, version = result.stdout.split()
        if version != args.version:
            raise SystemExit(f"installed {how}, the package says version {version}, not {args.version}")
        if not Path(where).resolve().is_relative_to(prefix.resolve()):
            raise SystemExit(f"installed {how}, the package loaded {where}, not the staged library")
        if typed != "True":
            raise SystemExit(f"installed {how}, the package has no py.typed")

    must(pip + [source / "bindings" / "python"], env=env, cwd=work)
    check_loaded(must(loaded, env=dict(env, KXLIB_PATH=str(libdir(prefix))), cwd=work), "from the source tree")
    installed = next(prefix.glob("**/kxlib/__init__.py")).parent.parent
    must(pip + [installed], env=env, cwd=work)
    check_loaded(must(loaded, env=env, cwd=work), "from the installed copy")
    with SimProcess(kxsim(prefix)) as sim:
        check_example_output(run([python, ROOT / "examples" / "python" / "first_job.py", sim.address, "0"],
                                 env=env, cwd=work, timeout=60), args.version)


def programs(args) -> None:
    prefix = moved(args)
    must([kxsim(prefix), "--help"])
    demo = prefix / "bin" / "kxdemo"
    if demo.exists():
        result = must([demo], timeout=60)
        if "done" not in result.stdout:
            raise SystemExit("kxdemo did not finish its session")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=["stage", "cmake", "pkgconfig", "python", "pip", "programs"])
    parser.add_argument("--stage", required=True)
    parser.add_argument("--build-dir")
    parser.add_argument("--config", default="")
    parser.add_argument("--version", default="")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cc", default="cc")
    parser.add_argument("--cflags", default="")
    parser.add_argument("--ldflags", default="")
    parser.add_argument("--pip-python", default="", help="the interpreter pip builds the package with")
    args = parser.parse_args()
    {"stage": stage, "cmake": cmake_consumer, "pkgconfig": pkgconfig_consumer, "python": python_consumer,
     "pip": pip_consumer, "programs": programs}[args.step](args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
