"""Machine parameters, service counters and the event log of a controller.

`link.parameters.user` and `link.parameters.vendor` are the library's copies of the two
parameter records, dict-like and keyed by the field's identifier: the text kxctl writes
("0x1501") or the number (0x1501). upload() refreshes them from the controller, download()
sends them back; backup() and restore() move both as JSON in the format of
`kxctl params backup`."""

from __future__ import annotations

import ctypes
import json
import os
from collections.abc import MutableMapping
from typing import TYPE_CHECKING, Any, Dict, Iterator, List, Optional, Tuple, Union

from . import raw
from ._text import PathLike, path as encode_path
from .errors import ParameterError, check
from .records import Counters, LogEntry, Stamp

if TYPE_CHECKING:
    from .link import Link

Key = Union[str, int]

_NO_FIELD = 3
_RANGES = {"user": (0x1000, 0x15FF), "vendor": (0x000, 0x8FF)}
_TRANSFERS = {"user": ("KX_UploadUserPara", "KX_DownloadUserPara"),
              "vendor": ("KX_UploadVendorPara", "KX_DownloadVendorPara")}


def key_text(identifier: int) -> str:
    """An identifier as kxctl writes it: "0x1501"."""
    return f"0x{identifier:04X}"


def _parse_key(key: Key) -> int:
    if isinstance(key, bool):
        raise KeyError(key)
    if isinstance(key, int):
        return key
    if isinstance(key, str):
        try:
            return int(key, 0)
        except ValueError:
            raise KeyError(key) from None
    raise KeyError(key)


class ParameterRecord(MutableMapping):
    """One parameter record as the library holds it, keyed by identifier ("0x1501" or
    0x1501). Reading and assigning touch only the library's copy; upload() and download()
    move the whole record. KeyError for an identifier that names no field of this record,
    ParameterError for a value the field refuses."""

    _fields: Dict[str, Tuple[int, ...]] = {}

    def __init__(self, link: "Link", record: str):
        self._link = link
        self._record = record

    @property
    def record(self) -> str:
        """"user" or "vendor"."""
        return self._record

    def _identifiers(self) -> Tuple[int, ...]:
        # Which identifiers name a field is the library's to say: ask it once per record.
        known = ParameterRecord._fields.get(self._record)
        if known is None:
            first, last = _RANGES[self._record]
            value = ctypes.c_double()
            with self._link.session.selected():
                known = tuple(i for i in range(first, last + 1)
                              if raw.KX_GetMachinePara(i, ctypes.byref(value)) == 0)
            ParameterRecord._fields[self._record] = known
        return known

    def _identifier(self, key: Key) -> int:
        identifier = _parse_key(key)
        if identifier not in self._identifiers():
            raise KeyError(key)
        return identifier

    def __getitem__(self, key: Key) -> float:
        identifier = self._identifier(key)
        value = ctypes.c_double()
        self._link._call("KX_GetMachinePara", identifier, ctypes.byref(value))
        return value.value

    def __setitem__(self, key: Key, value: float) -> None:
        identifier = self._identifier(key)
        status = self._link._call("KX_SetMachinePara", identifier, float(value), ok=(0, _NO_FIELD))
        if status == _NO_FIELD:
            raise ParameterError("KX_SetMachinePara", status,
                                 detail=f"parameter {key_text(identifier)} refuses the value {value!r}")

    def __delitem__(self, key: Key) -> None:
        raise TypeError("parameter fields cannot be removed")

    def __iter__(self) -> Iterator[str]:
        return (key_text(i) for i in self._identifiers())

    def __len__(self) -> int:
        return len(self._identifiers())

    def __contains__(self, key: object) -> bool:
        try:
            self._identifier(key)  # type: ignore[arg-type]
        except KeyError:
            return False
        return True

    def upload(self) -> None:
        """Reads the record from the controller into the library's copy
        (TransferStepError names the step that failed)."""
        self._link._call(_TRANSFERS[self._record][0])

    def download(self, *, take: bool = True) -> None:
        """Writes the library's copy to the controller; take: then make the controller take
        its parameters."""
        with self._link.session.selected():
            self._link._call(_TRANSFERS[self._record][1])
            if take:
                self._link._call("KX_UpdateMachinePara")

    def snapshot(self) -> Dict[str, float]:
        """Every field's value, as a plain dict."""
        with self._link.session.selected():
            return {key: self[key] for key in self}

    def __repr__(self) -> str:
        return f"<kxlib.ParameterRecord {self._record}: {len(self)} fields>"


