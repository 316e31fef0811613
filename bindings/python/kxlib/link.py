"""A Link object over the library's one process-wide connection, with methods that hand
back Python values and raise KxError where the C function returns a failure status."""

from __future__ import annotations

import ctypes
import datetime

from . import raw
from .errors import KxError, check
from .packing import RAW_SIZE, WIDE_SIZE, pack_value, unpack_value
from .records import LibVersion, MachineStatus, RunInfo

_DOCUMENT_NAME_SIZE = 96


def lib_version() -> LibVersion:
    """The version of the library that is loaded (not of the header it was built from)."""
    major, minor, patch = ctypes.c_uint32(), ctypes.c_uint32(), ctypes.c_uint32()
    check("KX_GetLibVersion", raw.KX_GetLibVersion(ctypes.byref(major), ctypes.byref(minor), ctypes.byref(patch)))
    return LibVersion(major.value, minor.value, patch.value)


def set_card_type(model_code: int) -> None:
    """Configures the controller model for the next open (a model code such as 0x3B250003)."""
    check("KX_SetCardType", raw.KX_SetCardType(model_code))


def call(function: str, *args) -> None:
    """Calls the KX_ function of that name and raises KxError unless it returns 0: the
    short way to any function the Pythonic layer has no method for."""
    check(function, getattr(raw, function)(*args))


def _buffer(data: bytes):
    return (ctypes.c_uint8 * len(data)).from_buffer_copy(data)


