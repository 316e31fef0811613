"""KxError: what it carries, its meaning from the library, and that it survives pickling
(for hosts that pass failures between processes)."""

import pickle

import pytest

import kxlib


@pytest.mark.parametrize("error", [
    kxlib.KxError("KX_Open", 2),
    kxlib.ParameterError("KX_SetMachinePara", 3, detail="0x1008 refuses 0.5"),
    kxlib.TransferStepError("KX_UploadUserPara", 0xFFFF),
    kxlib.ClockNotSetError("KX_GetSystemTime", (2000, 0, 0, 0, 0)),
])
def test_errors_carry_function_status_and_meaning(error):
    assert isinstance(error, kxlib.KxError)
    again = pickle.loads(pickle.dumps(error))
    assert (type(again), again.function, again.status, again.meaning, str(again)) == \
        (type(error), error.function, error.status, error.meaning, str(error))
    assert error.function in str(error)


def test_a_failed_first_step_is_step_0():
    assert kxlib.TransferStepError("KX_DownloadUserPara", 0xFFFF).step == 0
    assert kxlib.TransferStepError("KX_DownloadUserPara", 12).step == 12


def test_the_meaning_comes_from_the_library_where_it_describes_its_statuses():
    error = kxlib.KxError("KX_Open", 2)
    if hasattr(kxlib.raw, "KX_StatusText"):
        assert error.meaning and error.meaning in str(error)
        assert error.meaning == kxlib.raw.KX_StatusText(b"KX_Open", 2).decode()
        refused = kxlib.ParameterError("KX_SetMachinePara", 3, detail="0x1008 refuses 0.5")
        assert refused.meaning.startswith(kxlib.raw.KX_StatusText(b"KX_SetMachinePara", 3).decode())
        assert refused.meaning.endswith("(0x1008 refuses 0.5)")
        assert kxlib.TransferStepError("KX_UploadUserPara", 0xFFFF).meaning == "the first step failed"
    else:
        assert error.meaning is None and str(error) == "KX_Open failed with status 2 (0x2)"
