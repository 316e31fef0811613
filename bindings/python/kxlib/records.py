"""The records the library hands out, as plain Python values."""

from dataclasses import dataclass


@dataclass(frozen=True, order=True)
class LibVersion:
    major: int
    minor: int
    patch: int

    def __str__(self) -> str:
        return f"{self.major}.{self.minor}.{self.patch}"


@dataclass(frozen=True)
class MachineStatus:
    """The flags of the controller's status register, each True or False."""
    moving: bool
    bit1: bool
    bit2: bool
    bit9: bool
    bit10: bool
    bit15: bool

    @classmethod
    def from_raw(cls, raw) -> "MachineStatus":
        return cls(*(bool(getattr(raw, name)) for name, _ in raw._fields_))


@dataclass(frozen=True)
class RunInfo:
    """Three positions in millimetres and the eight run flags."""
    position: tuple
    flags: tuple

    @classmethod
    def from_raw(cls, raw) -> "RunInfo":
        return cls(tuple(raw.position), tuple(bool(f) for f in raw.flag))


@dataclass(frozen=True)
class JobDataItem:
    """One decoded item of a loaded job file: its kind code and the values that carry
    meaning (lengths in millimetres, powers in percent)."""
    kind: int
    values: tuple

    @classmethod
    def from_raw(cls, raw) -> "JobDataItem":
        count = min(raw.valueCount, len(raw.values))
        return cls(raw.kind, tuple(raw.values[:count]))