class Link:
    """The link to one controller. The library keeps a single connection for the whole
    process, so only one Link is open at a time; open it with open_network or open_serial
    and close it (or use it in a with-block)."""

    _open: Link | None = None

    def __init__(self, _token=None):
        if _token is not Link._token:
            raise TypeError("use Link.open_network or Link.open_serial")
        self._closed = False

    _token = object()

    @classmethod
    def _refuse_second(cls) -> None:
        if cls._open is not None:
            raise RuntimeError("a Link is already open; the library keeps only one")

    @classmethod
    def _open_with(cls, mode: int, port: int, address: bytes | None, model_code: int | None) -> Link:
        cls._refuse_second()
        if model_code is not None:
            set_card_type(model_code)
        check("KX_Open", raw.KX_Open(mode, port, address))
        link = cls(cls._token)
        cls._open = link
        return link

    @classmethod
    def open_network(cls, address: str, *, local_port: int | None = None, stream: bool | None = None,
                     model_code: int | None = None) -> Link:
        """Opens the network link to `address`. local_port: the local port to bind (0 for
        any free one); None keeps the library's standard port. stream: force the stream
        link on or off; None leaves it as the model sets it."""
        cls._refuse_second()
        if local_port is None:
            raw.KX_SetIPPort(0, 0)
        else:
            raw.KX_SetIPPort(1, local_port)
        if model_code is not None:
            set_card_type(model_code)
        if stream is not None:
            raw.KX_SetTCPOnOff(1 if stream else 0)
        return cls._open_with(1, 0, address.encode("ascii"), None)

    @classmethod
    def open_serial(cls, port: int = 0, *, model_code: int | None = None) -> Link:
        """Opens a serial link: COM port `port` above 2, else the USB serial adapter or the
        FTDI device the library finds."""
        return cls._open_with(0, port, None, model_code)

    @property
    def closed(self) -> bool:
        return self._closed

    def close(self) -> None:
        if not self._closed:
            raw.KX_Close()
            self._closed = True
            Link._open = None

    def __enter__(self) -> Link:
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def _live(self) -> None:
        if self._closed:
            raise RuntimeError("the Link is closed")

    # ---- raw sending ---------------------------------------------------------------------

    def send_command(self, data: bytes) -> None:
        """Sends clear bytes as one frame (the library scrambles a copy)."""
        self._live()
        check("KX_SendCommand", raw.KX_SendCommand(_buffer(data), len(data)))

    def write_port(self, data: bytes) -> None:
        """Sends already scrambled bytes unchanged as one frame."""
        self._live()
        check("KX_WritePort", raw.KX_WritePort(_buffer(data), len(data)))

    # ---- registers ---------------------------------------------------------------------------

    def read_register(self, address: int, *, signed: bool = False, second_form: bool = False) -> int:
        self._live()
        value = (ctypes.c_uint8 * RAW_SIZE)()
        name = "KX_ReadParam2" if second_form else "KX_ReadParam"
        check(name, getattr(raw, name)(address, value))
        return unpack_value(bytes(value), signed=signed)

    def write_register(self, address: int, value: int) -> None:
        self._live()
        check("KX_WriteParam", raw.KX_WriteParam(address, _buffer(pack_value(value))))

    def read_wide(self, address: int) -> bytes:
        """The ten bytes of a wide register, as the controller sent them."""
        self._live()
        value = (ctypes.c_uint8 * WIDE_SIZE)()
        check("KX_ReadParam_New", raw.KX_ReadParam_New(address, value))
        return bytes(value)

    def write_wide(self, address: int, data: bytes) -> None:
        self._live()
        if len(data) != WIDE_SIZE:
            raise ValueError(f"a wide register takes {WIDE_SIZE} bytes, not {len(data)}")
        check("KX_WriteParam_New", raw.KX_WriteParam_New(address, _buffer(data)))

    # ---- identity and status ---------------------------------------------------------------

    def mainboard_version(self) -> str:
        self._live()
        text = ctypes.create_string_buffer(raw.KX_MAINBOARD_VERSION_SIZE)
        check("KX_GetManiboardVer", raw.KX_GetManiboardVer(text))
        return text.value.decode("latin-1")

    def machine_status(self) -> MachineStatus:
        self._live()
        status = raw.MachineStatus()
        check("KX_GetMachineStauts", raw.KX_GetMachineStauts(ctypes.byref(status)))
        return MachineStatus.from_raw(status)

    def axis_position(self, axis: int) -> float:
        """Position of axis 1..8 in millimetres."""
        self._live()
        position = ctypes.c_double()
        check("KX_GetAxisPos", raw.KX_GetAxisPos(axis, ctypes.byref(position)))
        return position.value

    def run_info(self) -> RunInfo:
        self._live()
        info = raw.RunInfo()
        check("KX_ReadRunInfo", raw.KX_ReadRunInfo(ctypes.byref(info)))
        return RunInfo.from_raw(info)

    def system_time(self) -> datetime.datetime:
        """The controller's clock, to the minute."""
        self._live()
        parts = [ctypes.c_uint16() for _ in range(5)]
        check("KX_GetSystemTime", raw.KX_GetSystemTime(*(ctypes.byref(p) for p in parts)))
        return datetime.datetime(*(p.value for p in parts))

    def set_system_time(self, when: datetime.datetime) -> None:
        self._live()
        check("KX_SetSystemTime", raw.KX_SetSystemTime(when.year, when.month, when.day, when.hour, when.minute))

    # ---- process control and board I/O -----------------------------------------------------

    def stop(self) -> None:
        self._live()
        check("KX_StopProcess", raw.KX_StopProcess())

    def pause(self) -> None:
        self._live()
        check("KX_PauseProcess", raw.KX_PauseProcess())

    def resume(self) -> None:
        self._live()
        check("KX_RestoreProcess", raw.KX_RestoreProcess())

    def home_xy(self) -> None:
        self._live()
        check("KX_HomeXY", raw.KX_HomeXY())

    def board_inputs(self) -> int:
        """The main board's input word, one bit per line."""
        return self._word("KX_Board_GetInput")

    def board_outputs(self) -> int:
        return self._word("KX_Board_GetOutput")

    def set_board_output(self, line: int, on: bool) -> None:
        self._live()
        check("KX_Board_Output", raw.KX_Board_Output(line, 1 if on else 0))

    def _word(self, function: str) -> int:
        self._live()
        word = ctypes.c_uint32()
        check(function, getattr(raw, function)(ctypes.byref(word)))
        return word.value

    # ---- documents on the controller -------------------------------------------------------

    def document_count(self) -> int:
        self._live()
        count = ctypes.c_uint32()
        check("KX_GetTotalDocNum", raw.KX_GetTotalDocNum(ctypes.byref(count)))
        return count.value

    def document_name(self, index: int) -> str:
        self._live()
        name = ctypes.create_string_buffer(_DOCUMENT_NAME_SIZE)
        check("KX_GetDocumentName", raw.KX_GetDocumentName(index, name))
        return name.value.decode("latin-1")


__all__ = ["Link", "KxError", "call", "lib_version", "set_card_type"]
