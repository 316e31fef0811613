"""Composing jobs: straight down a Link (`with link.compose() as job:`) or into a job
file (`with JobFile.compose(path) as job:`). Lengths are millimetres as floats, powers
percent, speeds millimetres per time unit."""

from __future__ import annotations

import ctypes
import os
from contextlib import contextmanager
from typing import TYPE_CHECKING, Iterable, Iterator, Optional, Sequence, Tuple, Union

from ._text import PathLike, Text, encode, path as encode_path
from .records import MoveMode
from .session import Session

if TYPE_CHECKING:
    from .link import Link

Point = Tuple[float, float]
Pair = Union[float, Tuple[float, float]]


def _index(value: int, low: int, high: int, what: str) -> int:
    value = int(value)
    if not low <= value <= high:
        raise IndexError(f"{what} {value} is outside {low}..{high}")
    return value


def _flags(values: Sequence[object], count: int, what: str) -> Tuple[int, ...]:
    if len(values) != count:
        raise ValueError(f"{what} takes {count} switches, not {len(values)}")
    return tuple(1 if v else 0 for v in values)


def _xy(point: Point) -> Tuple[float, float]:
    x, y = point
    return float(x), float(y)


class Job:
    """A job in composition. Made by Link.compose() or JobFile.compose(); used in a
    with-block, which starts the job and ends it (end of job, everything pushed out, the
    file closed). Leaving the block by an exception does not end the job: a direct job is
    left unfinished on the controller (Link.stop() abandons it), a job file is closed and
    removed so that no half-written job is left behind.

    A job belongs to one session; compose one job per Link at a time."""

    def __init__(self, session: Session, link: Optional["Link"], target: Optional[bytes],
                 name: Optional[bytes], start: bool):
        self._session = session
        self._link = link
        self._target = target
        self._name = name
        self._start = start
        self._open = False
        self._owns_session = False

    @classmethod
    def _direct(cls, link: "Link", name: Optional[Text], start: bool) -> "Job":
        return cls(link.session, link, None, encode(name, "document name") if name is not None else None, start)

    @classmethod
    def _file(cls, path: PathLike, start: bool) -> "Job":
        job = cls(Session(), None, encode_path(path), None, start)
        job._owns_session = True
        return job

    @property
    def path(self) -> Optional[str]:
        """The job file being written; None for a job sent down the link."""
        return os.fsdecode(self._target) if self._target is not None else None

    def _call(self, function: str, *args: object) -> None:
        if not self._open:
            raise RuntimeError("the job is not open: compose inside its with-block")
        self._session.call(function, *args)

    def __enter__(self) -> "Job":
        with self._session.selected():
            if self._name is not None:
                self._session.call("KX_StrtDownFile", self._name)
            self._session.call("KX_StrtWFile", self._target)
            self._open = True
            if self._start:
                self.start_processing()
        return self

    def __exit__(self, kind: object, value: object, traceback: object) -> None:
        try:
            if kind is None:
                self.end()
            elif self._target is not None and self._open:
                # Closes the file through the library, then takes the partial job away.
                self._open = False
                try:
                    self._session.call("KX_wSetFileEnd")
                except Exception:
                    pass
                try:
                    os.remove(self._target)
                except OSError:
                    pass
        finally:
            self._open = False
            if self._owns_session:
                self._session.close()

    def end(self) -> None:
        """Ends the job: the line length and end of job, everything pushed out, the file
        closed. The with-block calls it; nothing can be composed after."""
        self._call("KX_wSetFileEnd")
        self._open = False

    # ---- processing and motion ----------------------------------------------------------

    def start_processing(self) -> None:
        """The start of processing, with which every job begins (the with-block writes it)."""
        self._call("KX_wStrtProcess")

    def absolute_processing(self) -> None:
        """Absolute processing."""
        self._call("KX_wSetAbsProcess")

    def move_to(self, x: float, y: float) -> None:
        """Travels to (x, y) mm without processing."""
        self._call("KX_wMoveTo", float(x), float(y))

    def line_to(self, x: float, y: float) -> None:
        """Processes a line to (x, y) mm."""
        self._call("KX_wLineTo", float(x), float(y))

    def polyline(self, points: Iterable[Point], *, closed: bool = False) -> None:
        """Travels to the first point and processes lines through the others (back to the
        first when closed)."""
        points = [_xy(p) for p in points]
        if not points:
            return
        self.move_to(*points[0])
        for point in points[1:] + (points[:1] if closed else []):
            self.line_to(*point)

    def block_end(self) -> None:
        """The end of a block."""
        self._call("KX_wSetBlockEnd")

    def temporary_end(self) -> None:
        """A temporary end; pushes out everything buffered."""
        self._call("KX_wTempEnd")

    def process_area(self, top_left: Point, bottom_right: Point) -> None:
        """The corners of the processed area (mm)."""
        self._call("KX_wSetProcessTopLeft", *_xy(top_left))
        self._call("KX_wSetProcessBottomRight", *_xy(bottom_right))

    def document_bounds(self, minimum: Point, maximum: Point) -> None:
        """The document's minimum and maximum points (mm)."""
        self._call("KX_wSetDocMinPoint", *_xy(minimum))
        self._call("KX_wSetDocMaxPoint", *_xy(maximum))

    def reference_point_mode(self, mode: int) -> None:
        """The reference point mode (1, 2 or another value)."""
        self._call("KX_wSetRefPointMode", int(mode))

    # ---- layers, speeds and powers ------------------------------------------------------

    def layer_count(self, count: int) -> None:
        """The number of layers (below 128)."""
        self._call("KX_wPListMaxLayer", int(count))

    def layer(self, layer: int, *, speed: Optional[float] = None, min_power: Optional[float] = None,
              max_power: Optional[float] = None, laser: int = 1, colour: Optional[int] = None,
              bounds: Optional[Tuple[Point, Point]] = None, second_bounds_form: bool = False) -> None:
        """Settings of layer 0..127: speed (mm per time unit), minimum and maximum power
        (percent) of `laser` (1..16), colour (32 bits), bounds ((min x, min y), (max x, max y))."""
        layer = _index(layer, 0, 127, "layer")
        laser = _index(laser, 1, 16, "laser")
        with self._session.selected():
            if speed is not None:
                self._call("KX_wPListVel", layer, float(speed))
            for function, value in (("KX_wPListMinP", min_power), ("KX_wPListMaxP", max_power)):
                if value is not None:
                    self._call(function if laser <= 2 else function + "Ex", layer, laser, float(value))
            if colour is not None:
                self._call("KX_wPListColor", layer, int(colour) & 0xFFFFFFFF)
            if bounds is not None:
                suffix = "Ex" if second_bounds_form else ""
                self._call("KX_wSetPListMinPoint" + suffix, layer, *_xy(bounds[0]))
                self._call("KX_wSetPListMaxPoint" + suffix, layer, *_xy(bounds[1]))

    def use_layer(self, layer: int, *, work_mode: Optional[int] = None, device: Optional[int] = None,
                  blower: Optional[bool] = None) -> None:
        """Processing continues on layer 0..127, with its work mode (1..4), device and blower."""
        self._call("KX_wSetLayerNum", _index(layer, 0, 127, "layer"))
        if work_mode is not None:
            self._call("KX_wSetWorkMode", int(work_mode))
        if device is not None:
            self._call("KX_wSetLayerDevice", int(device))
        if blower is not None:
            self._call("KX_wSetLayerBlower", 1 if blower else 0)

    def material_layer(self, layer: int) -> None:
        """The material layer 1..50."""
        self._call("KX_wSetMatLayer", _index(layer, 1, 50, "material layer"))

    def speeds(self, *, axis: Optional[float] = None, forced_engraving: Optional[float] = None) -> None:
        """The axis speed and the forced engraving speed (mm per time unit)."""
        if axis is not None:
            self._call("KX_wSetAxisVel", float(axis))
        if forced_engraving is not None:
            self._call("KX_wSetForceEngVel", float(forced_engraving))

    def laser_delays(self, *, on: Optional[float] = None, off: Optional[float] = None,
                     on2: Optional[float] = None, off2: Optional[float] = None) -> None:
        """Laser on and off delays of laser 1 (on, off) and laser 2 (on2, off2)."""
        for function, value in (("KX_wLaserOn", on), ("KX_wLaserOff", off), ("KX_wLaserOn2", on2),
                                ("KX_wLaserOff2", off2)):
            if value is not None:
                self._call(function, float(value))

    def laser_interval(self, interval: float) -> None:
        """The laser interval (at most 40; 0 or less writes nothing)."""
        self._call("KX_wSetLaserInterval", float(interval))

    def power(self, *, minimum: Optional[float] = None, maximum: Optional[float] = None,
              through: Optional[float] = None, laser: int = 1) -> None:
        """The job's minimum, maximum and through power (percent) of laser 1..16."""
        laser = _index(laser, 1, 16, "laser")
        for function, value in (("KX_wSetMinPowerEx", minimum), ("KX_wSetMaxPowerEx", maximum),
                                ("KX_wSetThroughPowerEx", through)):
            if value is not None:
                self._call(function, laser, float(value))

    def powers(self, *, minimum: Optional[Pair] = None, maximum: Optional[Pair] = None,
               immediate: Optional[Pair] = None, end: Optional[Pair] = None,
               through: Optional[Pair] = None) -> None:
        """Powers (percent) of laser 1, or of lasers 1 and 2 given as a pair."""
        for function, value in (("KX_ExwSetMinPower", minimum), ("KX_ExwSetMaxPower", maximum),
                                ("KX_ExwSetImdPower", immediate), ("KX_ExwSetEndPower", end)):
            if value is not None:
                if isinstance(value, tuple):
                    self._call(function, float(value[0]), float(value[1]), 1)
                else:
                    self._call(function, float(value), 0.0, 0)
        if through is not None:
            values = through if isinstance(through, tuple) else (through,)
            for laser, value in enumerate(values, start=1):
                self._call("KX_wSetThroughPower", laser, float(value))

    def laser_tubes(self, *enabled: bool) -> None:
        """Switches the laser tubes: two or four switches."""
        if len(enabled) == 4:
            self._call("KX_wEnLaserTubeEx", *_flags(enabled, 4, "laser_tubes"))
        else:
            self._call("KX_wEnLaserTube", *_flags(enabled, 2, "laser_tubes"))

    def extension_io(self, *enabled: bool) -> None:
        """Switches the four extension inputs/outputs."""
        self._call("KX_wEnExIO", *_flags(enabled, 4, "extension_io"))

    # ---- arrays and elements ------------------------------------------------------------

    @contextmanager
    def array(self, value: int = 0, *, copies: Tuple[int, int] = (1, 1), spacing: Point = (0.0, 0.0),
              step: Optional[Point] = None, mirror: Optional[Sequence[bool]] = None,
              bounds: Optional[Tuple[Point, Point]] = None) -> Iterator["Job"]:
        """An array around what the block composes: `with job.array(copies=(3, 2), spacing=(10, 10)):`."""
        self._call("KX_wArrayStrt", int(value))
        self._call("KX_wArrayRepeat", int(copies[0]), int(copies[1]), *_xy(spacing))
        if step is not None:
            self._call("KX_wArrayAdd", *_xy(step))
        if mirror is not None:
            self._call("KX_wArrayMirror", *_flags(mirror, 4, "mirror"))
        if bounds is not None:
            self._call("KX_wArrayMinPoint", *_xy(bounds[0]))
            self._call("KX_wArrayMaxPoint", *_xy(bounds[1]))
        yield self
        self._call("KX_wArrayEnd")

    def feed_repeat(self, count: int, distance: float) -> None:
        """Feed repeat: how often, and how far (mm)."""
        self._call("KX_wSetFeedRepeat", int(count), float(distance))

    def element_flag(self) -> None:
        """The element flag."""
        self._call("KX_wSetElementFlag")

    def element_indexes(self, *, highest: Optional[int] = None, highest_name: Optional[int] = None,
                        index: Optional[int] = None, name_index: Optional[int] = None,
                        current: Optional[int] = None) -> None:
        """Element indexes (each 0..9): the highest element and element name index, the
        element and element name index, the current element."""
        for function, value in (("KX_wSetElementMaxIndex", highest), ("KX_wSetElementNameMaxIndex", highest_name),
                                ("KX_wSetElementIndex", index), ("KX_wSetElementNameIndex", name_index),
                                ("KX_wSetCurElementIndex", current)):
            if value is not None:
                self._call(function, _index(value, 0, 9, "element index"))

    def element_name(self, name: Text) -> None:
        """The element's name, 1..8 characters."""
        data = encode(name, "element name")
        self._call("KX_wSetElementName", data, len(data))

    def element_count_name(self, index: int, name: Text) -> None:
        """The name (1..8 characters) of element counter `index` (below 128)."""
        data = encode(name, "element counter name")
        self._call("KX_wSetElementCountName", int(index), data, len(data))

    @contextmanager
    def counted_element(self, index: int, count: Optional[int] = None) -> Iterator["Job"]:
        """A counted element 0..9 around what the block composes (count: 1..50 copies)."""
        index = _index(index, 0, 9, "element index")
        if count is None:
            self._call("KX_wSetElementCountStart", index)
        else:
            self._call("KX_wSetElementCountStartEx", index, int(count))
        yield self
        self._call("KX_wSetElementCountEnd")

    def element_target(self, index: int, target: int) -> None:
        """The target count of element 0..9."""
        self._call("KX_wSetElementTargetNum", _index(index, 0, 9, "element index"), int(target))

    def element_array(self, *, copies: Tuple[int, int], spacing: Point, step: Optional[Point] = None,
                      mirror: Optional[Sequence[bool]] = None,
                      bounds: Optional[Tuple[Point, Point]] = None) -> None:
        """The element's array: copies, spacing, step, mirroring and bounds (mm)."""
        self._call("KX_wSetElementArray", int(copies[0]), int(copies[1]), *_xy(spacing))
        if step is not None:
            self._call("KX_wSetElementArrayAdd", *_xy(step))
        if mirror is not None:
            self._call("KX_wSetElementArrayMirror", *_flags(mirror, 4, "mirror"))
        if bounds is not None:
            self._call("KX_wSetElementArrayMinPoint", *_xy(bounds[0]))
            self._call("KX_wSetElementArrayMaxPoint", *_xy(bounds[1]))

    def block_cutting(self, on: bool) -> None:
        """Block cutting on or off."""
        self._call("KX_wSetEnableBlockCutting", 1 if on else 0)

    def feed_auto_calibration(self, on: bool) -> None:
        """Feed auto calibration on or off."""
        self._call("KX_wSetFeedAutoCal", 1 if on else 0)

    def flag_info(self, data: Union[bytes, Sequence[int]]) -> None:
        """Flag information: bytes, or 32-bit words (each written as four bytes, most
        significant first)."""
        if not isinstance(data, (bytes, bytearray)):
            data = b"".join(int(w).to_bytes(4, "big") for w in data)
        buffer = (ctypes.c_uint8 * len(data)).from_buffer_copy(bytes(data))
        self._call("KX_wSetFlagInfo", buffer, len(data))

    # ---- auxiliary axes, offsets, delays and I/O ----------------------------------------

    def axis_move(self, axis: int, position: float, mode: MoveMode = MoveMode.ABSOLUTE, *,
                  extended: bool = False) -> None:
        """Moves auxiliary axis 1..4 (mm) in the base command form, which job file readers
        report; extended: the extended form, axes 1..6."""
        if extended:
            self._call("KX_wAxisMoveEx", _index(axis, 1, 6, "axis"), float(position), int(mode))
        else:
            self._call("KX_wAxisMove", _index(axis, 1, 4, "axis"), float(position), 0.0, int(mode))

    def axis_move_xy(self, x: float, y: float, mode: MoveMode = MoveMode.ABSOLUTE) -> None:
        """Moves X and Y together (mm) as an axis move."""
        self._call("KX_wAxisMoveXY", float(x), float(y), int(mode))

    def relative_axis_move(self, axis: int, distance: float, *, line: bool = False) -> None:
        """A relative move (a line when `line`) of an axis (mm)."""
        self._call("KX_AxisRelMove", int(axis) & 0x3F, float(distance), 1 if line else 0)

    def zero_axis(self, axis: int) -> None:
        """Sets the zero of axis 1..8."""
        self._call("KX_wZeroAxis", _index(axis, 1, 8, "axis"))

    def map_axes(self, *, z: Optional[int] = None, u: Optional[int] = None) -> None:
        """The Z and U axis mappings, 0..3."""
        if z is not None:
            self._call("KX_wMapAxisZ", int(z))
        if u is not None:
            self._call("KX_wMapAxisU", int(u))

    def delay(self, delay: int) -> None:
        """A delay, in the controller's unit."""
        self._call("KX_wAddDelay", int(delay))

    def offsets(self, *, pen: Optional[Point] = None, laser: Optional[Point] = None,
                display: Optional[Point] = None, second_laser: Optional[bool] = None) -> None:
        """Pen, laser and display offsets (mm); the second laser's offset on or off."""
        if pen is not None:
            self._call("KX_wSetPenOffset", *_xy(pen))
        if laser is not None:
            self._call("KX_wSetLaserOffset", *_xy(laser))
        if display is not None:
            self._call("KX_wSetDisplayOffset", *_xy(display))
        if second_laser is not None:
            self._call("KX_wEnLaser2Offset", 1 if second_laser else 0)

    def set_outputs(self, first: int, second: int) -> None:
        """Sets the extension outputs from within the job."""
        self._call("KX_Ex_wOutput", int(first), int(second))

    def wait_inputs(self, first: int, second: int) -> None:
        """Waits for the extension inputs from within the job."""
        self._call("KX_Ex_wWaitInput", int(first), int(second))

    def work_limit(self, limit: int) -> None:
        """The job's work-number limit."""
        self._call("KX_wSetFileWorkNumLmt", int(limit))
