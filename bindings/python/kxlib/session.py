"""Sessions: one per controller. Each Link owns one, and every call the binding makes for
that Link runs with its session selected on the calling thread and the previous selection
restored after, under the session's own lock.

Thread safety: a Session (and so a Link, a composed job, the documents and parameter views
of a Link) may be used from any thread; calls on one session are serialised by its lock,
calls on different sessions run side by side. Where the loaded library has no sessions,
every Session stands for the library's one process-wide state and all of them share one
lock."""

from __future__ import annotations

import ctypes
import threading
from contextlib import contextmanager
from typing import Any, Callable, Iterator, Optional

from . import raw
from .errors import KxError, check

#: True when the loaded library keeps more than one session.
HAS_SESSIONS: bool = hasattr(raw, "KX_SessionCreate")

# Without sessions the library's state is one: so is the lock that guards it.
_DEFAULT_LOCK = threading.RLock()


class Session:
    """One session of the library: its own link, job composer, parameter records, job file
    reader and transfer progress. Use it in a with-block or close() it."""

    def __init__(self) -> None:
        if HAS_SESSIONS:
            number = ctypes.c_uint32()
            check("KX_SessionCreate", raw.KX_SessionCreate(ctypes.byref(number)))
            self._number: Optional[int] = number.value
            self._lock = threading.RLock()
        else:
            self._number = 0
            self._lock = _DEFAULT_LOCK

    @property
    def number(self) -> Optional[int]:
        """The library's number for this session (0 is the default session); None once closed."""
        return self._number

    @property
    def closed(self) -> bool:
        """True once close() has run."""
        return self._number is None

    @contextmanager
    def selected(self) -> Iterator[None]:
        """Holds this session's lock with the session selected on this thread, and restores
        the thread's former selection at the end. Re-entrant."""
        with self._lock:
            if self._number is None:
                raise RuntimeError("the session is closed")
            if not HAS_SESSIONS:
                yield
                return
            former = ctypes.c_uint32()
            check("KX_SessionCurrent", raw.KX_SessionCurrent(ctypes.byref(former)))
            check("KX_SessionUse", raw.KX_SessionUse(self._number))
            try:
                yield
            finally:
                # A former session destroyed meanwhile cannot be selected again: the thread
                # goes back to the default session rather than stay on this one.
                if raw.KX_SessionUse(former.value) != 0:
                    raw.KX_SessionUse(0)

    def call(self, function: str, *args: Any, ok: tuple = (0,)) -> int:
        """Calls the KX_ function of that name in this session; KxError unless the status
        is one of `ok`. Returns the status."""
        c_function: Callable[..., int] = getattr(raw, function)
        with self.selected():
            status = c_function(*args)
        return check(function, status, ok)

    def close(self) -> None:
        """Ends the session (its link is closed by the library). Closing twice is harmless."""
        with self._lock:
            if self._number is None:
                return
            number, self._number = self._number, None
            if HAS_SESSIONS:
                raw.KX_SessionDestroy(number)

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        return f"<kxlib.Session {self._number if self._number is not None else 'closed'}>"


_files: Optional[Session] = None
_files_guard = threading.Lock()


def file_session() -> Session:
    """The session the module-level file functions (job files, update files) work in."""
    global _files
    with _files_guard:
        if _files is None:
            _files = Session()
        return _files


__all__ = ["Session", "HAS_SESSIONS", "KxError"]
