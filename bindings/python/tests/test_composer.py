"""Composing jobs through Job: into a file read back item by item, down the link into a
stored document, and the composer's refusals."""

import os

import pytest

import kxlib
from kxlib import ItemKind as K

POWER = 0.01  # percent as the 14-bit wire form carries it


def compose_sample(job):
    job.layer(0, speed=100.0, min_power=20.0, max_power=80.0, colour=0xFF0000)
    job.use_layer(0, work_mode=1, blower=True)
    job.laser_delays(on=1.5, off=2.0)
    job.powers(minimum=(10.0, 15.0), immediate=50.0)
    job.move_to(10.0, 20.0)
    job.line_to(30.5, 20.0)
    job.line_to(30.5, -5.25)
    with job.array(copies=(3, 2), spacing=(40.0, 30.0)):
        job.polyline([(0, 0), (5, 0), (5, 5)], closed=True)
    job.axis_move(3, 12.5, kxlib.MoveMode.RELATIVE)
    job.delay(250)
    job.document_bounds((0, -5.25), (30.5, 20))


SAMPLE_ITEMS = [
    (K.START_PROCESSING, ()),
    (K.LAYER_SPEED, (0, 100.0)),
    (K.LAYER_MIN_POWER, (0, 1, 20.0)),
    (K.LAYER_MAX_POWER, (0, 1, 80.0)),
    (K.LAYER_COLOUR, (0, 0xFF0000)),
    (K.LAYER_NUMBER, (0,)),
    (K.WORK_MODE, (1,)),
    (K.BLOWER, (1,)),
    (K.LASER_ON_DELAY, (1.5,)),
    (K.LASER_OFF_DELAY, (2.0,)),
    (K.MIN_POWER, (1, 10.0)),
    (K.MIN_POWER, (2, 15.0)),
    (K.IMMEDIATE_POWER, (1, 50.0)),
    (K.MOVE, (10.0, 20.0)),
    (K.LINE, (30.5, 20.0)),
    (K.LINE, (30.5, -5.25)),
    (K.ARRAY_START, (0,)),
    (K.ARRAY_REPEAT, (3, 2, 40.0, 30.0)),
    (K.MOVE, (0.0, 0.0)),
    (K.LINE, (5.0, 0.0)),
    (K.LINE, (5.0, 5.0)),
    (K.LINE, (0.0, 0.0)),
    (K.ARRAY_END, ()),
    (K.AXIS_MOVE, (3, 12.5, 0, 2)),
    (K.DELAY, (250,)),
    (K.DOCUMENT_MIN_POINT, (0.0, -5.25)),
    (K.DOCUMENT_MAX_POINT, (30.5, 20.0)),
    (K.END, ()),
]


def test_a_composed_job_file_reads_back_item_by_item(tmp_path):
    path = tmp_path / "sample.job"
    with kxlib.JobFile.compose(path) as job:
        assert job.path == str(path)
        compose_sample(job)
    items = kxlib.read_job(path)
    assert [i.kind for i in items] == [kind for kind, _ in SAMPLE_ITEMS]
    for item, (kind, values) in zip(items, SAMPLE_ITEMS):
        assert isinstance(item.kind, kxlib.ItemKind)
        assert item.values == pytest.approx(values, abs=POWER), kind.name


def test_a_job_composed_down_the_link_is_stored_under_its_name(start_sim):
    with kxlib.Link.open_network(start_sim(), local_port=0) as link:
        for name in ("square", b"circle"):
            with link.compose(name=name) as job:
                job.layer(0, speed=50.0)
                job.polyline([(0, 0), (20, 0), (20, 20), (0, 20)], closed=True)
        assert link.documents.names() == ["square", "circle"]


def test_a_failed_block_leaves_no_half_written_job_file(tmp_path):
    path = tmp_path / "broken.job"
    with pytest.raises(ZeroDivisionError):
        with kxlib.JobFile.compose(path) as job:
            job.move_to(1.0, 1.0)
            1 / 0
    assert not path.exists()
    # The composer is free again for the next job.
    with kxlib.JobFile.compose(path) as job:
        job.line_to(1.0, 1.0)
    assert kxlib.is_job_file(path)


@pytest.mark.parametrize("compose", [
    lambda job: job.layer(128, speed=1.0),
    lambda job: job.layer(0, min_power=5.0, laser=17),
    lambda job: job.element_indexes(index=10),
    lambda job: job.counted_element(10).__enter__(),
    lambda job: job.axis_move(5, 1.0),
    lambda job: job.axis_move(7, 1.0, extended=True),
    lambda job: job.zero_axis(0),
    lambda job: job.material_layer(51),
])
def test_documented_ranges_are_refused_before_anything_is_written(tmp_path, compose):
    path = tmp_path / "ranges.job"
    with kxlib.JobFile.compose(path) as job:
        with pytest.raises(IndexError):
            compose(job)
    assert [i.kind for i in kxlib.read_job(path)] == [K.START_PROCESSING, K.END]


@pytest.mark.parametrize("compose,function", [
    (lambda job: job.element_name("ninechars"), "KX_wSetElementName"),
    (lambda job: job.element_name(""), "KX_wSetElementName"),
    (lambda job: job.layer_count(200), "KX_wPListMaxLayer"),
])
def test_refusals_of_the_library_raise_kx_error(tmp_path, compose, function):
    with kxlib.JobFile.compose(tmp_path / "refused.job") as job:
        with pytest.raises(kxlib.KxError) as failure:
            compose(job)
        assert (failure.value.function, failure.value.status) == (function, 1)


@pytest.mark.parametrize("name,error", [
    ("caf\u00e9", None),        # a Latin-1 character is 8-bit text
    (b"raw\xffname", None),
    ("\u4e2d\u6587", ValueError),  # not 8-bit text
    ("nul\0", ValueError),
    (42, TypeError),
])
def test_text_arguments_take_str_and_bytes(tmp_path, name, error):
    with kxlib.JobFile.compose(tmp_path / "text.job") as job:
        if error is None:
            job.element_name(name)
        else:
            with pytest.raises(error):
                job.element_name(name)


def test_composing_outside_the_block_is_refused(tmp_path):
    job = kxlib.JobFile.compose(tmp_path / "late.job")
    with pytest.raises(RuntimeError):
        job.move_to(0.0, 0.0)
    with job:
        pass
    with pytest.raises(RuntimeError):
        job.line_to(1.0, 1.0)
    assert os.path.exists(tmp_path / "late.job")
