"""The Pythonic layer against kxsim on loopback: opening, registers, status, failures."""

import ctypes
import datetime
import os
import re
from pathlib import Path

import pytest

import kxlib

M5 = 0x3B280002
M3_BOARD_ID = 0x2F31


def open_link(address):
    return kxlib.Link.open_network(address, local_port=0)


# Values chosen for the packing's edges: sign copies in the top group, all bits set, the
# top group's own bits.
REGISTER_VALUES = [0, 1, 0x7F, 0x80, 125500, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x12345678]


def test_register_values_round_trip_through_the_controller(start_sim):
    with open_link(start_sim()) as link:
        for value in REGISTER_VALUES:
            link.write_register(0x321, value)
            assert link.read_register(0x321) == value
            assert link.read_register(0x321, second_form=True) == value
        link.write_register(0x321, -42250)
        assert link.read_register(0x321, signed=True) == -42250
        assert link.read_register(0x321) == (-42250) & 0xFFFFFFFF


M8 = 0x5D600001


@pytest.mark.parametrize("model,options,model_code,stream", [
    ("M3", (), None, None),             # UDP, the standard
    ("M3", ("--no-udp",), None, True),  # the stream link asked for
    ("M8", ("--no-udp",), M8, None),    # the stream link chosen by the model
])
def test_each_transport_carries_registers(start_sim, model, options, model_code, stream):
    address = start_sim(*options, model=model)
    with kxlib.Link.open_network(address, local_port=0, model_code=model_code, stream=stream) as link:
        link.write_register(0x321, 0x0ABCDEF1)
        assert link.read_register(0x321) == 0x0ABCDEF1


def test_values_written_from_python_are_read_by_the_library_as_the_controller_keeps_them(start_sim):
    # The library decodes these itself (axis position in micrometres, status bits), so
    # a packing fault on the Python side shows up here even if it undid itself above.
    with open_link(start_sim()) as link:
        link.write_register(0x221, 125500)
        assert link.axis_position(1) == pytest.approx(125.5)
        link.write_register(0x221, -42250)
        assert link.axis_position(1) == pytest.approx(-42.25)
        link.write_register(0x200, (1 << 0) | (1 << 9) | (1 << 15))
        assert link.machine_status() == kxlib.MachineStatus(
            moving=True, bit1=False, bit2=False, bit9=True, bit10=False, bit15=True)


def test_board_id_and_mainboard_version(start_sim):
    with open_link(start_sim("--version", "SIM 7.25")) as link:
        assert link.read_register(0x2FE) & 0xFFFF == M3_BOARD_ID
        assert link.mainboard_version() == "SIM 7.25"


def test_wide_register_round_trip(start_sim):
    wide = bytes([1, 2, 3, 4, 5, 0x7F, 0x70, 0x0A, 0x00, 0x33])
    with open_link(start_sim()) as link:
        link.write_wide(0x340, wide)
        assert link.read_wide(0x340) == wide
        with pytest.raises(ValueError):
            link.write_wide(0x340, wide[:9])


def test_open_refused_for_another_model_carries_function_and_status(start_sim):
    address = start_sim(model="M5")
    with pytest.raises(kxlib.KxError) as failure:
        open_link(address)
    assert (failure.value.function, failure.value.status) == ("KX_Open", 2)
    assert "KX_Open" in str(failure.value)
    # Nothing is left half open: configured for M5, the same controller opens.
    with kxlib.Link.open_network(address, local_port=0, model_code=M5) as link:
        assert link.read_register(0x2FE) & 0xFFFF == 0x3C21


def test_silent_controller_fails_the_open(start_sim):
    with pytest.raises(kxlib.KxError) as failure:
        open_link(start_sim("--silent"))
    assert (failure.value.function, failure.value.status) == ("KX_Open", 1)
    assert kxlib.Link._open is None


def test_unknown_model_code_is_refused():
    with pytest.raises(kxlib.KxError) as failure:
        kxlib.set_card_type(0x12345678)
    assert (failure.value.function, failure.value.status) == ("KX_SetCardType", 1)


def test_one_link_at_a_time_and_none_after_close(start_sim):
    address = start_sim()
    link = open_link(address)
    if kxlib.HAS_SESSIONS:
        # Each Link has a session of its own: a second one to the same controller works.
        with open_link(address) as second:
            assert second.read_register(0x2FE) & 0xFFFF == M3_BOARD_ID
    else:
        with pytest.raises(RuntimeError):
            open_link(address)
    link.close()
    assert link.closed
    with pytest.raises(RuntimeError):
        link.read_register(0x2FE)
    link.close()  # closing twice is harmless
    with open_link(address) as again:
        assert again.read_register(0x2FE) & 0xFFFF == M3_BOARD_ID
    with pytest.raises(TypeError):
        kxlib.Link()


def test_raw_calls_without_a_link_report_the_send_path_status():
    raw = (ctypes.c_uint8 * 5)()
    assert kxlib.raw.KX_ReadParam(0x2FE, raw) == 1
    with pytest.raises(kxlib.KxError) as failure:
        kxlib.call("KX_WriteParam", 0x2FE, raw)
    assert (failure.value.function, failure.value.status) == ("KX_WriteParam", 1)


