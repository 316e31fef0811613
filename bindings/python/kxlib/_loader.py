"""Finds and loads the kxlib shared library.

KXLIB_LIBRARY names the library file outright. Otherwise the folders recorded in _paths
(written by the build: the build tree's library, or the installed library relative to this
package) are tried, then the system's own search path."""

import ctypes
import os
from pathlib import Path

try:
    from . import _paths
except ImportError:  # the package as it stands in the source tree
    _paths = None

# The exported functions use the platform's standard call on Windows.
FUNCTYPE = ctypes.WINFUNCTYPE if os.name == "nt" else ctypes.CFUNCTYPE
_LIBRARY = ctypes.WinDLL if os.name == "nt" else ctypes.CDLL


def _default_name():
    if os.name == "nt":
        return "kxlib.dll"
    return "libkxlib.dylib" if os.uname().sysname == "Darwin" else "libkxlib.so"


def candidates():
    explicit = os.environ.get("KXLIB_LIBRARY")
    if explicit:
        return [explicit]
    name = getattr(_paths, "LIBRARY_FILE", _default_name())
    here = Path(__file__).resolve().parent
    found = []
    for folder in getattr(_paths, "LIBRARY_DIRS", ()):
        path = (here / folder).resolve() / name
        if path.exists():
            found.append(str(path))
    return found + [name]


def load():
    failures = []
    for path in candidates():
        try:
            return _LIBRARY(path)
        except OSError as e:
            failures.append(f"{path}: {e}")
    raise OSError("kxlib: cannot load the shared library (set KXLIB_LIBRARY to its path):\n  "
                  + "\n  ".join(failures))
