"""The one exception of the binding: a KX_ call that returned a failure status."""


def _meaning(function: str, status: int) -> str:
    # The library's own text of the status (KX_StatusText); imported late, as raw loads
    # the library and this module is imported while the package is set up.
    from . import raw
    return raw.KX_StatusText(function.encode("ascii", "replace"), status).decode("utf-8", "replace")


class KxError(Exception):
    """A KX_ function failed. `function` is its name, `status` the status it returned and
    `meaning` what that status means for that function (KX_StatusText)."""

    def __init__(self, function: str, status: int):
        self.function = function
        self.status = status
        self.meaning = _meaning(function, status)
        super().__init__(f"{function} failed with status {status} (0x{status:X}): {self.meaning}")


def check(function: str, status: int) -> None:
    if status != 0:
        raise KxError(function, status)
