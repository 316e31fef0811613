"""Link: the connection to one controller, with the library's session it owns. Methods
hand back Python values and raise KxError where the C function returns a failure."""

from __future__ import annotations

import ctypes
import datetime
import threading
from typing import TYPE_CHECKING, Any, Callable, Optional, Tuple, Union

from . import raw
from ._text import PathLike, Text, encode, decode
from .errors import ClockNotSetError, KxError, check
from .packing import RAW_SIZE, WIDE_SIZE, pack_value, unpack_value
from .records import LibVersion, MachineStatus, Model, MoveMode, RunInfo
from .session import _DEFAULT_LOCK, HAS_SESSIONS, Session
from . import _progress

if TYPE_CHECKING:
    from .composer import Job
    from .documents import Documents
    from .params import Parameters, ServiceCounters, ControllerLog

#: A progress callback: called with (pieces sent, pieces in all).
Progress = Callable[[int, int], Any]


def lib_version() -> LibVersion:
    """The version of the library that is loaded (not of the header it was built from)."""
    major, minor, patch = ctypes.c_uint32(), ctypes.c_uint32(), ctypes.c_uint32()
    check("KX_GetLibVersion", raw.KX_GetLibVersion(ctypes.byref(major), ctypes.byref(minor), ctypes.byref(patch)))
    return LibVersion(major.value, minor.value, patch.value)


def set_card_type(model_code: int) -> None:
    """Configures the controller model of the default session for its next open (a
    model code such as Model.M3)."""
    check("KX_SetCardType", raw.KX_SetCardType(int(model_code)))


def card_type(address: str, *, mode: int = 1, port: int = 0) -> Optional[Model]:
    """Asks the controller at `address` for its model: opens a link of its own, reads the
    board id and closes it. None for a board the library does not know."""
    code = ctypes.c_uint32()
    if not HAS_SESSIONS and Link._open is not None:
        raise RuntimeError("card_type opens and closes the library's one link, which a Link holds open")
    with Session() as session:
        session.call("KX_GetCardType", mode, port, encode(address, "address"), ctypes.byref(code))
    try:
        return Model(code.value)
    except ValueError:
        return None


def call(function: str, *args: Any) -> None:
    """Calls the KX_ function of that name and raises KxError unless it returns 0: the
    short way to any function the objects have no method for. It acts on the calling
    thread's session: the default session, or a Link's inside `with link.session.selected():`.
    A str argument where the function takes text is passed as the library's 8-bit text."""
    c_function = getattr(raw, function)
    types = c_function.argtypes or []
    args = tuple(encode(a, f"argument {i + 1} of {function}")
                 if isinstance(a, str) and i < len(types) and types[i] is ctypes.c_char_p else a
                 for i, a in enumerate(args))
    with _DEFAULT_LOCK:
        check(function, c_function(*args))


def _buffer(data: bytes) -> ctypes.Array:
    return (ctypes.c_uint8 * len(data)).from_buffer_copy(data)


def _in_range(value: int, low: int, high: int, what: str) -> int:
    value = int(value)
    if not low <= value <= high:
        raise IndexError(f"{what} {value} is outside {low}..{high}")
    return value


_HOMING = {"xy": "KX_HomeXY", "z": "KX_HomeZ", "u": "KX_HomeU", "a": "KX_HomeA", "b": "KX_HomeB"}


