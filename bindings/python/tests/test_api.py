"""The package's public face: every public name and method documented, the package marked
as typed."""

import inspect
from pathlib import Path

import kxlib


def public_callables():
    for name in kxlib.__all__:
        obj = getattr(kxlib, name)
        if name in ("raw", "Progress"):  # the generated layer; a type alias
            continue
        yield name, obj
        if inspect.isclass(obj):
            for attr, value in vars(obj).items():
                if not attr.startswith("_") and (callable(value) or isinstance(value, (property, staticmethod,
                                                                                          classmethod))):
                    yield f"{name}.{attr}", getattr(value, "__func__", value)


def test_every_public_name_has_a_docstring():
    assert [name for name, obj in public_callables() if not inspect.getdoc(obj)] == []


def test_the_package_is_marked_as_typed():
    assert (Path(kxlib.__file__).parent / "py.typed").is_file()