class Parameters:
    """The parameters of one controller: the two records, live access to the few fields
    that are read and written at once, and backup and restore."""

    def __init__(self, link: "Link"):
        self._link = link
        self.user = ParameterRecord(link, "user")
        self.vendor = ParameterRecord(link, "vendor")

    def record_of(self, key: Key) -> ParameterRecord:
        """The record a field identifier belongs to."""
        identifier = _parse_key(key)
        return self.user if identifier >= 0x1000 else self.vendor

    def __getitem__(self, key: Key) -> float:
        return self.record_of(key)[key]

    def __setitem__(self, key: Key, value: float) -> None:
        self.record_of(key)[key] = value

    def upload(self) -> None:
        """Refreshes both records from the controller."""
        with self._link.session.selected():
            self.user.upload()
            self.vendor.upload()

    def download(self) -> None:
        """Sends both records and makes the controller take them."""
        with self._link.session.selected():
            self.user.download(take=False)
            self.vendor.download(take=False)
            self.update()

    def update(self) -> None:
        """Makes the controller take its parameters."""
        self._link._call("KX_UpdateMachinePara")

    def read_live(self, key: Key) -> float:
        """Reads one of the fields the controller serves at once (per-axis offsets 3, 4, 12
        and 0x1501, 0x1505, 0x1508) from the controller."""
        identifier = _parse_key(key)
        value = ctypes.c_double()
        status = self._link._call("KX_GetMachineParaEx", identifier, ctypes.byref(value), ok=(0, _NO_FIELD))
        if status == _NO_FIELD:
            raise ParameterError("KX_GetMachineParaEx", status, detail=f"{key_text(identifier)} cannot be read live")
        return value.value

    def write_live(self, key: Key, value: float) -> None:
        """Stores one of the live fields and writes it to the controller at once."""
        identifier = _parse_key(key)
        status = self._link._call("KX_SetMachineParaEx", identifier, float(value), ok=(0, _NO_FIELD))
        if status == _NO_FIELD:
            raise ParameterError("KX_SetMachineParaEx", status,
                                 detail=f"{key_text(identifier)} cannot be written live, or refuses {value!r}")

    def read_register(self, address: int) -> int:
        """Any register's 32-bit value."""
        return self._link._value("KX_GetMachineParaExx", ctypes.c_uint32, int(address))

    def write_register(self, address: int, value: int) -> None:
        """Writes any register."""
        self._link._call("KX_SetMachineParaExx", int(address), int(value) & 0xFFFFFFFF)

    def backup(self) -> Dict[str, Dict[str, float]]:
        """Uploads both records and hands them back as kxctl's backup object:
        {"user": {"0x1000": 200.0, ...}, "vendor": {...}}."""
        with self._link.session.selected():
            self.upload()
            return {"user": self.user.snapshot(), "vendor": self.vendor.snapshot()}

    def restore(self, backup: Dict[str, Any]) -> Dict[str, Any]:
        """Sets the fields of a backup object, downloads both records and makes the
        controller take them. Returns {"set": count, "refused": [identifiers]}, as kxctl
        reports it. ValueError for an object that is not a backup."""
        if not isinstance(backup, dict):
            raise ValueError("a parameter backup is a JSON object")
        refused: List[str] = []
        changes = []
        for record in ("user", "vendor"):
            fields = backup.get(record)
            if fields is None:
                continue
            if not isinstance(fields, dict):
                raise ValueError(f'"{record}" is not an object')
            first, last = _RANGES[record]
            for key, value in fields.items():
                if isinstance(value, bool) or not isinstance(value, (int, float)):
                    raise ValueError(f"parameter {key} is not a number")
                try:
                    identifier = _parse_key(key)
                except KeyError:
                    raise ValueError(f"a parameter identifier is a number such as 0x1501, not {key}") from None
                if not first <= identifier <= last:
                    raise ValueError(f"parameter {key} is not a {record} parameter")
                changes.append((key, identifier, float(value)))
        count = 0
        with self._link.session.selected():
            self.upload()
            for key, identifier, value in changes:
                if raw.KX_SetMachinePara(identifier, value) == 0:
                    count += 1
                else:
                    refused.append(key)
            self.download()
        return {"set": count, "refused": refused}

    def save(self, path: PathLike) -> None:
        """backup() into a JSON file, written as kxctl writes it."""
        with open(os.fsdecode(encode_path(path)), "w", encoding="utf-8") as out:
            out.write(json.dumps(self.backup(), indent=2) + "\n")

    def load(self, path: PathLike) -> Dict[str, Any]:
        """restore() from a JSON file written by save() or `kxctl params backup`."""
        with open(os.fsdecode(encode_path(path)), encoding="utf-8") as source:
            try:
                data = json.load(source)
            except json.JSONDecodeError as e:
                raise ValueError(f"{os.fsdecode(encode_path(path))} is not JSON: {e}") from None
        return self.restore(data)


def _counter(getter: str, setter: Optional[str], ctype: type, doc: str) -> property:
    def get(self: "ServiceCounters") -> Any:
        return self._link._value(getter, ctype)

    def put(self: "ServiceCounters", value: Any) -> None:
        self._link._call(setter, float(value) if ctype is ctypes.c_double else int(value))

    return property(get, put if setter else None, doc=doc)


