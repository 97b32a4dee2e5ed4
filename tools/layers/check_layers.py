#!/usr/bin/env python3
"""Checks that the areas of the tree depend on each other only downward.

cmake/Layers.cmake lists the areas (Runtime/<X>, Platform/<X>, Managed/<X>, Game/<X>, libtavrec,
Classes) lowest first. A quoted #include in an area's source may name a file of its own area or of
one listed before it, and an area's CMakeLists.txt may link (DEPS of ovrin_add_library,
target_link_libraries of its own libraries, another area's built archive) only libraries of its own
area or of one listed before it. Sources in a folder that is no listed area fail too. Tests,
benchmarks, fuzz targets and tools may include anything and are not read.

  check_layers.py [--root DIR]  checks the tree (by default the one holding this script)
  check_layers.py --self-test   checks the checker on small trees made for each case
"""

import argparse
import os
import pathlib
import re
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAYERS_FILE = "cmake/Layers.cmake"
# Each top folder and how many leading path components name an area in it.
AREA_DEPTH = {"Runtime": 2, "Platform": 2, "Managed": 2, "Game": 2, "libtavrec": 1, "Classes": 1}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".mm", ".inl")
UNCHECKED_FOLDERS = ("tests", "bench", "fuzz", "tools")  # and build*

INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')
CONDITIONAL = re.compile(r"\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)")
# Strings and character literals are matched so that a "/*" or "//" inside one starts no comment.
COMMENT_OR_LITERAL = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])+\'|/\*.*?\*/|//[^\n]*', re.S)
# CMake's lexical elements: a comment, a quoted argument, a parenthesis, an unquoted argument.
CMAKE_TOKEN = re.compile(r'#[^\n]*|"(?:\\.|[^"\\])*"|[()]|[^\s()#"]+')
ARCHIVE_FILE = re.compile(r"(?:^|/)lib([^/]+)\.a$")


class LayerError(Exception):
    """The order itself cannot be read, so nothing else can be checked: (line or 0, message)."""


def area_folder(path):
    """The area folder a repository-relative path lies in by its shape, or None."""
    parts = path.split("/")
    depth = AREA_DEPTH.get(parts[0])
    if depth is None or len(parts) <= depth:
        return None
    return "/".join(parts[:depth])


def plural(count, word):
    return f"{count} {word}{'s' if count != 1 else ''}"


def format_violation(path, line, message):
    return f"{path}:{line}: {message}" if line else f"{path}: {message}"


