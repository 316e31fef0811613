"""Reads the declarations of include/kxlib.h: the exported functions, the callback types
and the records. The export check and the Python binding generator both take the list of
exports from here, so there is one reading of the header."""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from pathlib import Path


class HeaderError(ValueError):
    """A declaration this reader cannot take apart; it names the text."""


@dataclass(frozen=True)
class CType:
    base: str            # "uint32_t", "char", "struct KX_Foo", "KX_TransferProgress", "void"
    pointers: int = 0    # number of '*'
    const: bool = False  # const applies to what the pointer points at (or the value)


@dataclass(frozen=True)
class Param:
    name: str
    ctype: CType
    array: int | None = None  # fields only: element count


@dataclass(frozen=True)
class Function:
    name: str
    result: CType
    params: tuple[Param, ...]


@dataclass(frozen=True)
class Callback:
    name: str
    result: CType
    params: tuple[Param, ...]


@dataclass(frozen=True)
class Record:
    name: str
    fields: tuple[Param, ...]


@dataclass
class Header:
    functions: list[Function] = field(default_factory=list)
    callbacks: list[Callback] = field(default_factory=list)
    records: list[Record] = field(default_factory=list)
    constants: dict[str, int] = field(default_factory=dict)
    aliases: dict[str, CType] = field(default_factory=dict)  # typedef uint32_t KX_Foo; enums

    def export_names(self) -> list[str]:
        return [f.name for f in self.functions]


_COMMENTS = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)
_FUNCTION = re.compile(r"\bKX_API\s+([^;{}()]+?)\s*\bKX_CALL\s+(\w+)\s*\(([^()]*)\)\s*;")
_CALLBACK = re.compile(r"\btypedef\s+([^;{}()]+?)\s*\(\s*KX_CALL\s*\*\s*(\w+)\s*\)\s*\(([^()]*)\)\s*;")
_RECORD = re.compile(r"\btypedef\s+struct\s*(\w*)\s*\{([^{}]*)\}\s*(\w+)\s*;")
_ALIAS = re.compile(r"\btypedef\s+((?:const\s+)?(?:unsigned\s+|signed\s+)?\w+(?:\s*\*)*)\s*\b(\w+)\s*;")
_ENUM = re.compile(r"\btypedef\s+enum\s*\w*\s*\{([^{}]*)\}\s*(\w+)\s*;")
_NUMERIC_DEFINE = re.compile(r"^\s*#\s*define\s+(KX_\w+)\s+\(?\s*((?:0[xX][0-9A-Fa-f]+|\d+))[uUlL]*\s*\)?\s*$", re.M)
_DECLARATOR = re.compile(r"^(.*?)(\w+)\s*(?:\[\s*(\w+)\s*\])?$", re.S)


def _strip(text: str) -> str:
    text = _COMMENTS.sub(" ", text)
    # Preprocessor lines carry no declarations; dropping them keeps KX_API in the
    # #define lines from looking like a function.
    return "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("#"))


def parse_type(text: str) -> CType:
    words = text.replace("*", " * ").split()
    if not words:
        raise HeaderError(f"missing type in {text!r}")
    pointers = words.count("*")
    const = "const" in words
    rest = [w for w in words if w not in ("*", "const")]
    if rest[:1] == ["struct"]:
        rest = ["struct " + " ".join(rest[1:])]
    if len(rest) != 1:
        # "unsigned int" and the like: keep them as one name.
        rest = [" ".join(rest)]
    return CType(rest[0], pointers, const)


def _declarator(text: str, constants: dict[str, int], where: str) -> Param:
    m = _DECLARATOR.match(text.strip())
    if not m or not m.group(1).strip():
        raise HeaderError(f"cannot read {text.strip()!r} in {where}")
    array = None
    if m.group(3) is not None:
        size = m.group(3)
        if size.isdigit():
            array = int(size)
        elif size in constants:
            array = constants[size]
        else:
            raise HeaderError(f"unknown array size {size!r} in {where}")
    return Param(m.group(2), parse_type(m.group(1)), array)


def _params(text: str, constants: dict[str, int], where: str) -> tuple[Param, ...]:
    text = " ".join(text.split())
    if text in ("", "void"):
        return ()
    params = []
    for i, part in enumerate(text.split(",")):
        part = part.strip()
        try:
            params.append(_declarator(part, constants, where))
        except HeaderError:
            # An unnamed parameter: the whole text is its type.
            params.append(Param(f"arg{i}", parse_type(part)))
    return tuple(params)


def parse(text: str) -> Header:
    header = Header()
    for m in _NUMERIC_DEFINE.finditer(_COMMENTS.sub(" ", text)):
        header.constants[m.group(1)] = int(m.group(2), 0)
    body = _strip(text)
    for m in _ALIAS.finditer(body):
        header.aliases[m.group(2)] = parse_type(m.group(1))
    for m in _ENUM.finditer(body):
        # An enum crosses the interface as an int; its named values become constants.
        header.aliases[m.group(2)] = CType("int")
        next_value = 0
        for item in m.group(1).split(","):
            if not item.strip():
                continue
            name, _, value = item.partition("=")
            if value.strip():
                try:
                    next_value = int(value.strip().rstrip("uUlL"), 0)
                except ValueError:
                    raise HeaderError(f"enum value {value.strip()!r} of {name.strip()} is not a plain number")
            header.constants[name.strip()] = next_value
            next_value += 1
    for m in _RECORD.finditer(body):
        name = m.group(3)
        fields = []
        for decl in m.group(2).split(";"):
            if decl.strip():
                for part in _split_multi(decl):
                    fields.append(_declarator(part, header.constants, name))
        header.records.append(Record(name, tuple(fields)))
    for m in _CALLBACK.finditer(body):
        header.callbacks.append(
            Callback(m.group(2), parse_type(m.group(1)), _params(m.group(3), header.constants, m.group(2))))
    for m in _FUNCTION.finditer(body):
        header.functions.append(
            Function(m.group(2), parse_type(m.group(1)), _params(m.group(3), header.constants, m.group(2))))
    names = header.export_names()
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        raise HeaderError("declared more than once: " + ", ".join(duplicates))
    # A KX_ name the patterns above did not take is a declaration written some other way;
    # better to stop than to leave it out of the checks and the binding.
    declared = set(names) | {c.name for c in header.callbacks} | {r.name for r in header.records} | set(header.aliases)
    for m in re.finditer(r"\bKX_API\b[^;]*?\b(KX_\w+)\s*\(", body):
        if m.group(1) not in declared:
            raise HeaderError(f"cannot read the declaration of {m.group(1)}")
    return header


def _split_multi(decl: str) -> list[str]:
    """'uint16_t a, b[4]' -> ['uint16_t a', 'uint16_t b[4]']."""
    parts = [p.strip() for p in decl.split(",")]
    if len(parts) == 1:
        return parts
    first = _DECLARATOR.match(parts[0])
    if not first:
        raise HeaderError(f"cannot read {decl.strip()!r}")
    base = first.group(1).replace("*", "").strip()
    return [parts[0]] + [f"{base} {p}" for p in parts[1:]]


def parse_file(path: str | Path) -> Header:
    return parse(Path(path).read_text(encoding="utf-8"))