def test_loaded_library_reports_the_version_of_its_header():
    header = Path(os.environ["KXLIB_VERSION_HEADER"]).read_text()
    parts = [int(re.search(rf"#define KXLIB_VERSION_{p} (\d+)", header).group(1))
             for p in ("MAJOR", "MINOR", "PATCH")]
    version = kxlib.lib_version()
    assert version == kxlib.LibVersion(*parts)
    assert str(version) == re.search(r'#define KXLIB_VERSION_STRING "([^"]+)"', header).group(1)
    # The package carries the same version, from the same place.
    assert kxlib.__version__ == str(version)
    # A missing out-pointer is refused, not written through.
    value = ctypes.c_uint32(7)
    assert kxlib.raw.KX_GetLibVersion(ctypes.byref(value), None, ctypes.byref(value)) == 1
    assert value.value == 7


@pytest.mark.parametrize("value,packed", [
    (0, b"\0\0\0\0\0"),
    (1, b"\0\0\0\0\x01"),
    (0x80, b"\0\0\0\x01\0"),
    (-1, b"\x7f\x7f\x7f\x7f\x7f"),
    (0xFFFFFFFF, b"\x7f\x7f\x7f\x7f\x7f"),
    (0x7FFFFFFF, b"\x07\x7f\x7f\x7f\x7f"),
    (0x80000000, b"\x78\0\0\0\0"),
])
def test_packing_matches_the_wire_form(value, packed):
    assert kxlib.pack_value(value) == packed
    assert kxlib.unpack_value(packed) == value & 0xFFFFFFFF


def test_packing_refuses_what_does_not_fit():
    for value in (1 << 32, -(1 << 31) - 1):
        with pytest.raises(ValueError):
            kxlib.pack_value(value)
    with pytest.raises(ValueError):
        kxlib.unpack_value(b"\0\0\0\0")


def test_clock_outputs_and_process_control(start_sim):
    with open_link(start_sim()) as link:
        when = datetime.datetime(2031, 7, 4, 23, 59)
        link.set_system_time(when)
        assert link.system_time() == when
        assert link.board_outputs() == 0
        link.set_board_output(3, True)
        link.set_board_output(5, True)
        link.set_board_output(3, False)
        assert link.board_outputs() == 1 << 5
        assert link.board_inputs() == 0
        assert link.run_info() == kxlib.RunInfo(position=(0.0, 0.0, 0.0), flags=(False,) * 8)
        for command in (link.stop, link.pause, link.resume, link.home_xy):
            command()



def test_a_downloaded_job_is_listed_among_the_documents(start_sim):
    with open_link(start_sim()) as link:
        assert link.document_count() == 0
        # The raw layer acts on the thread's session: the Link's, while it is selected.
        with link.session.selected():
            send_two_raw_jobs()
        assert link.document_count() == 2
        assert [link.document_name(i) for i in (1, 2)] == ["square", "circle"]


def send_two_raw_jobs():
    for name in (b"square", b"circle"):
        kxlib.call("KX_StrtDownFile", name)
        kxlib.call("KX_StrtWFile", None)
        kxlib.call("KX_wStrtProcess")
        kxlib.call("KX_wMoveTo", 0.0, 0.0)
        kxlib.call("KX_wLineTo", 5.0, 5.0)
        kxlib.call("KX_wSetFileEnd")


def test_raw_frames_reach_the_controller_clear_and_scrambled(start_sim):
    address_bytes = bytes([0x321 >> 7, 0x321 & 0x7F])
    value = kxlib.pack_value(4242)
    write_4242 = bytes([0xDA, 0x01]) + address_bytes + value + value
    with open_link(start_sim()) as link:
        link.send_command(write_4242)
        assert link.read_register(0x321) == 4242
        # The C function scrambles its buffer in place: what it leaves there is the frame
        # as it went out, which write_port must send unchanged.
        buffer = (ctypes.c_uint8 * len(write_4242)).from_buffer_copy(write_4242)
        with link.session.selected():
            assert kxlib.raw.KX_SendCommand(buffer, len(write_4242)) == 0
        scrambled = bytes(buffer)
        assert scrambled != write_4242
        link.write_register(0x321, 1)
        link.write_port(scrambled)
        assert link.read_register(0x321) == 4242


@pytest.mark.parametrize("open_link_without_a_device", [
    lambda: kxlib.Link.open_usb(),
    lambda: kxlib.Link.open_serial(256),  # COM256: no such port here
])
def test_serial_and_usb_without_a_device_raise_kx_error(open_link_without_a_device):
    with pytest.raises(kxlib.KxError) as failure:
        open_link_without_a_device()
    assert (failure.value.function, failure.value.status) == ("KX_Open", 1)
    assert kxlib.Link._open is None


def test_call_takes_str_for_text_arguments(tmp_path):
    path = tmp_path / "from_call.job"
    kxlib.call("KX_StrtWFile", str(path))
    kxlib.call("KX_wStrtProcess")
    kxlib.call("KX_wSetFileEnd")
    assert kxlib.is_job_file(path)
    with pytest.raises(ValueError):
        kxlib.call("KX_StrtDownFile", "\u4e2d")