def read_file(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as file:
        return file.read()


def read_checked_file(root, path, violations):
    """The text of a file of the tree; one that cannot be read is a violation, checked as empty."""
    try:
        return read_file(root, path)
    except OSError as error:
        violations.append((path, 0, f"cannot be read ({error.strerror})"))
        return ""


def read_layers(root, violations):
    """The areas lowest first; what is wrong with the list goes to violations."""
    try:
        lines = read_file(root, LAYERS_FILE).split("\n")
    except OSError as error:
        raise LayerError(0, f"cannot be read ({error.strerror}): it declares the order of the areas") from None
    start = next((i for i, line in enumerate(lines) if re.match(r"\s*set\(\s*OVRIN_LAYERS\b", line)), None)
    if start is None:
        raise LayerError(0, "declares no set(OVRIN_LAYERS ...) list")
    areas, listed_at = [], {}
    for number, line in enumerate(lines[start:], start + 1):
        code = line.split("#", 1)[0]
        if number == start + 1:
            code = code.split("OVRIN_LAYERS", 1)[1]
        for area in code.split(")", 1)[0].split():
            if area_folder(area + "/") != area:
                violations.append((LAYERS_FILE, number, f"{area} is not an area folder "
                                   "(Runtime/<X>, Platform/<X>, Managed/<X>, Game/<X>, libtavrec or Classes)"))
            elif area in listed_at:
                violations.append((LAYERS_FILE, number, f"{area} is listed twice (first at line {listed_at[area]})"))
            else:
                if not os.path.isdir(os.path.join(root, area)):
                    violations.append((LAYERS_FILE, number, f"{area}: no such folder"))
                listed_at[area] = number
                areas.append(area)
        if ")" in code:
            break
    else:
        raise LayerError(start + 1, "the OVRIN_LAYERS list is not closed")
    if not areas:
        raise LayerError(start + 1, "the OVRIN_LAYERS list names no area")
    return areas


def tree_files(root):
    """Repository-relative paths of the files below the top folders, without tests and tools."""
    for top in AREA_DEPTH:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders[:] = sorted(name for name in subfolders
                                   if name not in UNCHECKED_FOLDERS and not name.startswith("build"))
            relative = os.path.relpath(folder, root).replace(os.sep, "/")
            yield from (f"{relative}/{name}" for name in sorted(files))


def quoted_includes(text):
    """(line, path) of each quoted include outside comments and #if 0 blocks."""
    def blank_comment(match):
        token = match.group()
        return "\n" * token.count("\n") if token.startswith("/") else token
    skipped_depth = 0  # nesting inside an #if 0 block; 0 outside one
    for number, line in enumerate(COMMENT_OR_LITERAL.sub(blank_comment, text).split("\n"), 1):
        conditional = CONDITIONAL.match(line)
        if conditional:
            word, condition = conditional.groups()
            if skipped_depth and word.startswith("if"):
                skipped_depth += 1
            elif skipped_depth and (word == "endif" or (skipped_depth == 1 and word in ("else", "elif"))):
                skipped_depth -= 1
            elif not skipped_depth and word == "if" and condition.strip() == "0":
                skipped_depth = 1
        elif not skipped_depth and (include := INCLUDE.match(line)):
            yield number, include.group(1)


def cmake_commands(text):
    """(lower-case name, [(argument, line)...]) of each command call."""
    commands, depth, name, arguments = [], 0, None, []
    for token_match in CMAKE_TOKEN.finditer(text):
        token, line = token_match.group(), text.count("\n", 0, token_match.start()) + 1
        if token.startswith("#"):
            continue
        if depth == 0:
            if token == "(" and name:
                depth, arguments = 1, []
            else:
                name = None if token in ("(", ")") else token
        elif token == "(":
            depth += 1
        elif token == ")":
            depth -= 1
            if depth == 0:
                commands.append((name.lower(), arguments))
                name = None
        else:
            arguments.append((token[1:-1] if token.startswith('"') else token, line))
    return commands


def check_includes(root, sources, position, violations):
    """Checks each area source's includes against the order; returns how many it checked."""
    checked, strays = 0, {}
    for path in sources:
        area = area_folder(path)
        if area is None:
            violations.append((path, 0, "lies outside every area folder: move it into an area"))
            continue
        if area not in position:
            strays[area] = strays.get(area, 0) + 1
            continue
        for line, included in quoted_includes(read_checked_file(root, path, violations)):
            checked += 1
            target = area_folder(included)
            if position.get(target, -1) > position[area]:
                violations.append((path, line, f"includes {included}: {area} may not include {target} (above it)"))
    for folder, count in strays.items():
        violations.append((folder, 0, f"holds {plural(count, 'source')} but is not an area: "
                           f"add it to {LAYERS_FILE} in its layer"))
    return checked


def check_links(root, cmakelists, position, violations):
    """Checks the libraries each area links against the order; returns how many it checked."""
    calls, owner = [], {}
    for path in cmakelists:
        area = area_folder(path)
        if area not in position:
            continue
        commands = cmake_commands(read_checked_file(root, path, violations))
        calls.append((path, area, commands))
        for name, arguments in commands:
            if name in ("ovrin_add_library", "add_library") and arguments:
                library = arguments[0][0]
                owner[library] = area
                if name == "ovrin_add_library" and any(word == "WHOLE_ARCHIVE" for word, _ in arguments):
                    owner[library + "Archive"] = area
    checked = 0
    for path, area, commands in calls:
        for name, arguments in commands:
            words = [word for word, _ in arguments]
            if name == "ovrin_add_library" and "DEPS" in words:
                items = arguments[words.index("DEPS") + 1:]
            elif name == "target_link_libraries" and words and owner.get(words[0]) == area:
                items = arguments[1:]
            else:
                continue
            for item, line in items:
                archive = ARCHIVE_FILE.search(item)  # another area's built archive, named by its file
                target = owner.get(archive.group(1) if archive else item)
                if target is None:
                    continue
                checked += 1
                if position[target] > position[area]:
                    violations.append((path, line, f"links {item}: {area} may not depend on {target} (above it)"))
    return checked


def check(root):
    """Sorted violations as (path, line, message), and the counts of areas, includes and links checked."""
    violations = []
    try:
        areas = read_layers(root, violations)
    except LayerError as error:
        return [(LAYERS_FILE, *error.args)], (0, 0, 0)
    position = {area: index for index, area in enumerate(areas)}
    files = list(tree_files(root))
    includes = check_includes(root, [f for f in files if f.endswith(SOURCE_SUFFIXES)], position, violations)
    links = check_links(root, [f for f in files if f.endswith("/CMakeLists.txt")], position, violations)
    return sorted(violations), (len(areas), includes, links)


def failure_report(*lines):
    """The violations' lines and the count after them."""
    return list(lines) + [f"layers: {plural(len(lines), 'violation')}"]


def report(violations, counts):
    """The lines the checker prints."""
    if not violations:
        return ["layers: %d areas, %d includes and %d dependencies checked, all downward" % counts]
    return failure_report(*(format_violation(*violation) for violation in violations))


# The self-test's tree: one area of each shape, linked and included downward, with upward
# includes only in comments and an #if 0 block. Each case changes some of its files (None deletes).
CLEAN_TREE = {
    LAYERS_FILE: "set(OVRIN_LAYERS  # lowest first\n    Platform/Base\n    libtavrec\n    Runtime/Engine\n)\n",
    "Platform/Base/CMakeLists.txt": "ovrin_add_library(PlatformBase)\ntarget_link_libraries(PlatformBase PRIVATE z)\n",
    "Platform/Base/Base.h": '#include <vector>\n// #include "Runtime/Engine/Engine.h"\n/* Before the hooks:\n'
                            '#include "Runtime/Engine/Engine.h"\n*/\n#if 0\n#if 1\n#else\n#endif\n'
                            '#include "libtavrec/vm/Vm.h"\n#endif\n',
    "libtavrec/CMakeLists.txt": "ovrin_add_library(tavrec WHOLE_ARCHIVE DEPS PlatformBase PkgConfig::GC z)\n",
    "libtavrec/vm/Vm.h": '#include "Platform/Base/Base.h"\n',
    "Runtime/Engine/CMakeLists.txt": "ovrin_add_library(Engine\n    DEPS tavrec  # the script runtime\n    PlatformBase)\n"
                                     "target_link_libraries(Engine INTERFACE\n"
                                     "    ${PROJECT_BINARY_DIR}/libtavrec/libtavrecArchive.a\n"
                                     '    "$<LINK_LIBRARY:WHOLE_ARCHIVE,tavrecArchive>")\n',
    "Runtime/Engine/Engine.h": '#include "libtavrec/vm/Vm.h"\n#include "Local.h"\n',
}
UPWARD = '#include "Runtime/Engine/Engine.h"\n'
TO_ENGINE = "Runtime/Engine/Engine.h: Platform/Base may not include Runtime/Engine (above it)"


def passing(includes, links):
    return report([], (3, includes, links))


def listing(*areas):
    return {LAYERS_FILE: "set(OVRIN_LAYERS\n%s)\n" % "".join(f"    {area}\n" for area in areas)}


CASES = [
    ("a clean tree passes", {}, passing(3, 4)),
    ("an include of the same area passes", {"Runtime/Engine/Engine.cpp": UPWARD}, passing(4, 4)),
    ("a downward include passes", {"Runtime/Engine/Engine.cpp": '#include "Platform/Base/Base.h"\n'}, passing(4, 4)),
    ("an upward include fails",
     {"Platform/Base/Base.cpp": '#include "Base.h"  // of Base/*.h\n' + UPWARD + "/* */\n"},
     failure_report("Platform/Base/Base.cpp:2: includes " + TO_ENGINE)),
    ("the #else of an #if 0 is checked",
     {"Platform/Base/Base.cpp": "#if 0\n#else\n" + UPWARD + "#endif\n"},
     failure_report("Platform/Base/Base.cpp:3: includes " + TO_ENGINE)),
    ("an upward DEPS entry fails",
     {"Platform/Base/CMakeLists.txt": "ovrin_add_library(PlatformBase\n    DEPS z Engine)\n"},
     failure_report("Platform/Base/CMakeLists.txt:2: links Engine: "
                    "Platform/Base may not depend on Runtime/Engine (above it)")),
    ("an upward link of a whole archive's plain archive fails",
     {"Platform/Base/CMakeLists.txt": "ovrin_add_library(PlatformBase)\n"
                                      "target_link_libraries(PlatformBase PRIVATE tavrecArchive)\n"},
     failure_report("Platform/Base/CMakeLists.txt:2: links tavrecArchive: "
                    "Platform/Base may not depend on libtavrec (above it)")),
    ("an upward archive file fails",
     {"libtavrec/CMakeLists.txt": "ovrin_add_library(tavrec WHOLE_ARCHIVE)\ntarget_link_libraries(tavrec\n"
                                  "    INTERFACE ${PROJECT_BINARY_DIR}/Runtime/Engine/libEngine.a)\n"},
     failure_report("libtavrec/CMakeLists.txt:3: links ${PROJECT_BINARY_DIR}/Runtime/Engine/libEngine.a: "
                    "libtavrec may not depend on Runtime/Engine (above it)")),
    ("a source in an undeclared area folder fails", {"Runtime/Extra/Extra.cpp": UPWARD},
     failure_report("Runtime/Extra: holds 1 source but is not an area: add it to cmake/Layers.cmake in its layer")),
    ("tests and tools include anything", {"tests/Base/BaseTests.cpp": UPWARD, "tools/Dump/Dump.cpp": UPWARD,
                                          "Platform/Base/tests/BaseTests.cpp": UPWARD}, passing(3, 4)),
    ("an area listed twice fails", listing("Platform/Base", "libtavrec", "Runtime/Engine", "libtavrec"),
     failure_report("cmake/Layers.cmake:5: libtavrec is listed twice (first at line 3)")),
    ("a listed area without a folder fails", listing("Platform/Base", "libtavrec", "Runtime/Gone", "Runtime/Engine"),
     failure_report("cmake/Layers.cmake:4: Runtime/Gone: no such folder")),
    ("a listed name of no area's shape fails", listing("Platform/Base", "libtavrec", "Runtime", "Runtime/Engine"),
     failure_report("cmake/Layers.cmake:4: Runtime is not an area folder "
                    "(Runtime/<X>, Platform/<X>, Managed/<X>, Game/<X>, libtavrec or Classes)")),
    ("a missing list fails", {LAYERS_FILE: "# no list yet\n"},
     failure_report("cmake/Layers.cmake: declares no set(OVRIN_LAYERS ...) list")),
    ("a missing Layers.cmake fails", {LAYERS_FILE: None},
     failure_report("cmake/Layers.cmake: cannot be read (No such file or directory): "
                    "it declares the order of the areas")),
]


def real_order_case(root):
    """An include of the highest Runtime area from the lowest, in the tree's own declared order."""
    areas = read_layers(root, [])
    runtime = [area for area in areas if area.startswith("Runtime/")]
    if len(runtime) < 2:
        raise LayerError(0, "lists fewer than two Runtime areas")
    lowest, highest = runtime[0], runtime[-1]
    files = dict.fromkeys(CLEAN_TREE)
    files.update({f"{area}/CMakeLists.txt": "" for area in areas})
    files.update({LAYERS_FILE: read_file(root, LAYERS_FILE), f"{highest}/Probe.h": "",
                  f"{lowest}/Probe.cpp": f'#include "{highest}/Probe.h"\n'})
    return ("the declared order puts the lowest Runtime area below the highest", files, failure_report(
        f"{lowest}/Probe.cpp:1: includes {highest}/Probe.h: {lowest} may not include {highest} (above it)"))


def self_test(root):
    try:
        cases = CASES + [real_order_case(root)]
    except LayerError as error:
        print("layers self-test: the declared order cannot be exercised: " + format_violation(LAYERS_FILE, *error.args))
        return 1
    for name, changes, expected in cases:
        with tempfile.TemporaryDirectory() as tree:
            for path, text in {**CLEAN_TREE, **changes}.items():
                if text is not None:
                    os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
                    pathlib.Path(tree, path).write_text(text, encoding="utf-8")
            got = report(*check(tree))
        if got != expected:
            print(f"layers self-test: failed: {name}\n  expected: {expected}\n  got:      {got}")
            return 1
    print(f"layers self-test: {len(cases)} cases passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--root", default=ROOT, help="the repository root (default: %(default)s)")
    parser.add_argument("--self-test", action="store_true", help="check the checker on synthetic trees")
    args = parser.parse_args()
    if args.self_test:
        return self_test(args.root)
    violations, counts = check(args.root)
    print("\n".join(report(violations, counts)))
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
