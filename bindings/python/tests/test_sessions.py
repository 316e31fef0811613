"""Sessions and threads: each Link owns a session; calls on one Link are serialised, and
with the library's sessions two controllers are driven from two threads at once."""

import threading

import pytest

import kxlib

ROUNDS = 40


def hammer(link, register, base, failures):
    """Writes and reads back values of its own; any mismatch is a call that interleaved."""
    try:
        for i in range(ROUNDS):
            link.write_register(register, base + i)
            got = link.read_register(register)
            if got != base + i:
                failures.append(f"{register:#x}: wrote {base + i}, read {got}")
    except Exception as e:  # noqa: BLE001 - reported by the test
        failures.append(repr(e))


def run_threads(*jobs):
    failures = []
    threads = [threading.Thread(target=hammer, args=(*job, failures)) for job in jobs]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=60)
    assert not any(t.is_alive() for t in threads)
    return failures


def test_two_threads_share_one_link(start_sim):
    with kxlib.Link.open_network(start_sim(), local_port=0) as link:
        assert run_threads((link, 0x321, 1000), (link, 0x322, 5000)) == []


@pytest.mark.skipif(not kxlib.HAS_SESSIONS, reason="the loaded library keeps one session")
def test_two_threads_drive_two_controllers(start_sim):
    first, second = start_sim(), start_sim(model="M5")
    with kxlib.Link.open_network(first, local_port=0) as one, \
            kxlib.Link.open_network(second, local_port=0, model=kxlib.Model.M5) as two:
        assert one.session.number != two.session.number
        assert run_threads((one, 0x321, 1000), (two, 0x321, 5000)) == []
        assert (one.read_register(0x321), two.read_register(0x321)) == (1000 + ROUNDS - 1, 5000 + ROUNDS - 1)
        # Each call restores the thread's own selection.
        current = kxlib.raw.ctypes.c_uint32()
        kxlib.raw.KX_SessionCurrent(kxlib.raw.ctypes.byref(current))
        assert current.value == 0


@pytest.mark.skipif(kxlib.HAS_SESSIONS, reason="the loaded library keeps a session per Link")
def test_without_sessions_one_link_at_a_time(start_sim):
    address = start_sim()
    with kxlib.Link.open_network(address, local_port=0):
        with pytest.raises(RuntimeError):
            kxlib.Link.open_network(address, local_port=0)


def test_a_closed_session_refuses_calls():
    session = kxlib.Session()
    session.close()
    session.close()
    assert session.closed and session.number is None
    with pytest.raises(RuntimeError):
        session.call("KX_GetLibVersion", None, None, None)
