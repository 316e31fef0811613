#!/usr/bin/env python3
"""Writes Native.cs: the P/Invoke declaration of every KX_ function, callback type, record
and numeric constant of include/kxlib.h, for the .NET binding (namespace Kxlib, static
class Native). The build runs it whenever the header changes.

How C types cross: numbers as the C# type of the same width; `const char*` as a string
(8-bit text in the system code page); `char*` and byte pointers as byte[] buffers of the
size the header documents; any other pointer to a number as an `out` parameter (where the
header documents an array, such as date_time[6], pass its first element: out a[0]); a
pointer to a record as `out` (or `ref` when const); void* as IntPtr; a callback type as a
delegate. Records get their explicit layout from kxlayout, the layout the header's records
are pinned to on every platform. A pointer result is an IntPtr: the library owns it.

  gen_dotnet_native.py --header include/kxlib.h --output build/Native.cs
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import kxheader  # noqa: E402
import kxlayout  # noqa: E402

SCALARS = {
    "void": "void",
    "int8_t": "sbyte", "uint8_t": "byte", "char": "byte", "signed char": "sbyte", "unsigned char": "byte",
    "int16_t": "short", "uint16_t": "ushort", "short": "short", "unsigned short": "ushort",
    "int32_t": "int", "uint32_t": "uint", "int": "int", "unsigned": "uint", "unsigned int": "uint",
    "int64_t": "long", "uint64_t": "ulong",
    "float": "float", "double": "double",
}
BYTE_TYPES = {"char", "int8_t", "uint8_t", "signed char", "unsigned char"}

KEYWORDS = set("""abstract as base bool break byte case catch char checked class const continue decimal
default delegate do double else enum event explicit extern false finally fixed float for foreach goto if
implicit in int interface internal is lock long namespace new null object operator out override params
private protected public readonly ref return sbyte sealed short sizeof stackalloc static string struct
switch this throw true try typeof uint ulong unchecked unsafe ushort using virtual void volatile while""".split())


def ident(name: str) -> str:
    return "@" + name if name in KEYWORDS else name


class Mapper:
    def __init__(self, header: kxheader.Header):
        self.header = header
        self.records = {r.name for r in header.records}
        self.callbacks = {c.name for c in header.callbacks}

    def resolve(self, ctype: kxheader.CType) -> kxheader.CType:
        seen = set()
        while ctype.base in self.header.aliases and ctype.base not in seen:
            seen.add(ctype.base)
            alias = self.header.aliases[ctype.base]
            ctype = kxheader.CType(alias.base, alias.pointers + ctype.pointers, alias.const or ctype.const)
        return ctype

    @staticmethod
    def base_name(ctype: kxheader.CType) -> str:
        return ctype.base[len("struct "):] if ctype.base.startswith("struct ") else ctype.base

    def scalar(self, base: str, where: str) -> str:
        if base in SCALARS:
            return SCALARS[base]
        if base in self.records or base in self.callbacks:
            return base
        raise kxheader.HeaderError(f"{where}: no C# form for type {base!r}")

    def result(self, ctype: kxheader.CType, where: str) -> str:
        ctype = self.resolve(ctype)
        if ctype.pointers:
            return "IntPtr"
        return self.scalar(self.base_name(ctype), where)

    def param(self, param: kxheader.Param, where: str) -> str:
        ctype = self.resolve(param.ctype)
        base = self.base_name(ctype)
        name = ident(param.name)
        if ctype.pointers == 0:
            if base == "void":
                raise kxheader.HeaderError(f"{where}: a void parameter")
            return f"{self.scalar(base, where)} {name}"
        if ctype.pointers > 1 or base == "void":
            return f"IntPtr {name}"
        if base == "char" and ctype.const:
            return f"[MarshalAs(UnmanagedType.LPStr)] string {name}"
        if base in BYTE_TYPES:
            return f"{'[In] ' if ctype.const else ''}{SCALARS[base]}[] {name}"
        if base in self.records:
            return f"[In] ref {base} {name}" if ctype.const else f"out {base} {name}"
        if base in self.callbacks:
            return f"IntPtr {name}"
        if ctype.const:
            return f"[In] {self.scalar(base, where)}[] {name}"
        return f"out {self.scalar(base, where)} {name}"


def _constant(name: str, value: int) -> str:
    # The header's constants are unsigned (sizes, model codes, statuses compared with uint).
    kind = "uint" if 0 <= value < 2**32 else "ulong"
    text = f"0x{value:X}" if value >= 0x10000 else str(value)
    return f"        public const {kind} {name} = {text};"


def _record(layout: kxlayout.RecordLayout, m: Mapper) -> list[str]:
    out = [f"        /// <summary>{layout.name} of kxlib.h: {layout.size} bytes on every platform.</summary>",
           f"        [StructLayout(LayoutKind.Explicit, Size = {layout.size})]",
           f"        public unsafe struct {layout.name}",
           "        {"]
    accessors = []
    for field in layout.fields:
        cs = m.scalar(field.base, f"{layout.name}.{field.name}")
        name = ident(field.name)
        if field.count is None:
            out.append(f"            [FieldOffset({field.offset})] public {cs} {name};")
            continue
        out.append(f"            [FieldOffset({field.offset})] public fixed {cs} {name}[{field.count}];")
        title = field.name[:1].upper() + field.name[1:]
        accessors += [
            "",
            f"            /// <summary>A copy of the {field.count} values of {field.name}.</summary>",
            f"            public {cs}[] Get{title}()",
            "            {",
            f"                var copy = new {cs}[{field.count}];",
            f"                fixed ({cs}* p = this.{name})",
            f"                    for (int i = 0; i < {field.count}; ++i) copy[i] = p[i];",
            "                return copy;",
            "            }",
            "",
            f"            /// <summary>Sets the {field.count} values of {field.name}.</summary>",
            f"            public void Set{title}({cs}[] from)",
            "            {",
            f"                if (from == null || from.Length != {field.count})",
            f"                    throw new ArgumentException(\"{field.name} takes {field.count} values\");",
            f"                fixed ({cs}* p = this.{name})",
            f"                    for (int i = 0; i < {field.count}; ++i) p[i] = from[i];",
            "            }",
        ]
    out += accessors
    out.append("        }")
    out.append("")
    return out


def render(header: kxheader.Header) -> str:
    m = Mapper(header)
    layouts = kxlayout.layouts(header)
    out = [
        "// Written by scripts/gen_dotnet_native.py from kxlib.h; edit the header, not this file.",
        "using System;",
        "using System.Runtime.InteropServices;",
        "",
        "namespace Kxlib",
        "{",
        "    /// <summary>Every function, callback type, record and constant of kxlib.h, as the library",
        "    /// exports them. The Link, Job and JobFile classes are the way to use them from C#.</summary>",
        "    public static class Native",
        "    {",
        "        /// <summary>kxlib.dll on Windows, libkxlib.so elsewhere.</summary>",
        "        public const string Library = \"kxlib\";",
        "",
        "        /// <summary>KX_CALL: __stdcall on Windows (on 64-bit Windows its one convention), the",
        "        /// C convention elsewhere. Winapi is exactly that: the platform's standard call.</summary>",
        "        public const CallingConvention Convention = CallingConvention.Winapi;",
        "",
    ]
    for name, value in sorted(header.constants.items()):
        out.append(_constant(name, value))
    if header.constants:
        out.append("")
    for cb in header.callbacks:
        args = ", ".join(m.param(p, f"{cb.name}({p.name})") for p in cb.params)
        out += [f"        /// <summary>The callback type {cb.name}; keep the delegate referenced while the",
                "        /// library may call it.</summary>",
                "        [UnmanagedFunctionPointer(Convention)]",
                f"        public delegate {m.result(cb.result, cb.name)} {cb.name}({args});", ""]
    for record in header.records:
        out += _record(layouts[record.name], m)
    for fn in header.functions:
        params = [m.param(p, f"{fn.name}({p.name})") for p in fn.params]
        out += [f"        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]",
                f"        public static extern {m.result(fn.result, fn.name)} {fn.name}({', '.join(params)});",
                ""]
    out += [
        "        /// <summary>The zero-terminated 8-bit text the library wrote into a buffer.</summary>",
        "        public static string Text(byte[] buffer)",
        "        {",
        "            int end = Array.IndexOf(buffer, (byte)0);",
        "            return System.Text.Encoding.Default.GetString(buffer, 0, end < 0 ? buffer.Length : end);",
        "        }",
        "",
        "        /// <summary>Text the library hands out (a pointer result); the library keeps it.</summary>",
        "        public static string Text(IntPtr text)",
        "        {",
        "            return text == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(text);",
        "        }",
        "",
        "        /// <summary>Every function of the header, in its order.</summary>",
        "        public static readonly string[] Functions =",
        "        {",
    ]
    out += [f"            \"{fn.name}\"," for fn in header.functions]
    out += ["        };", "    }", "}", ""]
    return "\n".join(out)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--header", required=True, help="path of kxlib.h")
    parser.add_argument("--output", required=True, type=Path, help="Native.cs to write")
    args = parser.parse_args()
    try:
        text = render(kxheader.parse_file(args.header))
    except kxheader.HeaderError as e:
        print(f"gen_dotnet_native: {Path(args.header).name}: {e}", file=sys.stderr)
        return 1
    if not args.output.exists() or args.output.read_text(encoding="utf-8") != text:
        args.output.parent.mkdir(parents=True, exist_ok=True)
        args.output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
