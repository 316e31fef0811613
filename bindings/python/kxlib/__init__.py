"""Python binding of kxlib, the host library of the laser controller board.

kxlib.raw holds every KX_ function of kxlib.h as it stands (ctypes, argument and result
types declared). The names below are the Pythonic layer on top: a Link object for the
library's one connection, KxError for a failed call, records as dataclasses."""

from . import raw
from ._version import __version__
from .errors import KxError
from .jobfile import is_job_file, read_job_file
from .link import Link, call, lib_version, set_card_type
from .packing import pack_value, unpack_value
from .records import JobDataItem, LibVersion, MachineStatus, RunInfo

__all__ = [
    "__version__", "raw", "KxError", "Link", "call", "lib_version", "set_card_type", "is_job_file", "read_job_file",
    "pack_value", "unpack_value", "JobDataItem", "LibVersion", "MachineStatus", "RunInfo",
]
