"""Python binding of kxlib, the host library of the laser controller board.

    import kxlib

    with kxlib.Link.open_network("192.168.1.100") as link:
        print(link.machine_status(), link.axis_position(1))
        with link.compose(name="square") as job:
            job.layer(0, speed=100.0, max_power=60.0)
            job.polyline([(0, 0), (20, 0), (20, 20), (0, 20)], closed=True)
        print([d.name for d in link.documents])

kxlib.raw holds every KX_ function of kxlib.h as it stands (ctypes, argument and result
types declared), the complete and exact layer. The names below are the Pythonic layer on
top: Link (one per controller, each with its own library session), Job (composing),
Documents, Parameters, JobFile and read_job, the update checks, and KxError for every
failure status. Text arguments take str or bytes; lengths are millimetres as floats."""

from . import raw
from ._version import __version__
from .composer import Job
from .documents import Document, Documents
from .errors import ClockNotSetError, KxError, ParameterError, TransferStepError
from .jobfile import ItemKind, JobDataItem, JobFile, JobItem, is_job_file, read_job, read_job_file
from .link import Link, Progress, call, card_type, lib_version, set_card_type
from .packing import pack_value, unpack_value
from .params import ControllerLog, ParameterRecord, Parameters, ServiceCounters
from .records import Counters, Element, LibVersion, LogEntry, MachineStatus, Model, MoveMode, RunInfo, Stamp
from .session import HAS_SESSIONS, Session
from .update import check_image_file, check_update_file, save_update_file

__all__ = [
    "__version__",
    "raw", "KxError", "ParameterError", "TransferStepError", "ClockNotSetError",
    "Session", "HAS_SESSIONS", "Link", "Progress", "Job", "Document", "Documents",
    "Parameters", "ParameterRecord", "ServiceCounters", "ControllerLog",
    "JobFile", "JobItem", "JobDataItem", "ItemKind", "is_job_file", "read_job", "read_job_file",
    "check_update_file", "check_image_file", "save_update_file",
    "call", "card_type", "lib_version", "set_card_type", "pack_value", "unpack_value",
    "Counters", "Element", "LibVersion", "LogEntry", "MachineStatus", "Model", "MoveMode", "RunInfo", "Stamp",
]
