#!/usr/bin/env python3
"""Checks that a built library exports exactly the KX_ functions declared in kxlib.h:
none missing, nothing else leaking. Reads an ELF shared library through `nm -D` and a
Windows DLL's export table directly (no Windows tools needed). On a DLL a declared
function exported only under its stdcall-decorated name (_KX_Open@12) counts as a fault:
hosts and the Python binding look functions up by their plain names.

  check_exports.py --header include/kxlib.h --library build/src/api/libkxlib.so
"""

from __future__ import annotations

import argparse
import re
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import kxheader  # noqa: E402

# Symbols the linker itself puts into an ELF export table on some toolchains.
_ELF_LINKER_SYMBOLS = {"_init", "_fini", "_edata", "_end", "__bss_start"}


def elf_exports(path: Path, nm: str = "nm") -> set[str]:
    out = subprocess.run([nm, "-D", "--defined-only", str(path)], check=True,
                         capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            # Versioned names come out as name@@VERSION.
            names.add(parts[-1].split("@")[0])
    return names - _ELF_LINKER_SYMBOLS


def pe_exports(path: Path) -> set[str]:
    """The names in a PE image's export directory (32- or 64-bit)."""
    data = path.read_bytes()
    if data[:2] != b"MZ":
        raise ValueError(f"{path}: not a PE image")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: no PE signature")
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)  # PE32 or PE32+
    export_rva, export_size = struct.unpack_from("<II", data, directories)
    if export_rva == 0 or export_size == 0:
        return set()
    sections = []
    table = optional + optional_size
    for i in range(sections_count):
        at = table + 40 * i
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_offset))

    def offset(rva: int) -> int:
        for address, size, raw_offset in sections:
            if address <= rva < address + size:
                return rva - address + raw_offset
        raise ValueError(f"{path}: address 0x{rva:x} lies in no section")

    directory = offset(export_rva)
    # NumberOfNames at +24, AddressOfNames at +32 of the export directory.
    name_count = struct.unpack_from("<I", data, directory + 24)[0]
    names_rva = struct.unpack_from("<I", data, directory + 32)[0]
    names = set()
    for i in range(name_count):
        name_rva = struct.unpack_from("<I", data, offset(names_rva) + 4 * i)[0]
        start = offset(name_rva)
        names.add(data[start:data.index(b"\0", start)].decode("ascii"))
    return names


def undecorate(name: str) -> str:
    """32-bit Windows stdcall names carry a leading '_' and an '@bytes' suffix."""
    m = re.fullmatch(r"_?(\w+?)@\d+", name)
    return m.group(1) if m else name


def library_exports(path: Path, nm: str = "nm") -> set[str]:
    magic = path.read_bytes()[:4]
    if magic == b"\x7fELF":
        return elf_exports(path, nm)
    if magic[:2] == b"MZ":
        return pe_exports(path)
    raise ValueError(f"{path}: neither an ELF shared library nor a PE image")


def compare(declared: list[str], exported: set[str]) -> tuple[list[str], list[str], list[str]]:
    """Missing names, leaked names, and decorated names (a declared function exported
    as _KX_Open@12: a host looking up "KX_Open" by name would not find it)."""
    missing = set(declared) - exported
    leaked = exported - set(declared)
    decorated = sorted(n for n in leaked if undecorate(n) in missing)
    missing -= {undecorate(n) for n in decorated}
    leaked -= set(decorated)
    return sorted(missing), sorted(leaked), decorated


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--header", required=True)
    parser.add_argument("--library", required=True, type=Path)
    parser.add_argument("--nm", default="nm", help="nm program for ELF libraries")
    args = parser.parse_args()
    try:
        declared = kxheader.parse_file(args.header).export_names()
        exported = library_exports(args.library, args.nm)
    except (kxheader.HeaderError, ValueError, OSError, subprocess.CalledProcessError) as e:
        print(f"check_exports: {e}", file=sys.stderr)
        return 2
    missing, leaked, decorated = compare(declared, exported)
    for name in missing:
        print(f"declared in the header but not exported: {name}")
    for name in leaked:
        print(f"exported but not declared in the header: {name}")
    for name in decorated:
        print(f"exported under a decorated name: {name} (hosts look up {undecorate(name)})")
    if missing or leaked or decorated:
        return 1
    print(f"{args.library.name}: exports exactly the {len(declared)} functions of {Path(args.header).name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
