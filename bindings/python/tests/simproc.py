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
        # Standard input carries the simulator's control commands (control()).
        self.process = subprocess.Popen(self.command + ["--bind", address], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self._lines: queue.Queue = queue.Queue()
        threading.Thread(target=self._read_lines, args=(self.process.stdout, self._lines), daemon=True).start()
        try:
            line = self._lines.get(timeout=self.ready_timeout)
        except queue.Empty:
            line = ""
        m = _READY.search(line)
        if m:
            self.address = m.group(1)
            return True
        self.stop()
        failures.append(f"{address}: {line.strip()} {self.process.stderr.read().strip()}")
        return False

    @staticmethod
    def _read_lines(stream, lines: queue.Queue) -> None:
        for line in stream:
            lines.put(line)
        lines.put("")

    def control(self, command: str, timeout: float = 30.0) -> str:
        """Sends one control command and hands back its answer after "ok" (RuntimeError
        for an error answer). Listing answers give their first line only."""
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        while True:
            answer = self._lines.get(timeout=timeout).strip()
            if answer.startswith(("ok", "error")) or not answer:
                break
        if not answer.startswith("ok"):
            raise RuntimeError(f"kxsim: {command}: {answer or 'no answer'}")
        return answer[3:]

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
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            stream.close()
