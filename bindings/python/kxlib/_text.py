"""Text and paths as the C side takes them: 8-bit text in the system's code page, and
file names in the file system's encoding. str and bytes are both accepted."""

from __future__ import annotations

import os
from typing import Union

# The library's text is 8 bits a character: the ANSI code page on Windows; elsewhere each
# byte stands for itself, so any byte string the controller holds comes back unchanged.
ENCODING = "mbcs" if os.name == "nt" else "latin-1"

Text = Union[str, bytes, bytearray]
PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def encode(value: Text, what: str = "text") -> bytes:
    """`value` as the library's 8-bit text; ValueError for a character the code page
    lacks or a zero byte inside, TypeError for anything but str or bytes."""
    if isinstance(value, str):
        try:
            data = value.encode(ENCODING)
        except UnicodeEncodeError as e:
            raise ValueError(f"{what} {value!r}: {e.reason} at position {e.start} "
                             f"(the library takes 8-bit text, {ENCODING})") from None
    elif isinstance(value, (bytes, bytearray, memoryview)):
        data = bytes(value)
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(value).__name__}")
    if b"\0" in data:
        raise ValueError(f"{what} {value!r} holds a zero byte, which would end it early")
    return data


def decode(data: bytes) -> str:
    """Library text back to str (up to the first zero byte)."""
    return data.split(b"\0", 1)[0].decode(ENCODING, "replace")


def path(value: PathLike, what: str = "path") -> bytes:
    """A file name in the file system's encoding."""
    try:
        data = os.fsencode(os.fspath(value))
    except TypeError:
        raise TypeError(f"{what} must be str, bytes or os.PathLike, not {type(value).__name__}") from None
    if b"\0" in data:
        raise ValueError(f"{what} {value!r} holds a zero byte")
    return data
