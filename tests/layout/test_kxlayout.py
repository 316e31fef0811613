"""The layout rules that keep a record the same on every host platform: what the header
may hold in a record crossing the interface, and what it may not."""

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import kxheader  # noqa: E402
import kxlayout  # noqa: E402


def layout_of(body):
    return kxlayout.layouts(kxheader.parse("typedef struct R {" + body + "} R;"))["R"]


@pytest.mark.parametrize("body,size,offsets", [
    ("uint16_t a; uint16_t b; uint8_t pad[4]; double v[4];", 40, [0, 2, 4, 8]),
    ("double p[3]; uint8_t f[8];", 32, [0, 24]),
    ("uint8_t a; uint8_t b; uint16_t c; uint32_t d; int64_t e;", 16, [0, 1, 2, 4, 8]),
])
def test_fixed_records_are_laid_out_field_after_field(body, size, offsets):
    layout = layout_of(body)
    assert layout.size == size
    assert [f.offset for f in layout.fields] == offsets


@pytest.mark.parametrize("body,reason", [
    ("uint32_t a; void* p;", "pointer"),
    ("long a;", "width"),
    ("size_t n;", "width"),
    ("uint8_t a; uint32_t b;", "aligned"),   # padding the compiler would insert
    ("uint32_t a; double b;", "aligned"),    # 4 on 32-bit Linux, 8 elsewhere
    ("double a; uint32_t b;", "tail"),
])
def test_records_whose_layout_depends_on_the_platform_are_refused(body, reason):
    with pytest.raises(kxheader.HeaderError, match=reason):
        layout_of(body)
