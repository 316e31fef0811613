"""The records the library hands out, as plain Python values."""

from __future__ import annotations

import datetime
import enum
from dataclasses import dataclass
from typing import Optional, Tuple


class Model(enum.IntEnum):
    """The controller models by their model codes (kxlib.h's KX_MODEL_ constants)."""
    M1 = 0x3A170002
    M2 = 0x3B250002
    M3 = 0x3B250003
    M4 = 0x3B250004
    M5 = 0x3B280002
    M6 = 0x3C510002
    M7 = 0x3C510003
    M8 = 0x5D600001
    M9 = 0x5D600002


class MoveMode(enum.IntEnum):
    """How a single-axis move reads its target."""
    ABSOLUTE = 0
    ABSOLUTE_LINE = 1
    RELATIVE = 2
    RELATIVE_LINE = 3


@dataclass(frozen=True, order=True)
class LibVersion:
    """The version of the loaded library."""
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
        """From the C record."""
        return cls(*(bool(getattr(raw, name)) for name, _ in raw._fields_))


@dataclass(frozen=True)
class RunInfo:
    """Three positions in millimetres and the eight run flags."""
    position: tuple
    flags: tuple

    @classmethod
    def from_raw(cls, raw) -> "RunInfo":
        """From the C record."""
        return cls(tuple(raw.position), tuple(bool(f) for f in raw.flag))


@dataclass(frozen=True)
class Stamp:
    """A date and time as the controller keeps it, field by field and unchecked (a
    controller may hold month 0 or second 63)."""
    year: int
    month: int
    day: int
    hour: int
    minute: int
    second: int

    def datetime(self) -> Optional[datetime.datetime]:
        """As a datetime (two-digit years in 2000..2099), or None when the fields form no date."""
        year = self.year + 2000 if self.year < 100 else self.year
        try:
            return datetime.datetime(year, self.month, self.day, self.hour, self.minute, self.second)
        except ValueError:
            return None


@dataclass(frozen=True)
class LogEntry:
    """One entry of the controller's event log: when, and its signed event value."""
    index: int
    stamp: Stamp
    value: int


@dataclass(frozen=True)
class Element:
    """One element of a stored document."""
    index: int
    name: bytes
    size: Tuple[float, float]
    work_count: int
    target_count: int


@dataclass(frozen=True)
class Counters:
    """The controller's service counters and settings at one moment, in its own units."""
    open_time: int
    work_time: int
    work_runs: int
    previous_work_time: int
    laser_time: int
    laser_time2: int
    both_lasers_time: int
    laser1_time: int
    laser2_time: int
    error_count: int
    pdc_count: int
    vendor_id: int
    output_config: int
    process_interval: int
    feed_repay: float
    process_feed_length: float
    work_lengths: Tuple[int, int, int, int]
