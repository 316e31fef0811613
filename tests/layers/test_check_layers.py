"""The layering check on small trees: a clean one passes, and each way of crossing a
layer is reported at the file and line that crosses it."""

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import check_layers  # noqa: E402

TOP = """
kx_add_subsystem(wire)
kx_add_subsystem(platform DEPS $<$<BOOL:${WIN32}>:ws2_32>)
kx_add_subsystem(link DEPS kx_wire kx_platform)
kx_add_subsystem(composer DEPS kx_link)
kx_add_subsystem(jobfile DEPS kx_composer)
kx_add_subsystem(session DEPS kx_jobfile)
"""
API = "target_link_libraries(kx_api_objects PUBLIC\n  kx_session kx_link)\n"

# A tree that keeps every rule; each case below changes one file of it.
CLEAN = {
    "src/wire/frame.h": '#include <cstdint>\n#include "kxlib.h"\n',
    "src/platform/posix/socket.cpp": '#include <sys/socket.h>\n#include "platform/socket.h"\n',
    "src/platform/socket.h": "",
    "src/link/link.h": '#include "wire/frame.h"\n#include "platform/socket.h"\n',
    "src/composer/writer.h": '#include "link/link.h"\n',
    "src/jobfile/reader.cpp": '#include "composer/writer.h"\n',
    "src/session/session.h": '#include "jobfile/reader.h"\n#include "session/reentrant_lock.h"\n',
    "src/api/guard.h": '#include "session/session.h"\n',
    "src/api/link_api.cpp": '#include "api/guard.h"\n#include "link/link.h"\n',
    "sim/machine/axis.h": '#include "wire/frame.h"\n#include "machine/profile.h"\n',
    "sim/simulator.cpp": '#include "wire/frame.h"\n#include "platform/socket.h"\n#include "machine/axis.h"\n',
    "tools/kxctl/main.cpp": '#include <unistd.h>\n#include "kxlib.h"\n#include "simulator.h"\n'
                            '#include "machine/job_estimate.h"\n#include "table.h"\n',
}

# (what is changed, the file and its new text, or the build's top list; what is reported)
CASES = [
    ("upward include", "src/link/link.h", '#include "wire/frame.h"\n#include "platform/socket.h"\n'
     '#include "session/session.h"\n', "src/link/link.h:3: \"session/session.h\": link does not declare session"),
    ("undeclared peer", "src/composer/writer.h", '#include "link/link.h"\n#include "jobfile/reader.h"\n',
     "src/composer/writer.h:2: \"jobfile/reader.h\": composer does not declare jobfile"),
    ("OS header above platform", "src/composer/writer.h", '#include "link/link.h"\n#include <unistd.h>\n',
     "src/composer/writer.h:2: <unistd.h>, an OS header above platform/"),
    ("machine model on platform", "sim/machine/axis.h", '#include "platform/socket.h"\n',
     "sim/machine/axis.h:1: \"platform/socket.h\": sim/machine/ may include only wire of src/"),
    ("simulator on the link", "sim/simulator.cpp", '#include "link/link.h"\n',
     "sim/simulator.cpp:1: \"link/link.h\": sim/ may include only platform, wire of src/"),
    ("tool on the library's insides", "tools/kxctl/main.cpp", '#include "kxlib.h"\n#include "composer/writer.h"\n',
     "tools/kxctl/main.cpp:2: \"composer/writer.h\": tools/kxctl/ may include only the public header of src/"),
    ("stale declaration", "CMakeLists.txt", TOP.replace("DEPS kx_link)", "DEPS kx_link kx_platform)"),
     "CMakeLists.txt: composer declares platform but includes none of it"),
    ("upward declaration", "CMakeLists.txt", TOP.replace("DEPS kx_wire kx_platform", "DEPS kx_wire kx_platform kx_composer")
     + "", "CMakeLists.txt: link declares composer, a layer above or beside it"),
    ("cycle among peers", "CMakeLists.txt", TOP.replace("DEPS kx_link)", "DEPS kx_link kx_jobfile)"),
     "CMakeLists.txt: the declared subsystems form a cycle"),
    ("folder with no tier", "src/extras/thing.h", "", "src/extras/: a folder of src/ with no tier in check_layers.py"),
]


def tree(root, changes=None):
    files = dict(CLEAN)
    files["CMakeLists.txt"] = TOP
    files["src/api/CMakeLists.txt"] = API
    files.update(changes or {})
    for rel, text in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return root


def test_clean_tree_passes(tmp_path):
    assert check_layers.check(tree(tmp_path)) == []
    assert check_layers.main([str(tmp_path)]) == 0


@pytest.mark.parametrize("what,rel,text,expected", CASES, ids=[c[0] for c in CASES])
def test_crossing_is_reported(tmp_path, what, rel, text, expected):
    root = tree(tmp_path, {rel: text})
    problems = check_layers.check(root)
    assert expected in problems
    assert check_layers.main([str(root)]) == 1


def test_lower_layer_may_take_only_the_named_header_of_a_higher_one(tmp_path):
    root = tree(tmp_path, {"src/session/session.h": '#include "jobfile/reader.h"\n#include "api/guard.h"\n'})
    assert check_layers.check(root) == [
        "src/session/session.h:2: \"api/guard.h\": session does not declare api"]
