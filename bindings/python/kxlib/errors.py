"""The exceptions of the binding. Every failure status of a KX_ function is raised as a
KxError (or one of its subclasses) carrying the function, the status and what the status
means."""

from __future__ import annotations

from typing import Optional


class KxError(Exception):
    """A KX_ function returned a failure status.

    `function` is the function's name, `status` the status it returned and `meaning` what
    that status means for that function (None where the library gives no text for it)."""

    def __init__(self, function: str, status: int, meaning: Optional[str] = None):
        self.function = function
        self.status = status
        self.meaning = meaning if meaning is not None else describe(function, status)
        text = f"{function} failed with status {status} (0x{status:X})"
        super().__init__(f"{text}: {self.meaning}" if self.meaning else text)

    def __reduce__(self):
        return (type(self), (self.function, self.status, self.meaning))


class ParameterError(KxError):
    """A parameter function refused an identifier that names no field, or a value the
    field does not accept (status 3). `detail` names the identifier and the value."""

    def __init__(self, function: str, status: int, meaning: Optional[str] = None, detail: Optional[str] = None):
        self.detail = detail
        if meaning is None:
            meaning = describe(function, status)
            if detail:
                meaning = f"{meaning} ({detail})" if meaning else detail
        super().__init__(function, status, meaning)

    def __reduce__(self):
        return (type(self), (self.function, self.status, self.meaning, self.detail))


class TransferStepError(KxError):
    """A parameter upload or download stopped at a step. `step` is the number of the
    failing step (0 for the first, which the library reports as 0xFFFF)."""

    def __init__(self, function: str, status: int, meaning: Optional[str] = None):
        self.step = 0 if status == 0xFFFF else status
        super().__init__(function, status, meaning or describe(function, status) or f"step {self.step} failed")


class ClockNotSetError(KxError):
    """The controller's clock answered, but with no valid date: it has not been set.
    `fields` holds what it read (year, month, day, hour, minute)."""

    def __init__(self, function: str, fields: tuple):
        self.fields = tuple(fields)
        super().__init__(function, 0, "the controller's clock holds no valid date: "
                         + "-".join(str(f) for f in self.fields[:3]) + " "
                         + ":".join(str(f) for f in self.fields[3:]))

    def __reduce__(self):
        return (type(self), (self.function, self.fields))


def describe(function: str, status: int) -> Optional[str]:
    """The library's documented meaning of `status` for `function`, or None when the
    loaded library does not describe its statuses."""
    from . import raw  # imported here: errors must import even when the library does not load

    status_text = getattr(raw, "KX_StatusText", None)
    if status_text is None:
        return None
    text = status_text(function.encode("ascii"), status)
    return text.decode("utf-8", "replace") if text else None


_SUBCLASSES = {}


def check(function: str, status: int, ok: tuple = (0,)) -> int:
    """Raises the KxError for `status` unless it is one of `ok`; returns the status."""
    if status in ok:
        return status
    raise _SUBCLASSES.get(function, KxError)(function, status)


def register(error: type, *functions: str) -> None:
    """Makes check() raise `error` for the failures of these functions."""
    for function in functions:
        _SUBCLASSES[function] = error


register(TransferStepError, "KX_UploadUserPara", "KX_DownloadUserPara", "KX_UploadVendorPara",
         "KX_DownloadVendorPara")
