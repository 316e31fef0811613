"""The documents stored on a controller: `link.documents`, a sequence-like view.

Documents are numbered as the controller numbers them, 1 to len(documents):
`documents[1]` is the first, `documents["square"]` the first of that name, and a number
outside the catalogue raises IndexError, a name not in it KeyError."""

from __future__ import annotations

import ctypes
import os
from typing import TYPE_CHECKING, Callable, Iterator, List, Optional, Tuple, Union

from . import _progress
from ._text import PathLike, Text, decode, encode, path as encode_path
from .records import Element, Model, Stamp

if TYPE_CHECKING:
    from .link import Link

_NAME_SIZE = 96
_PAGE_BYTES = 2112
_LAST_PAGE = 4
_FLAG_BUFFER = 812


class Document:
    """One stored document, by its number (1-based, as the controller counts)."""

    def __init__(self, link: "Link", number: int):
        self._link = link
        self.number = number

    def __repr__(self) -> str:
        return f"<kxlib.Document {self.number}>"

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Document) and other._link is self._link and other.number == self.number

    def __hash__(self) -> int:
        return hash((id(self._link), self.number))

    def _value(self, function: str, ctype: type, *args: object) -> int:
        return self._link._value(function, ctype, self.number, *args)

    @property
    def name(self) -> str:
        """The document's name."""
        name = ctypes.create_string_buffer(_NAME_SIZE)
        self._link._call("KX_GetDocumentName", self.number, name)
        return decode(name.raw)

    def running_time(self) -> int:
        """Its running time, as the controller keeps it."""
        return self._value("KX_GetDocumentTime", ctypes.c_uint32)

    def compute_time(self) -> None:
        """Asks the controller to work out its running time."""
        self._link._call("KX_CalDocumentTime", self.number)

    def select(self) -> None:
        """Selects it for work and waits for the controller's answer (KxError status 2: declined)."""
        self._link._call("KX_StrtSelDocumentEx", self.number)

    def delete(self) -> None:
        """Deletes it; the later documents move down a place."""
        self._link._call("KX_DeleteDocument", self.number)

    def page_count(self) -> int:
        """The number of stored pages."""
        return self._value("KX_GetDocumentPageNum", ctypes.c_uint32)

    def read(self) -> bytes:
        """The document's job commands as clear bytes, read page by page."""
        pages = self.page_count()
        clear = bytearray()
        ended = False
        with self._link.session.selected():
            for page in range(pages):
                buffer = (ctypes.c_uint8 * _PAGE_BYTES)()
                length = ctypes.c_uint32()
                status = self._link._call("KX_GetDocumentPageData", self.number, page, buffer,
                                          ctypes.byref(length), ok=(0, _LAST_PAGE))
                clear += bytes(buffer)[:min(length.value, _PAGE_BYTES)]
                if status == _LAST_PAGE:
                    ended = True
                    break
            self._link._call("KX_GetDocumentDataEnd", self.number)
        if not ended:
            from .errors import KxError
            raise KxError("KX_GetDocumentPageData", 0, f"document {self.number}: no page ended the job")
        return bytes(clear)

    def pull(self, path: PathLike) -> None:
        """Reads the document back into a job file at `path`."""
        clear = self.read()
        buffer = (ctypes.c_uint8 * len(clear)).from_buffer_copy(clear)
        self._link._call("KX_ScrambleJobBytes", buffer, len(clear))
        with open(os.fsdecode(encode_path(path)), "wb") as out:
            out.write(bytes(buffer))

    def elements(self) -> List[Element]:
        """Its elements, 0 to its highest element index."""
        highest = self._value("KX_GetMaxElementIndex", ctypes.c_uint16)
        return [self.element(i) for i in range(min(highest, 9) + 1)]

    def element(self, index: int) -> Element:
        """Element 0..9 (IndexError for another)."""
        if not 0 <= int(index) <= 9:
            raise IndexError(f"element index {index} is outside 0..9")
        index = int(index)
        name = (ctypes.c_uint8 * 8)()
        self._link._call("KX_GetElementName", self.number, index, name)
        width, height = ctypes.c_double(), ctypes.c_double()
        self._link._call("KX_GetElementSize", self.number, index, ctypes.byref(width), ctypes.byref(height))
        work = self._link._value("KX_GetElementWorkNum", ctypes.c_uint16, self.number, index)
        target = self._link._value("KX_GetElementTargetNum", ctypes.c_uint32, self.number, index)
        return Element(index, bytes(name).rstrip(b"\0"), (width.value, height.value), work, target)

    def flag_info(self) -> Tuple[int, ...]:
        """Its flag information as 32-bit words."""
        buffer = (ctypes.c_uint8 * _FLAG_BUFFER)()
        length = ctypes.c_uint16()
        self._link._call("KX_GetFileFlagInfo", self.number, buffer, ctypes.byref(length))
        data = bytes(buffer)[:length.value]
        return tuple(int.from_bytes(data[i:i + 4], "big") for i in range(0, len(data) - 3, 4))

    def set_work_limit(self, limit: int) -> None:
        """Its work-number limit."""
        self._link._call("KX_ModifyFileWorkNumLmt", self.number, int(limit))

    @property
    def work_count(self) -> int:
        """How often it has run; assign to preset it (not below 0)."""
        return self._value("KX_GetDocumentWorkNum", ctypes.c_uint32)

    @work_count.setter
    def work_count(self, value: int) -> None:
        if int(value) < 0:
            raise ValueError("a work count is not negative")
        self._link._call("KX_SetDocumentWorkNum", self.number, int(value))

    def _stamp(self, function: str) -> Stamp:
        fields = (ctypes.c_uint16 * 6)()
        self._link._call(function, self.number, fields)
        return Stamp(*fields)

    def start_time(self) -> Stamp:
        """When it last started."""
        return self._stamp("KX_GetFileStartTime")

    def finish_time(self) -> Stamp:
        """When it last finished."""
        return self._stamp("KX_GetFileFinishTime")


