#!/usr/bin/env python3
"""Writes kxlib/raw.py: a ctypes declaration of every KX_ function, callback type and
record of include/kxlib.h. The build runs it whenever the header changes, so the binding
never lags behind the library."""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import kxheader  # noqa: E402

SCALARS = {
    "void": "None",
    "int8_t": "ctypes.c_int8", "uint8_t": "ctypes.c_uint8",
    "int16_t": "ctypes.c_int16", "uint16_t": "ctypes.c_uint16",
    "int32_t": "ctypes.c_int32", "uint32_t": "ctypes.c_uint32",
    "int64_t": "ctypes.c_int64", "uint64_t": "ctypes.c_uint64",
    "char": "ctypes.c_char", "signed char": "ctypes.c_byte", "unsigned char": "ctypes.c_ubyte",
    "short": "ctypes.c_short", "unsigned short": "ctypes.c_ushort",
    "int": "ctypes.c_int", "unsigned": "ctypes.c_uint", "unsigned int": "ctypes.c_uint",
    "long": "ctypes.c_long", "unsigned long": "ctypes.c_ulong",
    "float": "ctypes.c_float", "double": "ctypes.c_double",
    "size_t": "ctypes.c_size_t", "bool": "ctypes.c_bool", "_Bool": "ctypes.c_bool",
}


class Mapper:
    def __init__(self, header: kxheader.Header):
        self.records = {r.name for r in header.records}
        self.callbacks = {c.name for c in header.callbacks}
        self.aliases = header.aliases

    def _base(self, base: str, where: str) -> str:
        name = base[len("struct "):] if base.startswith("struct ") else base
        if name in SCALARS:
            return SCALARS[name]
        if name in self.records or name in self.callbacks:
            return name
        raise kxheader.HeaderError(f"{where}: no ctypes form for type {base!r}")

    def type(self, ctype: kxheader.CType, where: str) -> str:
        seen = set()
        while ctype.base in self.aliases and ctype.base not in seen:
            seen.add(ctype.base)
            alias = self.aliases[ctype.base]
            ctype = kxheader.CType(alias.base, alias.pointers + ctype.pointers, alias.const or ctype.const)
        base = ctype.base[len("struct "):] if ctype.base.startswith("struct ") else ctype.base
        if ctype.pointers == 0:
            if base == "void" and where.endswith("result"):
                return "None"
            return self._base(ctype.base, where)
        # Text and untyped buffers in the forms ctypes converts from bytes and None.
        if ctype.pointers == 1 and base == "char":
            return "ctypes.c_char_p"
        if ctype.pointers == 1 and base == "void":
            return "ctypes.c_void_p"
        inner = self._base(ctype.base, where)
        if inner == "None":
            inner = "ctypes.c_void_p"
        text = inner
        for _ in range(ctype.pointers):
            text = f"ctypes.POINTER({text})"
        return text

    def field(self, param: kxheader.Param, where: str) -> str:
        text = self.type(param.ctype, where)
        return f"{text} * {param.array}" if param.array is not None else text


def render(header: kxheader.Header) -> str:
    m = Mapper(header)
    out = [
        '"""ctypes declarations of every KX_ function, callback type and record of kxlib.h.',
        "",
        "Written by scripts/gen_python_raw.py from the header; edit the header, not this file.",
        'Each KX_ name is the library\'s own function with its argument and result types set."""',
        "",
        "import ctypes",
        "",
        "from ._loader import FUNCTYPE, load",
        "",
    ]
    for name, value in sorted(header.constants.items()):
        out.append(f"{name} = {value}")
    if header.constants:
        out += ["", ""]
    for record in header.records:
        out.append(f"class {record.name}(ctypes.Structure):")
        out.append("    _fields_ = [")
        for f in record.fields:
            out.append(f'        ("{f.name}", {m.field(f, record.name + "." + f.name)}),')
        out.append("    ]")
        out.append("")
        out.append("")
    for cb in header.callbacks:
        args = ", ".join([m.type(cb.result, cb.name + " result")] +
                         [m.type(p.ctype, f"{cb.name}({p.name})") for p in cb.params])
        out.append(f"{cb.name} = FUNCTYPE({args})")
    if header.callbacks:
        out.append("")
    out += [
        "library = load()",
        "",
        "",
        "def _bind(name, restype, argtypes):",
        "    function = getattr(library, name)",
        "    function.restype = restype",
        "    function.argtypes = argtypes",
        "    return function",
        "",
        "",
    ]
    for fn in header.functions:
        result = m.type(fn.result, fn.name + " result")
        args = ", ".join(m.type(p.ctype, f"{fn.name}({p.name})") for p in fn.params)
        out.append(f'{fn.name} = _bind("{fn.name}", {result}, [{args}])')
    out.append("")
    out.append("FUNCTIONS = (")
    for fn in header.functions:
        out.append(f'    "{fn.name}",')
    out.append(")")
    out.append("")
    return "\n".join(out)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--header", required=True, help="path of kxlib.h")
    parser.add_argument("--output", required=True, help="raw.py to write")
    args = parser.parse_args()
    try:
        text = render(kxheader.parse_file(args.header))
    except kxheader.HeaderError as e:
        # The C build goes on; importing the binding (and so its tests) fails with the reason.
        message = f"{Path(args.header).name}: {e}"
        print(f"gen_python_raw: warning: {message}", file=sys.stderr)
        text = f'"""Not written: the header could not be read."""\n\nraise ImportError({message!r})\n'
    out = Path(args.output)
    # Rewrite only on change, so the build does not redo what depends on it.
    if not out.exists() or out.read_text(encoding="utf-8") != text:
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
