#!/usr/bin/env python3
"""Holds the sources to the layering the build declares.

Library: api -> session -> subsystems -> link -> wire/platform. A subsystem includes
only its own headers and those of the subsystems it names in kx_add_subsystem(DEPS ...)
in CMakeLists.txt (the api: its target_link_libraries in src/api/CMakeLists.txt); every
name there is one it includes (no stale declarations), and every one is of a lower tier
(or, between subsystems of the middle tier, one without a cycle). Nothing above
platform/ includes an OS header.
Simulator: sim/machine/ on wire/ only; the rest of sim/ on wire/ and platform/ only.
Tools: the public header, the bundled simulator (kxctl --sim, kxdemo) and the machine
model (kxctl's job estimate); never a header of src/.

Exit status 1 and one line per crossing when anything is out of place.
"""

import argparse
import re
import sys
from pathlib import Path

# Higher tiers may include lower ones, never the reverse.
TIERS = {
    "wire": 0, "platform": 0,
    "link": 1,
    "control": 2, "composer": 2, "documents": 2, "params": 2, "jobfile": 2, "update": 2,
    "status": 2,
    "session": 3,
    "api": 4,
}
# Subsystems of one tier may depend on each other only where declared; the middle tier
# is the only one where that is allowed at all.
PEER_TIER = 2

# Headers of the operating system: only platform/ may include them.
OS_HEADER = re.compile(
    r"^(unistd|fcntl|termios|poll|dlfcn|pthread|signal|netdb|windows|winsock2|ws2tcpip|"
    r"setupapi|io|direct|winioctl|devguid|cfgmgr32)\.h$|^(sys|arpa|netinet|linux)/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCES = (".h", ".hpp", ".cpp", ".c")


def includes(path):
    """(line number, quoted?, name) of each #include of a file."""
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1) == '"', m.group(2)


def files_under(folder, skip=()):
    for path in sorted(folder.rglob("*")):
        if path.suffix in SOURCES and not any(s in path.relative_to(folder).parts for s in skip):
            yield path


def kx_names(text):
    return {word[3:] for word in re.findall(r"\bkx_\w+", text)}


def declarations(root):
    """Subsystem -> the subsystems its target declares."""
    declared = {}
    top = (root / "CMakeLists.txt").read_text()
    for m in re.finditer(r"kx_add_subsystem\(\s*(\w+)([^)]*)\)", top):
        name, rest = m.group(1), m.group(2)
        deps = rest.split("DEPS", 1)[1] if "DEPS" in rest else ""
        declared[name] = kx_names(deps) & TIERS.keys()
    api = (root / "src" / "api" / "CMakeLists.txt").read_text()
    m = re.search(r"target_link_libraries\(\s*kx_api_objects\s+PUBLIC([^)]*)\)", api)
    declared["api"] = (kx_names(m.group(1)) if m else set()) & TIERS.keys()
    return declared


def has_cycle(graph):
    state = {}

    def visit(node):
        state[node] = "open"
        for nxt in graph.get(node, ()):
            if state.get(nxt) == "open" or (nxt not in state and visit(nxt)):
                return True
        state[node] = "done"
        return False

    return any(node not in state and visit(node) for node in graph)


def check(root):
    root = Path(root)
    problems = []
    src = root / "src"
    subsystems = {p.name for p in src.iterdir() if p.is_dir()}
    unknown = subsystems - TIERS.keys()
    for name in sorted(unknown):
        problems.append(f"src/{name}/: a folder of src/ with no tier in check_layers.py")
    declared = declarations(root)

    for layer in sorted(subsystems & TIERS.keys()):
        deps = declared.get(layer)
        if deps is None:
            problems.append(f"src/{layer}/: no target declared in CMakeLists.txt")
            deps = set()
        for dep in sorted(deps):
            if TIERS[dep] > TIERS[layer] or (TIERS[dep] == TIERS[layer] and TIERS[layer] != PEER_TIER):
                problems.append(f"CMakeLists.txt: {layer} declares {dep}, a layer above or beside it")
        used = set()
        for path in files_under(src / layer):
            rel = path.relative_to(root)
            for number, quoted, name in includes(path):
                head = name.split("/", 1)[0] if "/" in name else None
                if layer != "platform" and not quoted and OS_HEADER.search(name):
                    problems.append(f"{rel}:{number}: <{name}>, an OS header above platform/")
                if not quoted or head not in subsystems or head == layer:
                    continue
                used.add(head)
                if head not in deps:
                    problems.append(f"{rel}:{number}: \"{name}\": {layer} does not declare {head}")
        for dep in sorted(deps - used):
            problems.append(f"CMakeLists.txt: {layer} declares {dep} but includes none of it")
    if has_cycle(declared):
        problems.append("CMakeLists.txt: the declared subsystems form a cycle")

    sim = root / "sim"
    rules = [
        (sim / "machine", {"wire"}, ()),
        (sim, {"wire", "platform"}, ("machine",)),
    ]
    for tool in sorted((root / "tools").iterdir()) if (root / "tools").is_dir() else ():
        if tool.is_dir():
            rules.append((tool, set(), ()))
    for folder, allowed, skip in rules:
        if not folder.is_dir():
            continue
        for path in files_under(folder, skip):
            rel = path.relative_to(root)
            for number, quoted, name in includes(path):
                head = name.split("/", 1)[0] if "/" in name else None
                if quoted and head in subsystems and head not in allowed:
                    problems.append(f"{rel}:{number}: \"{name}\": {folder.relative_to(root)}/ "
                                    f"may include only {', '.join(sorted(allowed)) or 'the public header'} of src/")
                if folder.parent.name == "sim" or folder.name == "sim":
                    if not quoted and OS_HEADER.search(name):
                        problems.append(f"{rel}:{number}: <{name}>, an OS header outside platform/")
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=Path(__file__).resolve().parents[1])
    args = parser.parse_args(argv)
    problems = check(args.root)
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
