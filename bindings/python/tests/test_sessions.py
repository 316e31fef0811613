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


class FakeSessions:
    """The library's session functions, kept in Python: a thread-local selection, as the
    library keeps it, so that the binding's selecting and restoring can be watched."""

    def __init__(self):
        self.local = threading.local()
        self.next = 1
        self.destroyed = []
        self.seen = []

    def current_number(self):
        return getattr(self.local, "number", 0)

    def create(self, out):
        out._obj.value = self.next
        self.next += 1
        return 0

    def use(self, number):
        self.local.number = number
        return 0

    def current(self, out):
        out._obj.value = self.current_number()
        return 0

    def destroy(self, number):
        self.destroyed.append(number)
        return 0

    def work(self, tag):
        """A library call: notes the session it ran in."""
        self.seen.append((tag, self.current_number()))
        return 0


@pytest.fixture
def fake_sessions(monkeypatch):
    fake = FakeSessions()
    monkeypatch.setattr(kxlib.session, "HAS_SESSIONS", True)
    for name, function in (("KX_SessionCreate", fake.create), ("KX_SessionUse", fake.use),
                           ("KX_SessionCurrent", fake.current), ("KX_SessionDestroy", fake.destroy),
                           ("KX_FakeWork", fake.work)):
        monkeypatch.setattr(kxlib.raw, name, function, raising=False)
    return fake


def test_each_call_runs_in_its_session_and_restores_the_selection(fake_sessions):
    one, two = kxlib.Session(), kxlib.Session()
    assert (one.number, two.number) == (1, 2)
    fake_sessions.use(7)  # the thread's own selection, which the binding must leave as it was
    one.call("KX_FakeWork", "a")
    with two.selected():
        one.call("KX_FakeWork", "b")  # nested: one inside two
        two.call("KX_FakeWork", "c")
    assert fake_sessions.seen == [("a", 1), ("b", 1), ("c", 2)]
    assert fake_sessions.current_number() == 7
    one.close()
    one.close()
    assert fake_sessions.destroyed == [1]
    with pytest.raises(RuntimeError):
        one.call("KX_FakeWork", "d")


def test_threads_select_their_sessions_independently(fake_sessions):
    sessions = [kxlib.Session() for _ in range(2)]
    barrier = threading.Barrier(2)

    def work(session, tag):
        with session.selected():
            barrier.wait(timeout=10)  # both threads inside their sessions at once
            session.call("KX_FakeWork", tag)

    threads = [threading.Thread(target=work, args=(s, f"t{s.number}")) for s in sessions]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=30)
    assert sorted(fake_sessions.seen) == [("t1", 1), ("t2", 2)]
