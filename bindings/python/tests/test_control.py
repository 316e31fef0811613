"""Identity, status, clock, motion and board I/O of a Link against kxsim, with the ranges
the binding enforces and a silent controller's failure."""

import datetime

import pytest

import kxlib


def open_link(address):
    return kxlib.Link.open_network(address, local_port=0)


@pytest.fixture
def link(shared_sim):
    with open_link(shared_sim) as opened:
        yield opened


@pytest.mark.parametrize("call", [
    lambda link: link.axis_position(0),
    lambda link: link.axis_position(9),
    lambda link: link.move_axis(7, 1.0),
    lambda link: link.key_down(15),
    lambda link: link.key_up(13),
    lambda link: link.set_board_output(32, True),
    lambda link: link.event_info(32),
    lambda link: link.custom_data(25),
    lambda link: link.set_custom_data(-1, 0),
    lambda link: link.set_power(minimum=10.0, laser=0),
])
def test_documented_ranges_raise_index_error(link, call):
    with pytest.raises(IndexError):
        call(link)


def test_positions_clock_and_settings(link):
    link.write_register(0x221, 125500)
    link.write_register(0x231, -42250)
    assert link.positions()[:2] == (pytest.approx(125.5), pytest.approx(-42.25))
    when = datetime.datetime(2030, 2, 28, 6, 5)
    link.set_system_time(when)
    assert link.system_time() == when
    link.set_controller_address("10.1.2.3")
    assert link.controller_address() == "10.1.2.3"
    with pytest.raises(ValueError):
        link.set_controller_address("10.1.2")
    link.set_custom_data(24, 0xDEADBEEF)
    assert link.custom_data(24) == 0xDEADBEEF
    link.set_position_point(12.0015, -3.5)
    assert link.position_point() == (pytest.approx(12.002), pytest.approx(-3.5))
    assert link.is_moving() is False and link.warning() == 0


def test_an_unset_clock_is_a_library_error(start_sim):
    with open_link(start_sim()) as link, pytest.raises(kxlib.ClockNotSetError) as failure:
        link.system_time()
    assert isinstance(failure.value, kxlib.KxError)
    assert failure.value.function == "KX_GetSystemTime" and failure.value.fields[1] == 0


def test_board_and_extension_outputs(link):
    for line in (0, 7, 31):
        link.set_board_output(line, True)
    link.set_board_output(7, False)
    assert link.board_outputs() == (1 << 0) | (1 << 31)
    assert link.extension_inputs() == 0


@pytest.mark.parametrize("command", [
    lambda link: link.home("xy"), lambda link: link.home("Z"), lambda link: link.home("b"),
    lambda link: link.focus_z(), lambda link: link.stop(), lambda link: link.pause(),
    lambda link: link.resume(), lambda link: link.key_down(16), lambda link: link.key_up(12),
    lambda link: link.move_to(10.0, -5.0), lambda link: link.move_axis(3, 2.5, kxlib.MoveMode.RELATIVE),
    lambda link: link.set_engrave_speed(120.0), lambda link: link.set_power(minimum=5.0, maximum=60.0, laser=3),
    lambda link: link.set_power_range((5.0, 6.0), (70.0, 80.0)), lambda link: link.ring(3),
    lambda link: link.show_text("Ready \u00b1"), lambda link: link.show_text(b"bytes"),
])
def test_commands_reach_an_acknowledging_controller(link, command):
    command(link)  # a refused or unacknowledged frame raises KxError


@pytest.mark.parametrize("text,error", [("", kxlib.KxError), ("x" * 121, kxlib.KxError),
                                        ("\u2603", ValueError), (None, TypeError)])
def test_panel_text_refusals(link, text, error):
    with pytest.raises(error):
        link.show_text(text)
    with pytest.raises(ValueError):
        link.home("w")


def test_card_type_asks_the_controller(start_sim):
    assert kxlib.card_type(start_sim(model="M5")) is kxlib.Model.M5
    with pytest.raises(kxlib.KxError):
        kxlib.card_type("not an address")


def test_manual_motion_moves_the_machine(machine):
    with open_link(machine.address) as link:
        link.move_to(100.0, -20.0)
        assert link.is_moving() and link.machine_status().moving
        machine.control("wait-idle 10000")
        assert not link.is_moving()
        assert link.positions()[:2] == (pytest.approx(100.0), pytest.approx(-20.0))
        link.home("xy")
        machine.control("wait-idle 10000")
        assert link.positions()[:2] == (0.0, 0.0)


def test_a_job_runs_and_is_counted_and_logged(machine):
    with open_link(machine.address) as link:
        runs = link.counters.work_runs
        with link.compose() as job:
            job.layer(0, speed=200.0)
            job.polyline([(0, 0), (20, 0), (20, 20)], closed=True)
        machine.control("wait-idle 10000")
        assert link.counters.work_runs == runs + 1
        assert link.positions()[:2] == (0.0, 0.0)
        count, newest = link.log.position()
        assert count >= 2
        started, ended = link.log[newest - 1], link.log[newest]
        assert (started.value, ended.value) == (1, 2)


def test_a_controller_told_to_fall_silent_raises_kx_error_with_status_1(machine):
    with open_link(machine.address) as link:
        machine.control("fault silent 1")
        with pytest.raises(kxlib.KxError) as failure:
            link.machine_status()
        assert (failure.value.function, failure.value.status) == ("KX_GetMachineStauts", 1)
        assert failure.value.meaning == kxlib.raw.KX_StatusText(b"KX_GetMachineStauts", 1).decode()
        assert "KX_GetMachineStauts failed with status 1" in str(failure.value)
        machine.control("clear-faults")
        assert link.board_inputs() == 0
