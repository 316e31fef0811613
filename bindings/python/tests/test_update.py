"""Firmware update, image and font files: the checks' failures as KxError, the ranges,
and transfers that refuse a bad file."""

import pytest

import kxlib


@pytest.mark.parametrize("content,status", [
    (None, 1),             # missing file
    (b"short", 2),         # shorter than the header
])
def test_update_file_checks(tmp_path, content, status):
    path = tmp_path / "firmware.upd"
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(kxlib.KxError) as failure:
        kxlib.check_update_file(path)
    assert (failure.value.function, failure.value.status) == ("KX_IsValidUPDFile", status)


@pytest.mark.parametrize("name,size_class,error", [
    ("image.txt", 0, kxlib.KxError),   # wrong extension
    ("image.bin", 3, IndexError),
    ("image.bin", -1, IndexError),
])
def test_image_file_checks(tmp_path, name, size_class, error):
    path = tmp_path / name
    path.write_bytes(b"\0" * 16)
    with pytest.raises(error):
        kxlib.check_image_file(path, size_class)


def test_a_failed_save_leaves_no_target(tmp_path):
    image = tmp_path / "image.bin"
    image.write_bytes(b"too small")
    target = tmp_path / "out.upd"
    with pytest.raises(kxlib.KxError) as failure:
        kxlib.save_update_file(0, image, target, 0x12345678)
    assert failure.value.function == "KX_SaveUPDFile" and not target.exists()


def test_transfers_refuse_files_they_cannot_send(start_sim, tmp_path):
    calls = []
    junk = tmp_path / "junk.bin"
    junk.write_bytes(b"junk")
    with kxlib.Link.open_network(start_sim(), local_port=0) as link:
        with pytest.raises(kxlib.KxError) as failure:
            link.upload_font(junk, progress=lambda sent, total: calls.append(sent))
        assert (failure.value.function, failure.value.status) == ("KX_UpgradFontFile", 2)
        with pytest.raises(kxlib.KxError) as failure:
            link.upgrade_firmware(tmp_path / "missing.upd")
        assert failure.value.function == "KX_Upgrade"
        with pytest.raises(kxlib.KxError) as failure:
            link.update_fits(junk)  # too short to hold the list of board ids
        assert (failure.value.function, failure.value.status) == ("KX_CheckUPDRight", 1)
    assert calls == []


def file_scramble(tmp_path):
    """The stored files' byte scrambler, taken from the library itself: an image saved by
    save_update_file holds the raw bytes in that form behind its 4-byte word."""
    image = tmp_path / "table.bin"
    image.write_bytes(b"TIPA\rYSX" + bytes(range(256)) * 400)
    stored = tmp_path / "table.upd"
    kxlib.save_update_file(0, image, stored, 0)
    table = stored.read_bytes()[4 + 8:4 + 8 + 256]
    assert sorted(table) == list(range(256))
    return lambda data: bytes(table[b] for b in data)


def font_file(tmp_path, glyphs):
    records = b"".join(b"\0\0\0\0" + g + sum(g).to_bytes(4, "little") for g in glyphs)
    path = tmp_path / "font.fnt"
    path.write_bytes(file_scramble(tmp_path)(len(glyphs).to_bytes(4, "little") + records))
    return path


def test_a_font_goes_out_in_pieces_with_progress(start_sim, tmp_path):
    font = font_file(tmp_path, [bytes(range(32)), bytes(range(32, 64))])
    seen = []
    with kxlib.Link.open_network(start_sim(), local_port=0) as link:
        link.upload_font(font, progress=lambda sent, total: seen.append((sent, total)))
        assert seen == [(n, 221) for n in range(1, 222)]

        class Enough(Exception):
            pass

        def stop(sent, total):
            raise Enough(sent)

        # The callable's exception cannot cross the C side: it comes out after the call.
        with pytest.raises(Enough):
            link.upload_font(font, progress=stop)
        link.upload_font(font)  # the callback is gone again
