"""Job files on disk: testing, reading back item by item, flag information, material
layer, conversion to the extended command forms, and composing one."""

from __future__ import annotations

import ctypes
import enum
import os
from dataclasses import dataclass
from typing import List, Tuple, Union

from . import raw
from ._text import PathLike, path as encode_path
from .composer import Job
from .errors import KxError
from .session import file_session


# The names and codes of kxlib.h's KX_ITEM_ constants, spelt out so that the names read
# where they are used; the tests hold them to the header, name for name and code for code.
class ItemKind(enum.IntEnum):
    """The kind of a job file item: kxlib.h's KX_ITEM_ constants without their prefix."""
    REFERENCE_POINT_MODE = 0
    ABSOLUTE_PROCESSING = 1
    START_PROCESSING = 2
    FEED_REPEAT = 3
    PROCESS_TOP_LEFT = 4
    PROCESS_BOTTOM_RIGHT = 5
    END = 6
    Z_MAPPING = 7
    U_MAPPING = 8
    DOCUMENT_MIN_POINT = 9
    DOCUMENT_MAX_POINT = 10
    PEN_OFFSET = 11
    LASER_OFFSET = 12
    SECOND_LASER_OFFSET = 13
    LAYER_SPEED = 256
    LAYER_MIN_POWER = 257
    LAYER_MAX_POWER = 258
    LAYER_COLOUR = 259
    LAYER_COUNT = 260
    LAYER_MIN_POINT = 261
    LAYER_MAX_POINT = 262
    ARRAY_START = 512
    ARRAY_MIN_POINT = 513
    ARRAY_MAX_POINT = 514
    ARRAY_STEP = 515
    ARRAY_MIRROR = 516
    ARRAY_REPEAT = 517
    ARRAY_END = 518
    WORK_MODE = 768
    LAYER_NUMBER = 769
    LAYER_DEVICE = 770
    BLOWER = 771
    LASER_ON_DELAY = 772
    LASER_OFF_DELAY = 773
    THROUGH_POWER = 774
    LASER2_ON_DELAY = 775
    LASER2_OFF_DELAY = 776
    LASER_TUBES = 777
    EXTENSION_IO = 778
    BLOCK_END = 779
    MIN_POWER = 780
    MAX_POWER = 781
    MOVE = 1024
    LINE = 1025
    LASER_INTERVAL = 1026
    AXIS_MOVE = 1027
    AXIS_SPEED = 1028
    FORCED_ENGRAVING_SPEED = 1029
    DELAY = 1030
    IMMEDIATE_POWER = 1031
    END_POWER = 1032
    TEMPORARY_END = 1033


@dataclass(frozen=True)
class JobItem:
    """One decoded item of a job file: its kind (an ItemKind; a plain int for a kind this
    binding does not name) and the values that carry meaning (lengths in millimetres,
    powers in percent)."""
    kind: Union[ItemKind, int]
    values: Tuple[float, ...]

    @classmethod
    def from_raw(cls, item: "raw.KX_JobDataItem") -> "JobItem":
        """From the C record."""
        count = min(item.valueCount, len(item.values))
        try:
            kind: Union[ItemKind, int] = ItemKind(item.kind)
        except ValueError:
            kind = item.kind
        return cls(kind, tuple(item.values[:count]))


#: The older name of JobItem.
JobDataItem = JobItem


def is_job_file(path: PathLike) -> bool:
    """True for a job file, False for another file; KxError when it cannot be read."""
    status = file_session().call("KX_IsValidUFile", encode_path(path), ok=(0, 1))
    return status == 0


def read_job(path: PathLike) -> List[JobItem]:
    """Every item of a job file, in file order."""
    session = file_session()
    items = []
    item = raw.KX_JobDataItem()
    with session.selected():
        session.call("KX_UFile_Load", encode_path(path))
        try:
            status = raw.KX_UFile_GetFirstData(ctypes.byref(item))
            while status == 0:
                items.append(JobItem.from_raw(item))
                status = raw.KX_UFile_GetNextData(ctypes.byref(item))
        finally:
            raw.KX_UFile_Release()
    return items


#: The older name of read_job.
read_job_file = read_job

_FLAG_BUFFER = 400


class JobFile:
    """A job file on disk, by its path."""

    def __init__(self, path: PathLike):
        self._path = encode_path(path)

    @property
    def path(self) -> str:
        """The file's path."""
        return os.fsdecode(self._path)

    def __repr__(self) -> str:
        return f"JobFile({self.path!r})"

    def __fspath__(self) -> str:
        return self.path

    @staticmethod
    def compose(path: PathLike, *, start: bool = True) -> Job:
        """A job composed into the file at `path` (created or emptied): `with
        JobFile.compose(path) as job: ...`. Needs no link."""
        return Job._file(path, start)

    def is_valid(self) -> bool:
        """True when the file is a job file; KxError when it cannot be read."""
        return is_job_file(self._path)

    def items(self) -> List[JobItem]:
        """The file's items, in order."""
        return read_job(self._path)

    def flag_info(self) -> Tuple[int, ...]:
        """The file's flag information as 32-bit words."""
        buffer = (ctypes.c_uint8 * _FLAG_BUFFER)()
        count = ctypes.c_uint16()
        file_session().call("KX_UFile_GetFlagInfo", self._path, buffer, ctypes.byref(count))
        data = bytes(buffer)[:count.value]
        return tuple(int.from_bytes(data[i:i + 4], "big") for i in range(0, len(data) - 3, 4))

    def set_material_layer(self, layer: int) -> None:
        """Sets the file's material layer (1..50; IndexError for another)."""
        if not 1 <= int(layer) <= 50:
            raise IndexError(f"material layer {layer} is outside 1..50")
        file_session().call("KX_UFile_ModifyMatLayer", self._path, int(layer))

    def convert_to_extended(self, target: PathLike) -> "JobFile":
        """Writes a copy at `target` with the base command forms replaced by the extended
        ones, and hands it back."""
        file_session().call("KX_UFile_OudToOuE", self._path, encode_path(target))
        return JobFile(target)


__all__ = ["ItemKind", "JobItem", "JobDataItem", "JobFile", "is_job_file", "read_job", "read_job_file",
           "KxError"]