class Link:
    """The link to one controller, opened with open_network, open_stream, open_serial or
    open_usb and closed with close() or at the end of a with-block.

    Each Link owns a library session, so several controllers can be driven at once, one
    Link each, from one thread or several (see kxlib.session). Where the loaded library
    keeps no sessions only one Link can be open at a time."""

    _open: Optional["Link"] = None
    _token = object()
    _guard = threading.Lock()

    def __init__(self, session: Session, _token: object = None):
        if _token is not Link._token:
            raise TypeError("use Link.open_network, open_stream, open_serial or open_usb")
        self._session = session
        self._closed = False

    # ---- opening and closing -------------------------------------------------------------

    @classmethod
    def _open_with(cls, mode: int, port: int, address: Optional[bytes], model: Optional[int],
                   configure: Callable[[Session], None]) -> "Link":
        with cls._guard:
            if not HAS_SESSIONS and cls._open is not None:
                raise RuntimeError("a Link is already open; this library keeps only one")
            session = Session()
            try:
                with session.selected():
                    configure(session)
                    if model is not None:
                        session.call("KX_SetCardType", int(model))
                    session.call("KX_Open", mode, port, address)
            except BaseException:
                session.close()
                raise
            link = cls(session, cls._token)
            if not HAS_SESSIONS:
                cls._open = link
            return link

    @classmethod
    def open_network(cls, address: Text, *, local_port: Optional[int] = None, stream: Optional[bool] = None,
                     model: Optional[int] = None, model_code: Optional[int] = None) -> "Link":
        """Opens the network link to the controller at dotted IPv4 `address`.

        local_port: the local port to bind (0 for any free one); None keeps the library's
        standard port. stream: force the stream link on or off; None leaves it as the
        model sets it. model: the controller model (a Model or model code) to expect;
        None keeps the session's (M3 in a new session). model_code is the older name."""
        encoded = encode(address, "address")

        def configure(session: Session) -> None:
            if local_port is None:
                session.call("KX_SetIPPort", 0, 0)
            else:
                session.call("KX_SetIPPort", 1, int(local_port))
            if model is not None or model_code is not None:
                session.call("KX_SetCardType", int(model if model is not None else model_code))
            if stream is not None:
                session.call("KX_SetTCPOnOff", 1 if stream else 0)

        return cls._open_with(1, 0, encoded, None, configure)

    @classmethod
    def open_stream(cls, address: Text, *, model: Optional[int] = None) -> "Link":
        """Opens the stream (TCP) link to the controller at `address`."""
        return cls.open_network(address, stream=True, model=model)

    @classmethod
    def open_serial(cls, port: int = 0, *, model: Optional[int] = None,
                    model_code: Optional[int] = None) -> "Link":
        """Opens a serial link: COM port `port` (3..256; COM n is /dev/ttyS(n-1) on POSIX),
        or with 0..2 the USB serial adapter or else the FTDI USB device the library finds."""
        chosen = model if model is not None else model_code
        return cls._open_with(0, int(port), None, chosen, lambda session: None)

    @classmethod
    def open_usb(cls, *, model: Optional[int] = None) -> "Link":
        """Opens the USB link: the USB serial adapter, else FTDI USB device 0."""
        return cls._open_with(0, 0, None, model, lambda session: None)

    @property
    def session(self) -> Session:
        """The library session this Link owns."""
        return self._session

    @property
    def closed(self) -> bool:
        """True once the Link is closed."""
        return self._closed

    def close(self) -> None:
        """Closes the link and ends its session. Closing twice is harmless."""
        with self._guard:
            if self._closed:
                return
            self._closed = True
            try:
                self._session.call("KX_Close")
            finally:
                self._session.close()
                if Link._open is self:
                    Link._open = None

    def __enter__(self) -> "Link":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        return f"<kxlib.Link {'closed' if self._closed else 'open'} session={self._session.number}>"

    def _call(self, function: str, *args: Any, ok: tuple = (0,)) -> int:
        if self._closed:
            raise RuntimeError("the Link is closed")
        return self._session.call(function, *args, ok=ok)

    def _value(self, function: str, ctype: type, *args: Any) -> Any:
        out = ctype()
        self._call(function, *args, ctypes.byref(out))
        return out.value

    # ---- the views of this controller -----------------------------------------------------

    @property
    def documents(self) -> "Documents":
        """The documents stored on the controller, as a sequence-like view."""
        from .documents import Documents
        return Documents(self)

    @property
    def parameters(self) -> "Parameters":
        """The machine parameters: the user and vendor records, live access, backups."""
        from .params import Parameters
        return Parameters(self)

    @property
    def counters(self) -> "ServiceCounters":
        """The controller's service counters and settings."""
        from .params import ServiceCounters
        return ServiceCounters(self)

    @property
    def log(self) -> "ControllerLog":
        """The controller's event log, 256 entries."""
        from .params import ControllerLog
        return ControllerLog(self)

    def document_count(self) -> int:
        """The number of stored documents (len(link.documents))."""
        return len(self.documents)

    def document_name(self, number: int) -> str:
        """The name of document 1..document_count(); IndexError for another number."""
        return self.documents[number].name

    def compose(self, *, name: Optional[Text] = None, start: bool = True) -> "Job":
        """A job composed straight down the link: `with link.compose() as job: ...`.
        With `name` the job is stored on the controller as a document of that name.
        start: begin with the start of processing (as a job must)."""
        from .composer import Job
        return Job._direct(self, name, start)

    # ---- raw sending --------------------------------------------------------------------

    def send_command(self, data: bytes) -> None:
        """Sends clear bytes as one frame (the library scrambles a copy)."""
        self._call("KX_SendCommand", _buffer(bytes(data)), len(data))

    def write_port(self, data: bytes) -> None:
        """Sends already scrambled bytes unchanged as one frame."""
        self._call("KX_WritePort", _buffer(bytes(data)), len(data))

    # ---- registers ----------------------------------------------------------------------

    def read_register(self, address: int, *, signed: bool = False, second_form: bool = False) -> int:
        """A register's 32-bit value (signed=True: as a signed number). second_form: the
        controller's second read command."""
        value = (ctypes.c_uint8 * RAW_SIZE)()
        self._call("KX_ReadParam2" if second_form else "KX_ReadParam", address, value)
        return unpack_value(bytes(value), signed=signed)

    def write_register(self, address: int, value: int) -> None:
        """Writes a 32-bit value (signed or unsigned) to a register."""
        self._call("KX_WriteParam", address, _buffer(pack_value(value)))

    def read_wide(self, address: int) -> bytes:
        """The ten bytes of a wide register, as the controller sent them."""
        value = (ctypes.c_uint8 * WIDE_SIZE)()
        self._call("KX_ReadParam_New", address, value)
        return bytes(value)

    def write_wide(self, address: int, data: bytes) -> None:
        """Writes the ten bytes of a wide register."""
        if len(data) != WIDE_SIZE:
            raise ValueError(f"a wide register takes {WIDE_SIZE} bytes, not {len(data)}")
        self._call("KX_WriteParam_New", address, _buffer(bytes(data)))

    # ---- identity and status ------------------------------------------------------------

    def mainboard_version(self) -> str:
        """The mainboard's version text."""
        text = ctypes.create_string_buffer(raw.KX_MAINBOARD_VERSION_SIZE)
        self._call("KX_GetManiboardVer", text)
        return decode(text.raw)

    def machine_status(self) -> MachineStatus:
        """The flags of the status register."""
        status = raw.MachineStatus()
        self._call("KX_GetMachineStauts", ctypes.byref(status))
        return MachineStatus.from_raw(status)

    def is_moving(self) -> bool:
        """True while the machine moves."""
        return bool(self._value("KX_IsMove", ctypes.c_uint32))

    def axis_position(self, axis: int) -> float:
        """Position of axis 1..8 in millimetres; IndexError for another axis."""
        return self._value("KX_GetAxisPos", ctypes.c_double, _in_range(axis, 1, 8, "axis"))

    def positions(self) -> Tuple[float, ...]:
        """The positions of axes 1..8 in millimetres."""
        return tuple(self.axis_position(axis) for axis in range(1, 9))

    def run_info(self) -> RunInfo:
        """Three positions and the eight run flags."""
        info = raw.RunInfo()
        self._call("KX_ReadRunInfo", ctypes.byref(info))
        return RunInfo.from_raw(info)

    def warning(self) -> int:
        """The controller's warning word."""
        return self._value("KX_GetCardWarning", ctypes.c_uint32)

    def system_time(self) -> datetime.datetime:
        """The controller's clock, to the minute; ClockNotSetError when it holds no date."""
        parts = [ctypes.c_uint16() for _ in range(5)]
        self._call("KX_GetSystemTime", *(ctypes.byref(p) for p in parts))
        fields = tuple(p.value for p in parts)
        try:
            return datetime.datetime(*fields)
        except ValueError:
            raise ClockNotSetError("KX_GetSystemTime", fields) from None

    def set_system_time(self, when: Union[datetime.datetime, None] = None) -> None:
        """Sets the controller's clock to the minute (now when `when` is None)."""
        when = when or datetime.datetime.now()
        self._call("KX_SetSystemTime", when.year, when.month, when.day, when.hour, when.minute)

    # ---- process control and manual motion ----------------------------------------------

    def stop(self) -> None:
        """Stops the running job."""
        self._call("KX_StopProcess")

    def pause(self) -> None:
        """Pauses the running job."""
        self._call("KX_PauseProcess")

    def resume(self) -> None:
        """Resumes the paused job."""
        self._call("KX_RestoreProcess")

    def home(self, axes: str = "xy") -> None:
        """Homes "xy" (X and Y together), "z", "u", "a" or "b"."""
        try:
            function = _HOMING[axes.lower()]
        except KeyError:
            raise ValueError(f"no homing for {axes!r}: one of {', '.join(_HOMING)}") from None
        self._call(function)

    def home_xy(self) -> None:
        """Homes X and Y."""
        self._call("KX_HomeXY")

    def focus_z(self) -> None:
        """Focuses the Z axis."""
        self._call("KX_FocusZ")

    def key_down(self, key: int) -> None:
        """Presses panel key 16..28; IndexError for another key."""
        self._call("KX_KeyDown", _in_range(key, 16, 28, "key"))

    def key_up(self, key: int) -> None:
        """Releases panel key 0..12; IndexError for another key."""
        self._call("KX_KeyUp", _in_range(key, 0, 12, "key"))

    def ring(self, value: int) -> None:
        """Sets the beeper (14 bits)."""
        self._call("KX_SetRing", int(value) & 0xFFFF)

    def set_engrave_speed(self, speed: float) -> None:
        """The engraving speed, millimetres per time unit."""
        self._call("KX_SetEngVel", float(speed))

    def set_power(self, *, minimum: Optional[float] = None, maximum: Optional[float] = None,
                  laser: int = 1) -> None:
        """Sends the minimum and/or maximum power (percent) of laser 1..16 at once."""
        laser = _in_range(laser, 1, 16, "laser")
        if minimum is not None:
            self._call("KX_SetMinPowerEx", laser, float(minimum))
        if maximum is not None:
            self._call("KX_SetMaxPowerEx", laser, float(maximum))

    def set_power_range(self, minimum: Union[float, Tuple[float, float]],
                        maximum: Union[float, Tuple[float, float]]) -> None:
        """Minimum and maximum power (percent) of laser 1, or of lasers 1 and 2 given as pairs."""
        for function, value in (("KX_ExSetMinPower", minimum), ("KX_ExSetMaxPower", maximum)):
            first, second, both = _pair(value)
            self._call(function, first, second, both)

    def move_to(self, x: float, y: float, mode: MoveMode = MoveMode.ABSOLUTE) -> None:
        """Moves X and Y together (mm)."""
        self._call("KX_AxisMoveXY", float(x), float(y), int(mode))

    def move_axis(self, axis: int, position: float, mode: MoveMode = MoveMode.ABSOLUTE) -> None:
        """Moves axis 1..6 (mm); IndexError for another axis."""
        self._call("KX_AxisMoveEx", _in_range(axis, 1, 6, "axis"), float(position), int(mode))

    def show_text(self, text: Text) -> None:
        """Shows 1..120 bytes of text on the controller's panel."""
        data = encode(text, "panel text")
        self._call("KX_SendTextToHMI", _buffer(data), len(data))

    # ---- board and extension I/O --------------------------------------------------------

    def board_inputs(self) -> int:
        """The main board's input word, one bit per line."""
        return self._value("KX_Board_GetInput", ctypes.c_uint32)

    def board_outputs(self) -> int:
        """The main board's output word, one bit per line."""
        return self._value("KX_Board_GetOutput", ctypes.c_uint32)

    def set_board_output(self, line: int, on: bool) -> None:
        """Switches main-board output line 0..31; IndexError for another line."""
        self._call("KX_Board_Output", _in_range(line, 0, 31, "output line"), 1 if on else 0)

    def extension_inputs(self) -> int:
        """The extension board's input word."""
        return self._value("KX_Ex_GetInput", ctypes.c_uint32)

    def extension_outputs(self, *, job_form: bool = False) -> int:
        """The extension board's output word (job_form: asked through the job command set)."""
        return self._value("KX_Ex_wGetOutput" if job_form else "KX_Ex_GetOutput", ctypes.c_uint32)

    def set_extension_outputs(self, first: int, second: int) -> None:
        """Sets the extension board's two output words."""
        self._call("KX_Ex_Output", int(first), int(second))

    # ---- controller settings ------------------------------------------------------------

    def servo_delay(self) -> float:
        """The servo delay."""
        return self._value("KX_GetServoDelay", ctypes.c_double)

    def set_servo_delay(self, value: float) -> None:
        """Writes the servo delay."""
        self._call("KX_SetServoDelay", float(value))

    def controller_address(self) -> str:
        """The controller's own IPv4 address as dotted text."""
        parts = [ctypes.c_uint8() for _ in range(4)]
        self._call("KX_GetCardIP", *(ctypes.byref(p) for p in parts))
        return ".".join(str(p.value) for p in parts)

    def set_controller_address(self, address: str) -> None:
        """Sets the controller's own IPv4 address ("a.b.c.d")."""
        parts = address.split(".") if isinstance(address, str) else []
        if len(parts) != 4 or not all(p.isdigit() and int(p) < 256 for p in parts):
            raise ValueError(f"{address!r} is not a dotted IPv4 address")
        self._call("KX_SetCardIP", *(int(p) for p in parts))

    def panel_locked(self) -> bool:
        """True while the controller's panel is locked."""
        return self._call("KX_HMILock", ok=(0, 2)) == 0

    def unlock_panel(self) -> None:
        """Unlocks the controller's panel."""
        self._call("KX_HMIUnlock")

    def set_vision_mode(self, on: bool) -> None:
        """Switches the vision mode and makes the controller take its parameters."""
        self._call("KX_SetVisionModeOn" if on else "KX_SetVisionModeOff")

    def position_point(self) -> Tuple[float, float]:
        """The position point (mm)."""
        x, y = ctypes.c_double(), ctypes.c_double()
        self._call("KX_GetPositionPoint", ctypes.byref(x), ctypes.byref(y))
        return x.value, y.value

    def set_position_point(self, x: float, y: float) -> None:
        """Sets the position point (mm) and makes the controller take its parameters."""
        self._call("KX_SetPositionPoint", float(x), float(y))

    def event_info(self, index: int) -> int:
        """Event information word 0..31; IndexError for another index."""
        return self._value("KX_GetEventInfo", ctypes.c_uint32, _in_range(index, 0, 31, "event index"))

    def custom_data(self, index: int) -> int:
        """Custom data word 0..24; IndexError for another index."""
        return self._value("KX_GetCustomData", ctypes.c_uint32, _in_range(index, 0, 24, "custom data index"))

    def set_custom_data(self, index: int, value: int) -> None:
        """Writes custom data word 0..24; IndexError for another index."""
        self._call("KX_SetCustomData", _in_range(index, 0, 24, "custom data index"), int(value))

    # ---- firmware and font --------------------------------------------------------------

    def update_fits(self, path: PathLike) -> bool:
        """True when the update file lists this controller's board id, False when it does not."""
        from ._text import path as encode_path
        status = self._call("KX_CheckUPDRight", encode_path(path), ok=(0, 2))
        return status == 0

    def upgrade_firmware(self, path: PathLike, progress: Optional[Progress] = None) -> None:
        """Sends a firmware update file to the controller; progress(sent, total) after
        each piece. An exception raised by progress comes out once the transfer is over."""
        from ._text import path as encode_path
        with _progress.following(self._session, progress):
            self._call("KX_Upgrade", encode_path(path))

    def upload_font(self, path: PathLike, progress: Optional[Progress] = None) -> None:
        """Sends a font file's image to the controller; progress as for upgrade_firmware."""
        from ._text import path as encode_path
        with _progress.following(self._session, progress):
            self._call("KX_UpgradFontFile", encode_path(path))


def _pair(value: Union[float, Tuple[float, float]]) -> Tuple[float, float, int]:
    if isinstance(value, tuple):
        first, second = value
        return float(first), float(second), 1
    return float(value), 0.0, 0


__all__ = ["Link", "KxError", "call", "card_type", "lib_version", "set_card_type", "Progress"]
