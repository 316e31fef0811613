"""Parameters, counters and the log against kxsim: the records as dicts keyed by
identifier, their refusals, and backups that kxctl and the binding read from each other."""

import json
import os
import subprocess

import pytest

import kxlib

USER_0X1000_REGISTER = 0x005  # scaled x1000
USER_0X1008_REGISTER = 0x11A  # plain


def open_link(address):
    return kxlib.Link.open_network(address, local_port=0)


def kxctl(address, *args):
    if "KXCTL" not in os.environ:
        pytest.skip("KXCTL names no kxctl program")
    return subprocess.run([os.environ["KXCTL"], "--host", address, "--local-port", "0", *args],
                          check=True, capture_output=True, text=True, timeout=60)


def test_records_are_dicts_keyed_by_identifier(start_sim):
    with open_link(start_sim()) as link:
        link.write_register(USER_0X1000_REGISTER, 123456)
        user = link.parameters.user
        user.upload()
        assert user["0x1000"] == user[0x1000] == pytest.approx(123.456)
        assert len(user) == len(list(user)) and "0x1521" in user and "0x1522" not in user
        assert list(user)[:2] == ["0x1000", "0x1001"]
        user["0x1008"] = 150.9
        assert user["0x1008"] == 150
        user.download()
        assert link.read_register(USER_0X1008_REGISTER) == 150
        assert set(link.parameters.vendor) & set(user) == set()


@pytest.mark.parametrize("record,key,value,error", [
    ("user", "0x1008", 0.5, kxlib.ParameterError),   # below the field's range
    ("user", "0x1008", 201, kxlib.ParameterError),
    ("vendor", 0x00C, 0.5, kxlib.ParameterError),    # a switch takes exactly 0 or 1
    ("user", "0x100B", 1, KeyError),                 # no such field
    ("user", "0x0400", 1, KeyError),                 # a vendor field
    ("vendor", 0x013, 1, KeyError),                  # axis 1, offset 19
    ("user", "speed", 1, KeyError),
    ("user", True, 1, KeyError),
])
def test_refused_keys_and_values(shared_sim, record, key, value, error):
    with open_link(shared_sim) as link:
        fields = getattr(link.parameters, record)
        before = fields.get(key)
        with pytest.raises(error) as failure:
            fields[key] = value
        if error is kxlib.ParameterError:
            assert (failure.value.function, failure.value.status) == ("KX_SetMachinePara", 3)
            assert isinstance(failure.value, kxlib.KxError)
        assert fields.get(key) == before


def test_live_parameters(start_sim):
    with open_link(start_sim()) as link:
        link.parameters.write_live(0x1508, 2.5)
        assert link.read_register(0x11F) == 2500
        assert link.parameters.read_live("0x1505") == pytest.approx(25.0)
        with pytest.raises(kxlib.ParameterError):
            link.parameters.read_live(0x409)


def test_backups_pass_between_kxctl_and_the_binding(start_sim, tmp_path):
    first, second = start_sim(), start_sim()
    with open_link(first) as link:
        link.write_register(USER_0X1000_REGISTER, 250750)
        link.write_register(0x021, 450000)  # axis 1 offset 3, scaled x1000000
        link.parameters.save(tmp_path / "python.json")
    kxctl(first, "params", "backup", "-o", str(tmp_path / "kxctl.json"))
    # The same controller gives the same file, text for text.
    assert (tmp_path / "python.json").read_text() == (tmp_path / "kxctl.json").read_text()
    backup = json.loads((tmp_path / "kxctl.json").read_text())
    assert backup["user"]["0x1000"] == 250.75 and backup["vendor"]["0x0003"] == pytest.approx(0.45)

    # kxctl's backup restored by the binding onto another controller, and read back by kxctl.
    with open_link(second) as link:
        result = link.parameters.load(tmp_path / "kxctl.json")
        assert result["set"] == len(backup["user"]) + len(backup["vendor"]) - len(result["refused"])
        assert link.read_register(USER_0X1000_REGISTER) == 250750
    kxctl(second, "params", "backup", "-o", str(tmp_path / "again.json"))
    again = json.loads((tmp_path / "again.json").read_text())
    # A scaled field may come back a unit of its register lower: 0.45 reads as
    # 0.44999999999999996, which the download truncates to 449999 millionths.
    assert again.keys() == backup.keys()
    for record in backup:
        assert again[record] == pytest.approx(backup[record], abs=1e-6), record


@pytest.mark.parametrize("backup,complaint", [
    ([], "JSON object"),
    ({"user": []}, "not an object"),
    ({"user": {"0x1000": "fast"}}, "not a number"),
    ({"user": {"speed": 1.0}}, "identifier"),
    ({"vendor": {"0x1000": 1.0}}, "not a vendor parameter"),
])
def test_malformed_backups_are_refused_before_anything_is_sent(shared_sim, backup, complaint):
    with open_link(shared_sim) as link:
        with pytest.raises(ValueError, match=complaint):
            link.parameters.restore(backup)


def test_counters_and_log_as_records(start_sim):
    with open_link(start_sim()) as link:
        counters = link.counters
        counters.work_runs = 42
        counters.feed_repay = 1.25
        counters.set_work_length(3, 9000)
        record = counters.read()
        assert (record.work_runs, record.feed_repay, record.work_lengths) == (42, pytest.approx(1.25), (0, 0, 9000, 0))
        with pytest.raises(AttributeError):
            counters.pdc_count = 1  # read only
        with pytest.raises(IndexError):
            counters.work_length(5)
        # Log entry 0 is register 0x900, two values: BCD date and time, then second and event.
        link.write_wide(0x900, kxlib.pack_value(0x249631D9) + kxlib.pack_value(0xFFFFFF59))
        entry = link.log[0]
        assert entry.stamp == kxlib.Stamp(24, 12, 31, 23, 59, 59) and entry.value == -1
        assert entry.stamp.datetime().isoformat() == "2024-12-31T23:59:59"
        assert link.log[-256] == entry
        for index in (256, -257):
            with pytest.raises(IndexError):
                link.log[index]
