#!/usr/bin/env python3
"""Holds the layout pins of tests/layout/record_layout.c against kxlib.h: every record of
the header pinned, with every field, at the size, alignment and offsets that the fixed
layout gives (the layout the .NET binding declares). The compilers check the pins
themselves on each platform; this check keeps them complete and in step with the binding.

  check_record_layout.py --header include/kxlib.h --pins tests/layout/record_layout.c
"""

from __future__ import annotations

import argparse
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import kxheader  # noqa: E402
import kxlayout  # noqa: E402

_RECORD = re.compile(r"^KX_RECORD\(\s*(\w+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)", re.M)
_FIELD = re.compile(r"^KX_FIELD\(\s*(\w+)\s*,\s*(\w+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)", re.M)


def compare(expected: dict[str, kxlayout.RecordLayout], text: str) -> list[str]:
    records = {m.group(1): (int(m.group(2)), int(m.group(3))) for m in _RECORD.finditer(text)}
    fields = {(m.group(1), m.group(2)): (int(m.group(3)), int(m.group(4))) for m in _FIELD.finditer(text)}
    faults = []
    for name, layout in expected.items():
        if name not in records:
            faults.append(f"{name} is not pinned (KX_RECORD({name}, {layout.size}, {layout.align}))")
        elif records[name] != (layout.size, layout.align):
            faults.append(f"{name} pinned as size, alignment {records[name]}, laid out as "
                          f"{(layout.size, layout.align)}")
        for field in layout.fields:
            key = (name, field.name)
            if key not in fields:
                faults.append(f"{name}.{field.name} is not pinned "
                              f"(KX_FIELD({name}, {field.name}, {field.offset}, {field.size}))")
            elif fields[key] != (field.offset, field.size):
                faults.append(f"{name}.{field.name} pinned at offset, size {fields[key]}, laid out at "
                              f"{(field.offset, field.size)}")
    known_fields = {(r.name, f.name) for r in expected.values() for f in r.fields}
    faults += [f"{name} is pinned but not a record of the header" for name in sorted(set(records) - set(expected))]
    faults += [f"{r}.{f} is pinned but not a field of the header" for r, f in sorted(set(fields) - known_fields)]
    return faults


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--header", required=True)
    parser.add_argument("--pins", required=True, type=Path)
    args = parser.parse_args()
    try:
        expected = kxlayout.layouts(kxheader.parse_file(args.header))
        text = args.pins.read_text(encoding="utf-8")
    except (kxheader.HeaderError, OSError) as e:
        print(f"check_record_layout: {e}", file=sys.stderr)
        return 1
    faults = compare(expected, text)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{args.pins.name}: all {len(expected)} records of {Path(args.header).name} pinned")
    return 0


if __name__ == "__main__":
    sys.exit(main())
