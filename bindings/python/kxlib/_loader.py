"""Finds and loads the kxlib shared library.

In this order: KXLIB_LIBRARY names the library file outright; the folders of KXLIB_PATH
(separated as PATH is); the folders recorded in _paths (written by the build: the build
tree's library, or the installed library relative to this package); this package's own
folder (a copy placed beside it); what ctypes.util.find_library finds; the plain file name
through the system's own search."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
from pathlib import Path

try:
    from . import _paths
except ImportError:  # the package as it stands in the source tree, or installed by pip
    _paths = None

# The exported functions use the platform's standard call on Windows.
FUNCTYPE = ctypes.WINFUNCTYPE if os.name == "nt" else ctypes.CFUNCTYPE
_LIBRARY = ctypes.WinDLL if os.name == "nt" else ctypes.CDLL


def _default_name() -> str:
    if os.name == "nt":
        return "kxlib.dll"
    return "libkxlib.dylib" if os.uname().sysname == "Darwin" else "libkxlib.so"


def candidates() -> list:
    """The library files to try, first to last."""
    explicit = os.environ.get("KXLIB_LIBRARY")
    if explicit:
        return [explicit]
    names = [getattr(_paths, "LIBRARY_FILE", None), _default_name()]
    names = [n for i, n in enumerate(names) if n and n not in names[:i]]
    here = Path(__file__).resolve().parent
    folders = [Path(p) for p in os.environ.get("KXLIB_PATH", "").split(os.pathsep) if p]
    folders += [(here / folder).resolve() for folder in getattr(_paths, "LIBRARY_DIRS", ())]
    folders.append(here)
    found = []
    for folder in folders:
        for name in names:
            path = folder / name
            if path.exists() and str(path) not in found:
                found.append(str(path))
    system = ctypes.util.find_library("kxlib")
    if system:
        found.append(system)
    return found + names


def load():
    """The loaded library; OSError naming every file tried when none loads."""
    failures = []
    for path in candidates():
        try:
            return _LIBRARY(path)
        except OSError as e:
            failures.append(f"{path}: {e}")
    raise OSError("kxlib: cannot load the shared library (set KXLIB_LIBRARY to its file or "
                  "KXLIB_PATH to its folder):\n  " + "\n  ".join(failures))
