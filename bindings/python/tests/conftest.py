"""Fixtures of the binding's tests: kxsim on loopback and a library left as it was found.

KXSIM names the kxsim program; PYTHONPATH holds the built kxlib package."""

import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
from simproc import SimProcess  # noqa: E402

import kxlib  # noqa: E402

M3 = 0x3B250003


@pytest.fixture
def start_sim():
    """start_sim(*kxsim_options, model="M3") -> the simulator's address."""
    running = []

    def start(*args, model="M3"):
        sim = SimProcess(os.environ["KXSIM"], *args, model=model).__enter__()
        running.append(sim)
        return sim.address

    yield start
    for sim in running:
        sim.__exit__(None, None, None)


@pytest.fixture
def machine():
    """A simulator whose machine moves five times faster than real time, driven through
    its control commands: the SimProcess (address, control())."""
    with SimProcess(os.environ["KXSIM"], "--time-scale", "0.2") as sim:
        yield sim


@pytest.fixture(scope="module")
def shared_sim():
    """One simulator for a module's tests that need no fresh controller: its address."""
    with SimProcess(os.environ["KXSIM"]) as sim:
        yield sim.address


@pytest.fixture(autouse=True)
def library_state():
    """The library is process-wide: every test starts with no link and model M3."""
    kxlib.set_card_type(M3)
    yield
    if kxlib.Link._open is not None:
        kxlib.Link._open.close()
    kxlib.raw.KX_Close()
    kxlib.set_card_type(M3)
