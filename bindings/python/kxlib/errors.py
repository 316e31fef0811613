"""The one exception of the binding: a KX_ call that returned a failure status."""


class KxError(Exception):
    """A KX_ function failed. `function` is its name, `status` the status it returned;
    what each status means is documented beside the function in kxlib.h."""

    def __init__(self, function: str, status: int):
        self.function = function
        self.status = status
        super().__init__(f"{function} failed with status {status} (0x{status:X})")


def check(function: str, status: int) -> None:
    if status != 0:
        raise KxError(function, status)
