"""Runs kxsim on a loopback address of its own for the length of a with-block."""

from __future__ import annotations

import queue
import random
import re
import subprocess
import threading

_READY = re.compile(r"listening on (\d+\.\d+\.\d+\.\d+):(\d+)")


class SimProcess:
    """kxsim serving on a random 127.x.y.z address, so parallel tests never share one.
    `address` is set once the simulator has said it is listening."""

    def __init__(self, kxsim: str, *args: str, model: str = "M3", ready_timeout: float = 10.0):
        self.command = [kxsim, "--model", model, *args]
        self.ready_timeout = ready_timeout
        self.address = None
        self.process = None

    def __enter__(self) -> SimProcess:
        failures = []
        for _ in range(5):
            address = f"127.{random.randint(1, 254)}.{random.randint(1, 254)}.{random.randint(2, 254)}"
            if self._start(address, failures):
                return self
        raise RuntimeError("kxsim did not start:\n" + "\n".join(failures))

    def _start(self, address: str, failures: list[str]) -> bool:
        self.process = subprocess.Popen(self.command + ["--bind", address], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        lines: queue.Queue = queue.Queue()
        threading.Thread(target=lambda: lines.put(self.process.stdout.readline()), daemon=True).start()
        try:
            line = lines.get(timeout=self.ready_timeout)
        except queue.Empty:
            line = ""
        m = _READY.search(line)
        if m:
            self.address = m.group(1)
            return True
        self.stop()
        failures.append(f"{address}: {line.strip()} {self.process.stderr.read().strip()}")
        return False

    def stop(self) -> None:
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __exit__(self, *exc) -> None:
        self.stop()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
