"""Builds the kxlib package for pip: the hand-written modules, raw.py written from kxlib.h
where the copy at hand has none (the source tree), and _paths.py pointing at the library
where the copy knows where it is (the installed copy beside its library)."""

import ast
import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py

HERE = Path(__file__).resolve().parent


def project_version() -> str:
    """The project's version: the installed copy's _version.py, else project(VERSION) in the
    source tree's CMakeLists.txt, the one place the version is set."""
    written = HERE / "kxlib" / "_version.py"
    if written.exists():
        return re.search(r'__version__ = "([^"]+)"', written.read_text(encoding="utf-8")).group(1)
    cmake = HERE.parents[1] / "CMakeLists.txt"
    found = re.search(r"project\(\s*kxlib\s+VERSION\s+([0-9.]+)", cmake.read_text(encoding="utf-8")) \
        if cmake.exists() else None
    if not found:
        raise SystemExit(f"kxlib: no version: neither {written} nor project(kxlib VERSION ...) in {cmake}")
    return found.group(1)


class BuildPackage(build_py):
    def run(self):
        super().run()
        target = Path(self.build_lib) / "kxlib"
        if not (HERE / "kxlib" / "raw.py").exists():
            self._write_raw(target / "raw.py")
        if not (HERE / "kxlib" / "_version.py").exists():
            (target / "_version.py").write_text(
                f'# Written by pip\'s build from the project\'s version.\n__version__ = "{project_version()}"\n',
                encoding="utf-8")
        paths = HERE / "kxlib" / "_paths.py"
        if paths.exists():
            self._write_paths(paths, target / "_paths.py")

    def _write_raw(self, out):
        root = HERE.parents[1]
        header = Path(os.environ.get("KXLIB_HEADER", root / "include" / "kxlib.h"))
        generator = root / "scripts" / "gen_python_raw.py"
        if not header.exists() or not generator.exists():
            raise SystemExit(f"kxlib: {header} or {generator} is missing: build from the source tree, "
                             "or set KXLIB_HEADER to kxlib.h")
        subprocess.run([sys.executable, str(generator), "--header", str(header), "--output", str(out)], check=True)

    def _write_paths(self, source, out):
        # The installed copy names the library's folder relative to itself: once pip has
        # copied the package elsewhere, that folder is named outright.
        values = {}
        for node in ast.parse(source.read_text(encoding="utf-8")).body:
            if isinstance(node, ast.Assign) and isinstance(node.targets[0], ast.Name):
                values[node.targets[0].id] = ast.literal_eval(node.value)
        folders = [str((source.parent / d).resolve()) for d in values.get("LIBRARY_DIRS", [])]
        out.write_text("# Written by pip's build: where the library this package was installed from lives.\n"
                       f"LIBRARY_FILE = {values.get('LIBRARY_FILE')!r}\nLIBRARY_DIRS = {folders!r}\n",
                       encoding="utf-8")


setup(version=project_version(), cmdclass={"build_py": BuildPackage})