class Documents:
    """The controller's documents: len(), iteration (document 1 first), indexing by number
    (1..len) or name, `in` by name, and send, pull, select and delete."""

    def __init__(self, link: "Link"):
        self._link = link

    def __len__(self) -> int:
        return self._link._value("KX_GetTotalDocNum", ctypes.c_uint32)

    def __iter__(self) -> Iterator[Document]:
        for number in range(1, len(self) + 1):
            yield Document(self._link, number)

    def __getitem__(self, key: Union[int, Text]) -> Document:
        if isinstance(key, bool) or not isinstance(key, (int, str, bytes, bytearray)):
            raise TypeError(f"documents are found by number or name, not {type(key).__name__}")
        if isinstance(key, int):
            count = len(self)
            if not 1 <= key <= count:
                raise IndexError(f"document {key} is outside 1..{count}" if count else "no documents are stored")
            return Document(self._link, key)
        wanted = decode(encode(key, "document name"))
        for document in self:
            if document.name == wanted:
                return document
        raise KeyError(key)

    def __contains__(self, name: object) -> bool:
        try:
            self[name]  # type: ignore[index]
        except (KeyError, IndexError, TypeError):
            return False
        return True

    def names(self) -> List[str]:
        """The names of the documents, in order."""
        return [d.name for d in self]

    def get(self, key: Union[int, Text], default: Optional[Document] = None) -> Optional[Document]:
        """The document, or `default` when there is none by that number or name."""
        try:
            return self[key]
        except (KeyError, IndexError):
            return default

    @property
    def selected(self) -> int:
        """The number of the document selected for work."""
        return self._link._value("KX_GetSelDocumentIndex", ctypes.c_uint16)

    @property
    def current_number(self) -> int:
        """The number of the current document."""
        return self._link._value("KX_GetCurFileNO", ctypes.c_uint16)

    def last_downloaded_name(self) -> str:
        """The name of the last downloaded document."""
        name = ctypes.create_string_buffer(_NAME_SIZE)
        self._link._call("KX_QueryLastFileName", name)
        return decode(name.raw)

    def select(self, key: Union[int, Text]) -> None:
        """Selects a document for work: by number, or by name (its first 8 bytes count)."""
        if isinstance(key, int):
            self[key].select()
        else:
            self._link._call("KX_StrtSelDocumentExx", encode(key, "document name"))

    def delete(self, key: Union[int, Text]) -> None:
        """Deletes a document by number or name."""
        self[key].delete()

    def pull(self, key: Union[int, Text], path: PathLike) -> None:
        """Reads a document back into a job file."""
        self[key].pull(path)

    def send(self, job_path: PathLike, name: Text, *, progress: Optional[Callable[[int, int], object]] = None,
             attempts: int = 3) -> None:
        """Stores the job file at `job_path` on the controller as document `name` and proves
        it: the stored copy is read back and compared, and sent again (up to `attempts`
        times in all) while it differs. progress(sent, total) follows the frames
        acknowledged, from 0 at each attempt; it must not talk to the controller. KxError
        with the library's status when the document could not be stored and proved."""
        relay = _progress.Relay(progress)
        self._link._call("KX_DownloadJobFile", encode_path(job_path, "job file"), encode(name, "document name"),
                         int(attempts), relay.argument, None)
        relay.raise_failure()


__all__ = ["Document", "Documents", "Model"]
