"""Job files on disk: reading one back as a list of decoded items."""

from __future__ import annotations

import ctypes
import os

from . import raw
from .errors import KxError, check
from .records import JobDataItem


def is_job_file(path: str | os.PathLike) -> bool:
    """True for a job file, False for another file; KxError when it cannot be read."""
    status = raw.KX_IsValidUFile(os.fsencode(path))
    if status in (0, 1):
        return status == 0
    raise KxError("KX_IsValidUFile", status)


def read_job_file(path: str | os.PathLike) -> list[JobDataItem]:
    """Loads a job file into the library's item list and hands back every item."""
    check("KX_UFile_Load", raw.KX_UFile_Load(os.fsencode(path)))
    items = []
    item = raw.KX_JobDataItem()
    try:
        status = raw.KX_UFile_GetFirstData(ctypes.byref(item))
        while status == 0:
            items.append(JobDataItem.from_raw(item))
            status = raw.KX_UFile_GetNextData(ctypes.byref(item))
    finally:
        raw.KX_UFile_Release()
    return items
