"""Native.cs from header text: the forms that would go wrong silently at run time."""

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "scripts"))
import gen_dotnet_native  # noqa: E402
import kxheader  # noqa: E402

PRELUDE = "#define KX_API\n#define KX_CALL\n"


def declaration(line):
    text = gen_dotnet_native.render(kxheader.parse(PRELUDE + line))
    return next(l.strip() for l in text.splitlines() if "static extern" in l)


@pytest.mark.parametrize("c,cs", [
    # The library owns the text it hands out: a string result would be freed by the marshaller.
    ("KX_API const char* KX_CALL KX_Text(uint32_t status);", "public static extern IntPtr KX_Text(uint status);"),
    ("KX_API uint32_t KX_CALL KX_Name(const char* path, char* name);",
     "public static extern uint KX_Name([MarshalAs(UnmanagedType.LPStr)] string path, byte[] name);"),
    ("KX_API uint16_t KX_CALL KX_Out(uint16_t* count, double* value, void* user);",
     "public static extern ushort KX_Out(out ushort count, out double value, IntPtr user);"),
    ("KX_API uint32_t KX_CALL KX_Send(const uint8_t* bytes, int32_t count);",
     "public static extern uint KX_Send([In] byte[] bytes, int count);"),
    # C names that are C# keywords.
    ("KX_API uint32_t KX_CALL KX_Keywords(uint32_t object, uint16_t string, int8_t lock);",
     "public static extern uint KX_Keywords(uint @object, ushort @string, sbyte @lock);"),
])
def test_parameter_and_result_forms(c, cs):
    assert declaration(c) == cs


def test_a_callback_is_a_delegate_of_the_library_convention():
    text = gen_dotnet_native.render(kxheader.parse(
        PRELUDE + "typedef void (KX_CALL *KX_Done)(uint32_t n, void* user);\n"
        "KX_API uint32_t KX_CALL KX_Watch(KX_Done done, void* user);"))
    assert "[UnmanagedFunctionPointer(Convention)]\n        public delegate void KX_Done(uint n, IntPtr user);" in text
    assert "public static extern uint KX_Watch(KX_Done done, IntPtr user);" in text


def test_a_record_whose_layout_depends_on_the_platform_is_refused():
    with pytest.raises(kxheader.HeaderError, match="pointer"):
        gen_dotnet_native.render(kxheader.parse(PRELUDE + "typedef struct R { uint32_t n; const char* text; } R;"))
