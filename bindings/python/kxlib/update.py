"""Firmware update files, raw firmware images and font files: the checks that need no
controller. Sending them is Link.upgrade_firmware and Link.upload_font; whether an update
file fits a controller is Link.update_fits."""

from __future__ import annotations

from ._text import PathLike, path as encode_path
from .session import file_session


def check_update_file(path: PathLike) -> None:
    """Checks a firmware update file: header, size and byte sum. KxError (the status says
    which check failed) when it is not a valid update file."""
    file_session().call("KX_IsValidUPDFile", encode_path(path))


def check_image_file(path: PathLike, size_class: int) -> None:
    """Checks a raw image file (".BIN", ".UPD" or ".HEX") for size class 0, 1 or 2
    (256 KiB, 512 KiB, 1 MiB). KxError when it is not acceptable; IndexError for another
    size class."""
    if size_class not in (0, 1, 2):
        raise IndexError(f"size class {size_class} is not 0, 1 or 2")
    file_session().call("KX_IsUpdateFileValid", encode_path(path), size_class)


def save_update_file(size_class: int, image: PathLike, target: PathLike, word: int) -> None:
    """Stores a raw image as an update image at `target`: the 32-bit `word`, then the
    scrambled image. KxError when it cannot (nothing is left at `target`)."""
    if size_class not in (0, 1, 2):
        raise IndexError(f"size class {size_class} is not 0, 1 or 2")
    file_session().call("KX_SaveUPDFile", size_class, encode_path(image, "image"), encode_path(target, "target"),
                        int(word) & 0xFFFFFFFF)


__all__ = ["check_update_file", "check_image_file", "save_update_file"]
