"""The byte layout of the header's records as every platform a host builds for lays them
out: fixed-width fields at their natural alignment, with no padding left to the compiler. A field whose width or alignment
depends on the platform (a pointer, long, size_t, bool, an enum) has no such layout and
is refused: the record would differ between 32- and 64-bit hosts. The .NET binding takes
its field offsets from here, and the layout test pins the same numbers in C."""

from __future__ import annotations

from dataclasses import dataclass

import kxheader

# Width and alignment of each fixed-width type.
FIXED = {
    "int8_t": 1, "uint8_t": 1, "char": 1, "signed char": 1, "unsigned char": 1,
    "int16_t": 2, "uint16_t": 2,
    "int32_t": 4, "uint32_t": 4, "float": 4,
    "int64_t": 8, "uint64_t": 8, "double": 8,
}


@dataclass(frozen=True)
class FieldLayout:
    name: str
    base: str          # the fixed-width type or record name of one element
    offset: int
    size: int          # of the whole field (all elements)
    count: int | None  # array length, None for a single value


@dataclass(frozen=True)
class RecordLayout:
    name: str
    size: int
    align: int
    fields: tuple[FieldLayout, ...]


def _resolve(header: kxheader.Header, ctype: kxheader.CType) -> kxheader.CType:
    seen = set()
    while ctype.base in header.aliases and ctype.base not in seen:
        seen.add(ctype.base)
        alias = header.aliases[ctype.base]
        ctype = kxheader.CType(alias.base, alias.pointers + ctype.pointers, alias.const or ctype.const)
    return ctype


def layouts(header: kxheader.Header) -> dict[str, RecordLayout]:
    done: dict[str, RecordLayout] = {}
    for record in header.records:
        offset = 0
        align = 1
        fields = []
        for field in record.fields:
            ctype = _resolve(header, field.ctype)
            base = ctype.base[len("struct "):] if ctype.base.startswith("struct ") else ctype.base
            where = f"{record.name}.{field.name}"
            if ctype.pointers:
                raise kxheader.HeaderError(f"{where} is a pointer: its size differs between 32- and 64-bit hosts")
            if base in FIXED:
                size = field_align = FIXED[base]
            elif base in done:
                size, field_align = done[base].size, done[base].align
            else:
                raise kxheader.HeaderError(f"{where} is a {base}, whose width is not the same on every platform")
            if offset % field_align:
                # Padding the compiler inserts is where platforms part ways (a double is
                # 4-aligned on 32-bit Linux): the record spells out its padding instead.
                raise kxheader.HeaderError(f"{where} at byte {offset} is not {field_align}-aligned: "
                                           "add the padding as a field")
            count = field.array
            total = size * (count if count is not None else 1)
            fields.append(FieldLayout(field.name, base, offset, total, count))
            offset += total
            align = max(align, field_align)
        if offset % align:
            raise kxheader.HeaderError(f"{record.name} ends at byte {offset}, not a multiple of {align}: "
                                       "add the tail padding as a field")
        done[record.name] = RecordLayout(record.name, offset, align, tuple(fields))
    return done
