"""Job files from Python: composed through the raw layer, read back as records."""

import ctypes
import os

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


def test_item_kinds_match_the_constants_of_the_header():
    # Each of kxlib.h's item kind constants must be a kind of the enum.
    constants = {name: value for name, value in vars(kxlib.raw).items()
                 if name.startswith(("KX_ITEM_", "KX_KIND_")) and isinstance(value, int)}
    for name, value in constants.items():
        assert value in kxlib.ItemKind.__members__.values(), name
    assert kxlib.ItemKind(1025) is kxlib.ItemKind.LINE and len(set(kxlib.ItemKind)) == len(kxlib.ItemKind)
    # And the enum is the header's list itself: every kind named there, by the same name.
    header = {name[len("KX_ITEM_"):]: value for name, value in constants.items() if name.startswith("KX_ITEM_")}
    assert header == {kind.name: kind.value for kind in kxlib.ItemKind}


def test_flag_information_material_layer_and_conversion(tmp_path):
    path = tmp_path / "flags.job"
    words = (0x01020304, 0x7F000001, 0, 0x11223344, 0x55667788)
    with kxlib.JobFile.compose(path) as job:
        job.flag_info(words)
        job.material_layer(3)
        job.move_to(1.0, 2.0)
    jobfile = kxlib.JobFile(path)
    assert jobfile.is_valid() and jobfile.flag_info() == words
    jobfile.set_material_layer(7)
    assert jobfile.items() == kxlib.read_job(path)
    with pytest.raises(IndexError):
        jobfile.set_material_layer(51)
    converted = jobfile.convert_to_extended(tmp_path / "extended.job")
    assert converted.is_valid()
    assert [i for i in converted.items() if i.kind == kxlib.ItemKind.MOVE] == [
        kxlib.JobItem(kxlib.ItemKind.MOVE, (1.0, 2.0))]
    with pytest.raises(kxlib.KxError) as failure:
        kxlib.JobFile(tmp_path / "missing.job").flag_info()
    assert (failure.value.function, failure.value.status) == ("KX_UFile_GetFlagInfo", 1)


@pytest.mark.parametrize("path", ["caf\u00e9.job", b"bytes.job"])
def test_paths_as_str_bytes_and_pathlike(tmp_path, path):
    full = tmp_path / os.fsdecode(path)
    with kxlib.JobFile.compose(os.fsencode(full) if isinstance(path, bytes) else str(full)) as job:
        job.line_to(1.0, 1.0)
    assert kxlib.is_job_file(full) and kxlib.is_job_file(str(full)) and kxlib.is_job_file(os.fsencode(full))
    with pytest.raises(ValueError):
        kxlib.is_job_file(str(full) + "\0")
