#!/usr/bin/env python3
"""Checks the module layout on a configured build tree, from its real compile and link lines.

  module_dependencies.py SOURCE_DIR BUILD_DIR separate
      The orbiter (orbiter/) and the launch-site and stack vessels (groundvessels/) meet only through
      the published interfaces (framework/interop/): no source of one side is compiled with an
      include directory of the other, and no target of one side links a library built from the other.
  module_dependencies.py SOURCE_DIR BUILD_DIR host-private
      No module or framework source (orbiter/, crawler/, groundvessels/, framework/) is compiled with
      the host's internal include root (host/), only with the module API (host/include/).

Exits 1 and names every offending file or target; 0 when the layout holds.
"""
import json
import os
import re
import shlex
import sys

SIDES = ("orbiter", "groundvessels")
MODULE_TREES = ("orbiter", "crawler", "groundvessels", "framework")


def under(path, root):
    return path == root or path.startswith(root + os.sep)


def include_dirs(entry):
    """The include directories of one compile command, absolute and normalised."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    dirs = []
    for i, a in enumerate(args):
        for flag in ("-I", "-isystem", "-iquote"):
            if a == flag and i + 1 < len(args):
                dirs.append(args[i + 1])
            elif a.startswith(flag) and len(a) > len(flag) and flag == "-I":
                dirs.append(a[len(flag):])
    return [os.path.normpath(os.path.join(entry["directory"], d)) for d in dirs]


def compile_entries(build):
    with open(os.path.join(build, "compile_commands.json")) as f:
        return json.load(f)


def link_lines(build):
    """(directory of the target relative to the build tree, libraries it links) for every linked or
    archived target, from build.ninja (Ninja) or the link.txt files (Makefiles)."""
    ninja = os.path.join(build, "build.ninja")
    if os.path.exists(ninja):
        with open(ninja) as f:
            text = f.read()
        for block in re.split(r"\n(?=build )", text):
            head = block.split("\n", 1)[0]
            if "_LINKER__" not in head:
                continue
            obj = re.search(r"^\s+OBJECT_DIR = (.*)$", block, re.M)
            libs = re.search(r"^\s+LINK_LIBRARIES = (.*)$", block, re.M)
            if not obj:
                continue
            target_dir = obj.group(1).split("/CMakeFiles/")[0]
            words = head.replace("|", " ").split()[2:] + (libs.group(1).split() if libs else [])
            yield target_dir, words
        return
    for root, _, files in os.walk(build):
        if "link.txt" in files and root.endswith(".dir"):
            target_dir = os.path.relpath(root, build).split(os.sep + "CMakeFiles" + os.sep)[0]
            with open(os.path.join(root, "link.txt")) as f:
                yield target_dir, f.read().split()


def check_separate(source, build):
    faults = []
    for e in compile_entries(build):
        src = os.path.normpath(os.path.join(e["directory"], e["file"]))
        for side in SIDES:
            other = SIDES[1 - SIDES.index(side)]
            if under(src, os.path.join(source, side)):
                for d in include_dirs(e):
                    if under(d, os.path.join(source, other)):
                        faults.append(f"{os.path.relpath(src, source)} is compiled with {other}/ include "
                                      f"directory {os.path.relpath(d, source)}")
    for target_dir, words in link_lines(build):
        for side in SIDES:
            other = SIDES[1 - SIDES.index(side)]
            if under(target_dir, side):
                for w in words:
                    path = os.path.normpath(os.path.join(build, w)) if not os.path.isabs(w) else w
                    if under(path, os.path.join(build, other)) or under(path, os.path.join(source, other)):
                        faults.append(f"a target of {target_dir}/ links {w}, built from {other}/")
    return faults


def check_host_private(source, build):
    faults = []
    internal = os.path.join(source, "host")
    for e in compile_entries(build):
        src = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if not any(under(src, os.path.join(source, t)) for t in MODULE_TREES):
            continue
        if internal in include_dirs(e):
            faults.append(f"{os.path.relpath(src, source)} is compiled with the host's internal include "
                          "root host/")
    return faults


def main(argv):
    if len(argv) != 4 or argv[3] not in ("separate", "host-private"):
        print(__doc__, file=sys.stderr)
        return 2
    source, build = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    faults = check_separate(source, build) if argv[3] == "separate" else check_host_private(source, build)
    for fault in sorted(set(faults)):
        print(fault)
    if faults:
        return 1
    print(f"{argv[3]}: the layout holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
