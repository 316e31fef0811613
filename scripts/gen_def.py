#!/usr/bin/env python3
"""Writes kxlib.def, the module-definition file of kxlib.dll, from kxlib.h: one EXPORTS line
per function of the header. For 32-bit Windows each name carries its stdcall argument size
(KX_Open@12): the linker then matches the compiled symbols, --kill-at exports them under
their plain names, and dlltool makes import libraries whose symbols are the decorated
ones a caller of the header references while the DLL is entered by the plain name.

  gen_def.py --header include/kxlib.h --arch x86 --output build/kxlib.def
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import kxheader  # noqa: E402

# Bytes an argument takes on the 32-bit stack: every slot is 4 bytes, these take two.
_EIGHT_BYTE = {"double", "int64_t", "uint64_t", "long long", "unsigned long long"}
_FOUR_BYTE = {"int8_t", "uint8_t", "int16_t", "uint16_t", "int32_t", "uint32_t", "char",
              "signed char", "unsigned char", "short", "unsigned short", "int", "unsigned",
              "unsigned int", "long", "unsigned long", "float", "size_t", "bool", "_Bool"}


def stack_bytes(header: kxheader.Header, function: kxheader.Function) -> int:
    callbacks = {c.name for c in header.callbacks}
    total = 0
    for param in function.params:
        ctype = param.ctype
        seen = set()
        while ctype.base in header.aliases and ctype.base not in seen:
            seen.add(ctype.base)
            alias = header.aliases[ctype.base]
            ctype = kxheader.CType(alias.base, alias.pointers + ctype.pointers, alias.const)
        if ctype.pointers or ctype.base in callbacks or ctype.base in _FOUR_BYTE:
            total += 4
        elif ctype.base in _EIGHT_BYTE:
            total += 8
        else:
            # A record passed by value has no place in this interface.
            raise kxheader.HeaderError(f"{function.name}({param.name}): no stack size for {ctype.base!r}")
    return total


def render(header: kxheader.Header, arch: str, library: str) -> str:
    lines = [f"; Written by scripts/gen_def.py from kxlib.h for {arch}; edit the header, not this file.",
             f"LIBRARY {library}", "EXPORTS"]
    for function in header.functions:
        if arch == "x86":
            lines.append(f"  {function.name}@{stack_bytes(header, function)}")
        else:
            lines.append(f"  {function.name}")
    return "\n".join(lines) + "\n"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--header", required=True)
    parser.add_argument("--arch", required=True, choices=("x86", "x64"))
    parser.add_argument("--library", default="kxlib.dll")
    parser.add_argument("--output", required=True, type=Path)
    args = parser.parse_args()
    try:
        text = render(kxheader.parse_file(args.header), args.arch, args.library)
    except kxheader.HeaderError as e:
        print(f"gen_def: {Path(args.header).name}: {e}", file=sys.stderr)
        return 1
    if not args.output.exists() or args.output.read_text(encoding="utf-8") != text:
        args.output.parent.mkdir(parents=True, exist_ok=True)
        args.output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
