"""Job files from Python: composed through the raw layer, read back as records."""

import ctypes

import pytest

import kxlib
from kxlib import call

MOVES = [("KX_wMoveTo", 10.0, 20.0), ("KX_wLineTo", 30.5, 20.0), ("KX_wLineTo", 30.5, -5.25)]


def compose(path):
    call("KX_StrtWFile", str(path).encode())
    call("KX_wStrtProcess")
    call("KX_wPListVel", 0, 100.0)
    for name, x, y in MOVES:
        call(name, x, y)
    call("KX_wSetFileEnd")


def test_a_composed_job_reads_back_with_its_moves_in_order(tmp_path):
    path = tmp_path / "square.job"
    compose(path)
    assert kxlib.is_job_file(path)
    items = kxlib.read_job_file(path)
    assert all(isinstance(i, kxlib.JobDataItem) for i in items)
    with_points = [i for i in items if i.values[:2] in [(x, y) for _, x, y in MOVES]]
    assert [i.values for i in with_points] == [(x, y) for _, x, y in MOVES]
    move, line1, line2 = with_points
    assert line1.kind == line2.kind != move.kind
    # The library's item list is emptied again, and a second read gives the same items.
    assert kxlib.raw.KX_UFile_GetFirstData(ctypes.byref(kxlib.raw.KX_JobDataItem())) == 1
    assert kxlib.read_job_file(path) == items


def test_files_that_are_not_jobs(tmp_path):
    text = tmp_path / "notes.txt"
    text.write_text("not a job")
    assert kxlib.is_job_file(text) is False
    with pytest.raises(kxlib.KxError) as failure:
        kxlib.read_job_file(text)
    assert (failure.value.function, failure.value.status) == ("KX_UFile_Load", 2)
    # The meaning is the library's own text of that function's status.
    assert failure.value.meaning == "not a job file (the former items are kept)"
    assert str(failure.value).endswith(": not a job file (the former items are kept)")
    with pytest.raises(kxlib.KxError) as failure:
        kxlib.is_job_file(tmp_path / "missing.job")
    assert (failure.value.function, failure.value.status) == ("KX_IsValidUFile", 65535)
