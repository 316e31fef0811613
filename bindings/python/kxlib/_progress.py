"""Progress callbacks: any Python callable, called as callback(sent, total) through the
library's C callback. An exception raised by the callable cannot cross the C side: it is
kept and raised once the library call has returned."""

from __future__ import annotations

from contextlib import contextmanager
from typing import Any, Callable, Iterator, List, Optional

from . import raw
from .session import Session


class Relay:
    """The C callback for one transfer and what went wrong inside the Python callable."""

    def __init__(self, progress: Optional[Callable[[int, int], Any]]):
        self.failures: List[BaseException] = []
        self._progress = progress

        def relay(sent: int, total: int, user: object) -> None:
            if self.failures or self._progress is None:
                return
            try:
                self._progress(sent, total)
            except BaseException as e:  # noqa: B036 - re-raised after the C call returns
                self.failures.append(e)

        self.c_function = raw.KX_TransferProgress(relay) if progress is not None else None

    @property
    def argument(self) -> "raw.KX_TransferProgress":
        """The C callback to pass: a null one when there is no callable."""
        return self.c_function if self.c_function is not None else raw.KX_TransferProgress()

    def raise_failure(self) -> None:
        """Raises what the callable raised, if it raised."""
        if self.failures:
            raise self.failures[0]


@contextmanager
def following(session: Session, progress: Optional[Callable[[int, int], Any]]) -> Iterator[Relay]:
    """Registers `progress` for the transfers of `session` for the length of the block."""
    relay = Relay(progress)
    if progress is None:
        yield relay
        return
    with session.selected():
        session.call("KX_SetTransferProgress", relay.c_function, None)
        try:
            yield relay
        finally:
            raw.KX_SetTransferProgress(raw.KX_TransferProgress(), None)
    relay.raise_failure()
