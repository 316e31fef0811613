"""The export check itself, on small libraries built for the purpose: an ELF shared
library from the C compiler and a PE DLL from the same objects through binutils."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "check_exports.py"
sys.path.insert(0, str(ROOT / "scripts"))
import check_exports  # noqa: E402

CC = os.environ.get("CC", "cc")

HEADER = """
#define KX_API
#define KX_CALL
KX_API uint32_t KX_CALL KX_Open(int16_t mode, uint16_t port,
                                const char* ip);
KX_API uint32_t KX_CALL KX_Close(void);
"""

# Each library: the functions it defines with default visibility.
CASES = {
    "exact": ["KX_Open", "KX_Close"],
    "missing": ["KX_Open"],
    "leaked": ["KX_Open", "KX_Close", "kx_internal_helper"],
}


def source(names):
    text = ["static int hidden_helper(void) { return 3; }"]
    for n in names:
        text.append(f"int {n}(void) {{ return hidden_helper(); }}")
    return "\n".join(text) + "\n"


def build_elf(tmp_path, names):
    c = tmp_path / "lib.c"
    c.write_text(source(names))
    out = tmp_path / "liblib.so"
    subprocess.run([CC, "-shared", "-fPIC", str(c), "-o", str(out)], check=True)
    return out


def pe_linker_available():
    try:
        out = subprocess.run(["ld", "-V"], capture_output=True, text=True).stdout
    except OSError:
        return False
    return "i386pep" in out and shutil.which("objcopy") is not None


def build_pe(tmp_path, names, exports=None):
    c = tmp_path / "lib.c"
    c.write_text(source(names))
    obj = tmp_path / "lib.o"
    subprocess.run([CC, "-c", "-O1", "-fno-asynchronous-unwind-tables", "-fno-pic", str(c), "-o", str(obj)],
                   check=True)
    pe_obj = tmp_path / "lib.obj"
    subprocess.run(["objcopy", "-O", "pe-x86-64", str(obj), str(pe_obj)], check=True)
    dll = tmp_path / "lib.dll"
    definitions = tmp_path / "lib.def"
    definitions.write_text("EXPORTS\n" + "".join(f"  {n}\n" for n in (exports or names)))
    subprocess.run(["ld", "-m", "i386pep", "--shared", "-e", "0", "-o", str(dll), str(pe_obj), str(definitions)],
                   check=True, capture_output=True)
    return dll


BUILDERS = [pytest.param(build_elf, id="elf"),
            pytest.param(build_pe, id="pe", marks=pytest.mark.skipif(
                not pe_linker_available(), reason="binutils without the PE linker"))]


@pytest.mark.parametrize("build", BUILDERS)
@pytest.mark.parametrize("case,missing,leaked", [
    ("exact", [], []),
    ("missing", ["KX_Close"], []),
    ("leaked", [], ["kx_internal_helper"]),
])
def test_check_reports_missing_and_leaked_names(tmp_path, build, case, missing, leaked):
    header = tmp_path / "kxlib.h"
    header.write_text(HEADER)
    library = build(tmp_path, CASES[case])
    run = subprocess.run([sys.executable, str(SCRIPT), "--header", str(header), "--library", str(library)],
                         capture_output=True, text=True)
    assert run.returncode == (0 if not missing and not leaked else 1), run.stdout + run.stderr
    assert sorted(l.split(": ")[1] for l in run.stdout.splitlines() if "not exported" in l) == missing
    assert sorted(l.split(": ")[1] for l in run.stdout.splitlines() if "not declared" in l) == leaked
    assert "hidden_helper" not in run.stdout


@pytest.mark.skipif(not pe_linker_available(), reason="binutils without the PE linker")
def test_stdcall_decorated_names_fail_the_check(tmp_path):
    header = tmp_path / "kxlib.h"
    header.write_text(HEADER)
    # The 32-bit stdcall forms of both functions, as a DLL built without a .def file has them.
    library = build_pe(tmp_path, ["KX_Open", "KX_Close"], ["_KX_Open@12 = KX_Open", "KX_Close@0 = KX_Close"])
    run = subprocess.run([sys.executable, str(SCRIPT), "--header", str(header), "--library", str(library)],
                         capture_output=True, text=True)
    assert run.returncode == 1
    assert run.stdout.splitlines() == [
        "exported under a decorated name: KX_Close@0 (hosts look up KX_Close)",
        "exported under a decorated name: _KX_Open@12 (hosts look up KX_Open)",
    ]


@pytest.mark.parametrize("decorated,plain", [
    ("_KX_Open@12", "KX_Open"), ("KX_Close@0", "KX_Close"), ("KX_Open", "KX_Open"), ("_KX_x", "_KX_x"),
])
def test_stdcall_decoration_is_taken_off(decorated, plain):
    assert check_exports.undecorate(decorated) == plain


def test_a_file_that_is_no_library_is_an_error(tmp_path):
    header = tmp_path / "kxlib.h"
    header.write_text(HEADER)
    other = tmp_path / "notes.txt"
    other.write_text("not a library")
    run = subprocess.run([sys.executable, str(SCRIPT), "--header", str(header), "--library", str(other)],
                         capture_output=True, text=True)
    assert run.returncode == 2
    assert "neither" in run.stderr
