"""The generated declarations against what a C compiler makes of the same header."""

import ctypes
import importlib
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import kxlib

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "scripts"))
import gen_python_raw  # noqa: E402
import kxheader  # noqa: E402

CC = os.environ.get("CC", "cc")


def compile_and_run(source: str, tmp_path: Path, name: str) -> str:
    c = tmp_path / f"{name}.c"
    c.write_text(source)
    exe = tmp_path / name
    subprocess.run([CC, "-std=c11", "-I", str(ROOT / "include"), str(c), "-o", str(exe)], check=True)
    return subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout


def test_every_record_of_kxlib_h_has_the_c_layout(tmp_path):
    header = kxheader.parse_file(ROOT / "include" / "kxlib.h")
    assert header.records, "kxlib.h declares records; the reader found none"
    lines = ['#include <stdio.h>', '#include <stddef.h>', '#include "kxlib.h"', "int main(void) {"]
    for r in header.records:
        lines.append(f'  printf("{r.name} %zu %zu\\n", sizeof({r.name}), _Alignof({r.name}));')
        for f in r.fields:
            lines.append(f'  printf("{r.name}.{f.name} %zu\\n", offsetof({r.name}, {f.name}));')
    lines += ["  return 0;", "}"]
    expected = compile_and_run("\n".join(lines), tmp_path, "layout")
    actual = []
    for r in header.records:
        struct = getattr(kxlib.raw, r.name)
        actual.append(f"{r.name} {ctypes.sizeof(struct)} {ctypes.alignment(struct)}")
        actual += [f"{r.name}.{f.name} {getattr(struct, f.name).offset}" for f in r.fields]
    assert actual == expected.splitlines()


SAMPLE_HEADER = r"""
#include <stdint.h>
#define KX_API __attribute__((visibility("default")))
#define KX_CALL
#define KX_TAG_SIZE 3
/* A record with padding after every field. */
typedef struct KX_Pair {
  int16_t a;
  double b;
  uint8_t tag[KX_TAG_SIZE];
} KX_Pair;
typedef void (KX_CALL *KX_Visit)(uint32_t n, void* user);
KX_API uint32_t KX_CALL KX_Sum(const uint8_t* bytes,
                               uint32_t count);  /* split over lines */
KX_API uint16_t KX_CALL KX_Fill(KX_Pair* pair, char* name);
KX_API int32_t KX_CALL KX_Walk(KX_Visit visit, void* user, uint32_t times);
KX_API double KX_CALL KX_Half(double value, const char* unused);
KX_API int8_t KX_CALL KX_Negative(void);
typedef uint16_t KX_Count;
typedef enum KX_Mode { KX_MODE_A, KX_MODE_B = 5, KX_MODE_C } KX_Mode;
KX_API KX_Count KX_CALL KX_Twice(KX_Mode mode, KX_Count* out);
"""

SAMPLE_SOURCE = r"""
#include <string.h>
#include "sample.h"
uint32_t KX_Sum(const uint8_t* bytes, uint32_t count) {
  uint32_t s = 0; while (count--) s += *bytes++; return s;
}
uint16_t KX_Fill(KX_Pair* pair, char* name) {
  pair->a = -300; pair->b = 2.5; pair->tag[0] = 7; pair->tag[2] = 9; strcpy(name, "filled");
  return 0xFFFF;
}
int32_t KX_Walk(KX_Visit visit, void* user, uint32_t times) {
  for (uint32_t i = 1; i <= times; ++i) visit(i, user);
  return -1;
}
double KX_Half(double value, const char* unused) { (void)unused; return value / 2; }
int8_t KX_Negative(void) { return -5; }
KX_Count KX_Twice(KX_Mode mode, KX_Count* out) { *out = (KX_Count)(mode * 2); return 40000; }
"""


def test_generated_module_calls_a_library_built_from_the_same_header(tmp_path, monkeypatch):
    (tmp_path / "sample.h").write_text(SAMPLE_HEADER)
    (tmp_path / "sample.c").write_text(SAMPLE_SOURCE)
    library = tmp_path / "libsample.so"
    subprocess.run([CC, "-std=c11", "-shared", "-fPIC", "-fvisibility=hidden", "-I", str(tmp_path),
                    str(tmp_path / "sample.c"), "-o", str(library)], check=True)
    package = tmp_path / "samplekx"
    package.mkdir()
    (package / "__init__.py").write_text("")
    shutil.copy(Path(kxlib._loader.__file__), package / "_loader.py")
    (package / "raw.py").write_text(gen_python_raw.render(kxheader.parse(SAMPLE_HEADER)))
    monkeypatch.setenv("KXLIB_LIBRARY", str(library))
    monkeypatch.syspath_prepend(str(tmp_path))
    raw = importlib.import_module("samplekx.raw")

    assert raw.FUNCTIONS == ("KX_Sum", "KX_Fill", "KX_Walk", "KX_Half", "KX_Negative", "KX_Twice")
    assert (raw.KX_TAG_SIZE, raw.KX_MODE_A, raw.KX_MODE_B, raw.KX_MODE_C) == (3, 0, 5, 6)
    data = (ctypes.c_uint8 * 4)(200, 100, 50, 1)
    assert raw.KX_Sum(data, 4) == 351
    pair, name = raw.KX_Pair(), ctypes.create_string_buffer(16)
    assert raw.KX_Fill(ctypes.byref(pair), name) == 0xFFFF
    assert (pair.a, pair.b, list(pair.tag), name.value) == (-300, 2.5, [7, 0, 9], b"filled")
    seen = []
    visit = raw.KX_Visit(lambda n, user: seen.append((n, user)))
    assert raw.KX_Walk(visit, ctypes.c_void_p(1234), 3) == -1
    assert seen == [(1, 1234), (2, 1234), (3, 1234)]
    assert raw.KX_Half(5.0, None) == 2.5
    assert raw.KX_Negative() == -5
    count = ctypes.c_uint16()
    assert raw.KX_Twice(raw.KX_MODE_C, ctypes.byref(count)) == 40000
    assert count.value == 12


@pytest.mark.parametrize("text,complaint", [
    ("KX_API uint32_t KX_CALL KX_A(void);\nKX_API uint32_t KX_CALL KX_A(void);", "more than once"),
    ("KX_API uint32_t KX_CALL KX_B(int (*f)(void));", "KX_B"),
    ("KX_API uint32_t KX_CALL KX_C(struct Unknown* p);", "Unknown"),
    ("typedef struct KX_R { uint32_t v[KX_NOT_DEFINED]; } KX_R;", "KX_NOT_DEFINED"),
    ("typedef enum KX_E { KX_E_A = 1 << 2 } KX_E;", "KX_E_A"),
])
def test_declarations_that_cannot_be_bound_stop_the_generator(text, complaint):
    with pytest.raises(kxheader.HeaderError, match=complaint):
        gen_python_raw.render(kxheader.parse(text))


def test_an_unreadable_header_leaves_a_module_that_refuses_to_import(tmp_path):
    header = tmp_path / "kxlib.h"
    header.write_text("KX_API uint32_t KX_CALL KX_Bad(int (*f)(void));\n")
    out = tmp_path / "raw.py"
    run = subprocess.run([sys.executable, str(ROOT / "scripts" / "gen_python_raw.py"), "--header", str(header),
                          "--output", str(out)], capture_output=True, text=True)
    assert run.returncode == 0 and "KX_Bad" in run.stderr
    with pytest.raises(ImportError, match="KX_Bad"):
        exec(compile(out.read_text(), str(out), "exec"), {})