class ServiceCounters:
    """The controller's service counters and single settings, each an attribute that reads
    the controller (and, where the controller allows it, writes on assignment), in the
    controller's own units. read() takes them all at once as a Counters record."""

    def __init__(self, link: "Link"):
        self._link = link

    open_time = _counter("KX_GetTotalOpenTime", "KX_SetTotalOpenTime", ctypes.c_uint32, "Power-on time.")
    work_time = _counter("KX_GetTotalWorkTime", "KX_SetTotalWorkTime", ctypes.c_uint32, "Work time.")
    work_runs = _counter("KX_GetTotalWorkNum", "KX_SetTotalWorkNum", ctypes.c_uint32, "Number of work runs.")
    previous_work_time = _counter("KX_GetPreWorkTime", "KX_SetPreWorkTime", ctypes.c_uint32,
                                  "Time of the previous work run.")
    laser_time = _counter("KX_GetTotalLaserWorkTime", "KX_SetTotalLaserWorkTime", ctypes.c_uint32, "Laser time.")
    laser_time2 = _counter("KX_GetTotalLaserWorkTime2", "KX_SetTotalLaserWorkTime2", ctypes.c_uint32,
                           "Second laser time counter.")
    both_lasers_time = _counter("KX_GetWorkTime_BothLaser", None, ctypes.c_uint32, "Work time with both lasers.")
    laser1_time = _counter("KX_GetWorkTime_Laser1", None, ctypes.c_uint32, "Work time of laser 1.")
    laser2_time = _counter("KX_GetWorkTime_Laser2", None, ctypes.c_uint32, "Work time of laser 2.")
    error_count = _counter("KX_GetErrCounter", "KX_SetErrCounter", ctypes.c_uint32, "Error counter.")
    pdc_count = _counter("KX_GetTotalPDCNum", None, ctypes.c_uint32, "PDC count.")
    vendor_id = _counter("KX_GetVendorID", "KX_SetVendorID", ctypes.c_uint32, "Vendor identifier.")
    output_config = _counter("KX_Board_GetOutputConfig", "KX_Board_SetOutputConfig", ctypes.c_uint32,
                             "Board output configuration.")
    process_interval = _counter("KX_QueryProcessInterval", None, ctypes.c_uint32, "Process interval.")
    feed_repay = _counter("KX_GetFeedRepay", "KX_SetFeedRepay", ctypes.c_double, "Feed repay, mm.")
    process_feed_length = _counter("KX_ReadProcessFeedLength", None, ctypes.c_double, "Process feed length, mm.")

    def work_length(self, axis: int) -> int:
        """The work length of axis 1..4 (IndexError for another)."""
        return self._link._value("KX_GetTotalWorkLength", ctypes.c_uint32, _axis(axis))

    def set_work_length(self, axis: int, value: int) -> None:
        """Presets the work length of axis 1..4."""
        self._link._call("KX_SetTotalWorkLength", _axis(axis), int(value))

    def zero_work_lengths(self) -> None:
        """Sets the work lengths of axes 1 to 4 to 0."""
        self._link._call("KX_ZeroTotalWorkLength")

    def read(self) -> Counters:
        """Every counter at once."""
        with self._link.session.selected():
            names = [n for n in Counters.__dataclass_fields__ if n != "work_lengths"]
            values = {n: getattr(self, n) for n in names}
            return Counters(**values, work_lengths=tuple(self.work_length(a) for a in range(1, 5)))


def _axis(axis: int) -> int:
    if not 1 <= int(axis) <= 4:
        raise IndexError(f"work length axis {axis} is outside 1..4")
    return int(axis)


class ControllerLog:
    """The controller's event log: 256 entries, log[0] to log[255] (IndexError outside)."""

    SIZE = 256

    def __init__(self, link: "Link"):
        self._link = link

    def __len__(self) -> int:
        return self.SIZE

    def __getitem__(self, index: int) -> LogEntry:
        if isinstance(index, bool) or not isinstance(index, int):
            raise TypeError("log entries are numbered 0..255")
        if index < 0:
            index += self.SIZE
        if not 0 <= index < self.SIZE:
            raise IndexError(f"log entry {index} is outside 0..255")
        fields = (ctypes.c_uint16 * 6)()
        value = ctypes.c_int32()
        self._link._call("KX_ReadLog", index, fields, ctypes.byref(value))
        return LogEntry(index, Stamp(*fields), value.value)

    def __iter__(self) -> Iterator[LogEntry]:
        return (self[i] for i in range(self.SIZE))

    def position(self) -> Tuple[int, int]:
        """The log's position word as (high, low) 16-bit halves."""
        a, b = ctypes.c_uint16(), ctypes.c_uint16()
        self._link._call("KX_GetLogIndex", ctypes.byref(a), ctypes.byref(b))
        return a.value, b.value


__all__ = ["ParameterRecord", "Parameters", "ServiceCounters", "ControllerLog", "key_text", "check"]
