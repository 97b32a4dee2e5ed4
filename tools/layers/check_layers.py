#!/usr/bin/env python3
"""Checks that the areas of the tree depend on each other only downward.

cmake/Layers.cmake lists the areas (Runtime/<X>, Platform/<X>, Managed/<X>, Game, libtavrec,
Classes) lowest first; the folders inside an area are its own, but for areas listed inside another
area's folder (Runtime/Particles/Sprites, Game/Msg). A quoted #include in an area's source may name a file of its own area or of
one listed before it, and an area's CMakeLists.txt may link (DEPS of ovrin_add_library,
target_link_libraries of its own libraries, another area's built archive) only libraries of its own
area or of one listed before it. Sources in a folder that is no listed area fail too.

Each test folder (a tests/ CMakeLists.txt calling ovrin_add_test_area) belongs to the highest area
its LIBS reach, through the libraries of tests/ and tools/ too, and each library declared under
tests/ to the highest area it links. Their sources may include only areas at or below that one,
also through the headers of tests/ and tools/ they include, at any depth. Benchmarks, fuzz targets
and tools may include anything and are read only when a test includes them.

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
AREA_DEPTH = {"Runtime": 2, "Platform": 2, "Managed": 2, "Game": 1, "libtavrec": 1, "Classes": 1}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".mm", ".inl", ".tav")
UNCHECKED_FOLDERS = ("tests", "bench", "fuzz", "tools")  # and build*
LIBRARY_KEYWORDS = ("WHOLE_ARCHIVE", "DEPS")  # of ovrin_add_library
TEST_AREA_KEYWORDS = ("LIBS", "PLAIN", "CONCURRENCY", "SWEEP", "COLLECTOR_STRESS", "COLLECTOR_STRESS_EXCLUDE")

INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')
CONDITIONAL = re.compile(r"\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)")
# Strings and character literals are matched so that a "/*" or "//" inside one starts no comment.
COMMENT_OR_LITERAL = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])+\'|/\*.*?\*/|//[^\n]*', re.S)
# CMake's lexical elements: a comment, a quoted argument, a parenthesis, an unquoted argument.
CMAKE_TOKEN = re.compile(r'#[^\n]*|"(?:\\.|[^"\\])*"|[()]|[^\s()#"]+')
ARCHIVE_FILE = re.compile(r"(?:^|/)lib([^/]+)\.a$")


class LayerError(Exception):
    """The order itself cannot be read, so nothing else can be checked: (line or 0, message)."""


# Areas listed inside another area's folder (Runtime/<X>/<Y>, Game/<Y>), deepest first: each owns the sources below it.
# Filled by read_layers.
NESTED_AREAS = []


def shape_folder(path):
    """The area folder a repository-relative path lies in by its shape, or None."""
    parts = path.split("/")
    depth = AREA_DEPTH.get(parts[0])
    if depth is None or len(parts) <= depth:
        return None
    return "/".join(parts[:depth])


def area_folder(path):
    """The area a repository-relative path lies in: a listed nested area holding it, else its shape's."""
    for nested in NESTED_AREAS:
        if path.startswith(nested + "/"):
            return nested
    return shape_folder(path)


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
    areas, listed_at, nested = [], {}, []
    for number, line in enumerate(lines[start:], start + 1):
        code = line.split("#", 1)[0]
        if number == start + 1:
            code = code.split("OVRIN_LAYERS", 1)[1]
        for area in code.split(")", 1)[0].split():
            shape = shape_folder(area + "/")
            if shape is not None and shape != area and area.startswith(shape + "/"):
                nested.append((area, shape, number))
            if shape is None or not area.startswith(shape):
                violations.append((LAYERS_FILE, number, f"{area} is not an area folder "
                                   "(Runtime/<X>, Platform/<X>, Managed/<X>, Game, libtavrec or Classes)"))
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
    for area, shape, number in nested:
        if shape not in listed_at:
            violations.append((LAYERS_FILE, number, f"{area} lies in {shape}, which is not listed"))
    NESTED_AREAS[:] = sorted((area for area, _, _ in nested), key=len, reverse=True)
    return areas


def tree_files(root, tops=AREA_DEPTH, skipped=UNCHECKED_FOLDERS):
    """Repository-relative paths of the files below the top folders, without the skipped and build* folders."""
    for top in tops:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders[:] = sorted(name for name in subfolders
                                   if name not in skipped and not name.startswith("build"))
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


# A class declaration file (tools/tavgen) includes, through its generated header, the headers its
# extern types name: extern class X native cpp::X in "path/X.h".
TAV_HEADER = re.compile(r'\bin\s+"([^"]+)"')


def file_includes(root, path, text):
    """(line, path) of what a file includes: a source's quoted includes, a .tav file's extern
    headers, and for a generated X.tav.h (not in the tree) what X.tav includes."""
    if path.endswith(".tav.h") and not text:
        try:
            path, text = path[:-2], read_file(root, path[:-2])
        except OSError:
            return []
    if path.endswith(".tav"):
        text = COMMENT_OR_LITERAL.sub(lambda m: m.group() if m.group().startswith('"') else "", text)
        return [(text.count("\n", 0, m.start()) + 1, m.group(1)) for m in TAV_HEADER.finditer(text)]
    return list(quoted_includes(text))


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


def include_target(root, path, included):
    """The repository path a quoted include of path names (beside path if such a file is there, else from
    the root), or None outside the tree."""
    beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
    target = beside if os.path.isfile(os.path.join(root, beside)) else os.path.normpath(included)
    return None if target.startswith("../") else target


def keyword_values(arguments, keyword, keywords):
    """The (argument, line) pairs cmake_parse_arguments gives keyword: those after it up to the next of keywords."""
    values, inside = [], False
    for word, line in arguments[1:]:
        if word in keywords:
            inside = word == keyword
        elif inside:
            values.append((word, line))
    return values


def declared_libraries(command):
    """The libraries a CMake command declares: add_library's, ovrin_add_library's and its plain archive."""
    name, arguments = command
    if name not in ("ovrin_add_library", "add_library") or not arguments:
        return []
    library = arguments[0][0]
    if name == "ovrin_add_library" and any(word == "WHOLE_ARCHIVE" for word, _ in arguments):
        return [library, library + "Archive"]
    return [library]


def library_links(commands, own):
    """(libraries, [(item, line)...]): each DEPS list with the libraries it links, and each
    target_link_libraries of a library in own."""
    for command in commands:
        name, arguments = command
        if name == "ovrin_add_library" and arguments:
            yield declared_libraries(command), keyword_values(arguments, "DEPS", LIBRARY_KEYWORDS)
        elif name == "target_link_libraries" and arguments and arguments[0][0] in own:
            yield [arguments[0][0]], arguments[1:]


def linked_library(item):
    """The library a link item names; another area's built archive is named by its file."""
    archive = ARCHIVE_FILE.search(item)
    return archive.group(1) if archive else item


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
        for line, included in file_includes(root, path, read_checked_file(root, path, violations)):
            checked += 1
            target = area_folder(included)
            if position.get(target, -1) > position[area]:
                violations.append((path, line, f"includes {included}: {area} may not include {target} (above it)"))
    for folder, count in strays.items():
        violations.append((folder, 0, f"holds {plural(count, 'source')} but is not an area: "
                           f"add it to {LAYERS_FILE} in its layer"))
    return checked


def area_libraries(root, cmakelists, position, violations):
    """The commands of each area's CMakeLists.txt as (path, area, commands), and the area of each library."""
    calls = [(path, area_folder(path), cmake_commands(read_checked_file(root, path, violations)))
             for path in cmakelists if area_folder(path) in position]
    owner = {library: area for _, area, commands in calls for command in commands
             for library in declared_libraries(command)}
    return calls, owner


def check_links(calls, owner, position, violations):
    """Checks the libraries each area links against the order; returns how many it checked."""
    checked = 0
    for path, area, commands in calls:
        own = {library for library, owning in owner.items() if owning == area}
        for _, items in library_links(commands, own):
            for item, line in items:
                target = owner.get(linked_library(item))
                if target is None:
                    continue
                checked += 1
                if position[target] > position[area]:
                    violations.append((path, line, f"links {item}: {area} may not depend on {target} (above it)"))
    return checked


def library_reach(commands, owner, position):
    """How high each library the commands declare reaches through its links, transitively: the position of
    the highest area, -1 for none. Libraries of no area and declared nowhere reach nothing."""
    links = {}
    for command in commands:
        for library in declared_libraries(command):
            links.setdefault(library, [])
    for libraries, items in library_links(commands, links):
        for library in libraries:
            links[library] += [linked_library(item) for item, _ in items]

    def reach(library, seen):
        if library in owner:
            return position[owner[library]]
        if library in seen or library not in links:  # seen: a cycle, or already counted
            return -1
        seen.add(library)
        return max((reach(linked, seen) for linked in links[library]), default=-1)
    return lambda library: reach(library, set())


def check_tests(root, areas, owner, violations):
    """Checks the includes of each test folder and each library of tests/, through the files of no area they
    include, against the area they reach; returns how many includes and test folders it checked."""
    position = {area: index for index, area in enumerate(areas)}
    files = list(tree_files(root, ("tests",), ()))
    cmake = {path: cmake_commands(read_checked_file(root, path, violations))
             for path in files if path.endswith("/CMakeLists.txt")}
    tools = [command for path in tree_files(root, ("tools",), ()) if path.endswith("/CMakeLists.txt")
             for command in cmake_commands(read_checked_file(root, path, violations))]
    reach = library_reach([command for commands in cmake.values() for command in commands] + tools,
                          owner, position)

    cmake_folders = {os.path.dirname(path) for path in cmake}
    # A test folder named after an area (tests/ObjectModel) holds that area's tests.
    named_area = {area.split("/")[-1]: area for area in areas}

    def cmake_folder(path):
        """The folder of the CMakeLists.txt nearest above path (tests/ has one)."""
        while path not in cmake_folders:
            path = os.path.dirname(path)
        return path

    def folder_sources(folder):
        """The sources below folder but not below a deeper folder with its own CMakeLists.txt."""
        return [path for path in files
                if path.endswith(SOURCE_SUFFIXES) and cmake_folder(os.path.dirname(path)) == folder]

    units, folders_checked = [], 0  # (who, position of its area, its sources)
    for path, commands in cmake.items():
        folder = os.path.dirname(path)
        for name, arguments in commands:
            if name == "ovrin_add_test_area" and arguments:
                highest = max((reach(item) for item, _ in keyword_values(arguments, "LIBS", TEST_AREA_KEYWORDS)),
                              default=-1)
                if highest < 0:
                    violations.append((path, arguments[0][1], f"the tests of {arguments[0][0]} link no library "
                                       "of an area, so they belong to none: name the area they test in LIBS"))
                    continue
                named = named_area.get(os.path.basename(folder))
                if named is not None and highest != position[named]:
                    violations.append((path, arguments[0][1], f"the tests of {named} link {areas[highest]}: "
                                       f"they may link only {named} and the areas below it"))
                folders_checked += 1
                units.append((f"the tests of {areas[highest]}", highest, folder_sources(folder)))
            elif name in ("add_library", "ovrin_add_library") and arguments:
                library = arguments[0][0]
                highest = reach(library)
                if name == "ovrin_add_library":  # which compiles its folder
                    sources = folder_sources(folder)
                else:
                    listed = (os.path.normpath(os.path.join(folder, word.replace("${CMAKE_CURRENT_SOURCE_DIR}/", "")))
                              for word, _ in arguments[1:])
                    sources = [source for source in listed if source in files and source.endswith(SOURCE_SUFFIXES)]
                linked = areas[highest] if highest >= 0 else "no area"
                units.append((f"{library}, which links {linked},", highest, sources))

    targets = {}  # path: [(line, as written, repository path or None)] of its quoted includes

    def includes_of(path):
        if path not in targets:
            try:
                text = read_file(root, path)
            except OSError:  # a missing header is the compiler's to report
                text = ""
            targets[path] = [(line, included, include_target(root, path, included))
                             for line, included in file_includes(root, path, text)]
        return targets[path]

    reached_from = {}

    def highest_reached(start):
        """The position of the highest area the file start (of no area) includes at any depth, -1 for none."""
        if start not in reached_from:
            highest, seen, pending = -1, {start}, [start]
            while pending:
                for _, _, target in includes_of(pending.pop()):
                    if target is None:
                        continue
                    area = area_folder(target)
                    if area is not None:
                        highest = max(highest, position.get(area, -1))
                    elif target not in seen:
                        seen.add(target)
                        pending.append(target)
            reached_from[start] = highest
        return reached_from[start]

    checked = 0
    for who, highest, sources in units:
        own = set(sources)
        for path in sources:
            for line, included, target in includes_of(path):
                checked += 1
                if target is None or target in own:  # a source of its own is checked on its own
                    continue
                area = area_folder(target)
                reached = highest_reached(target) if area is None else position.get(area, -1)
                if reached > highest:
                    shown = included if area else f"{target}, which reaches {areas[reached]}"
                    violations.append((path, line, f"includes {shown}: {who} may not include {areas[reached]}"
                                       + (" (above it)" if highest >= 0 else "")))
    return checked, folders_checked


def check(root):
    """Sorted violations as (path, line, message), and the counts of areas, includes, links and test folders
    checked."""
    violations = []
    try:
        areas = read_layers(root, violations)
    except LayerError as error:
        return [(LAYERS_FILE, *error.args)], (0, 0, 0, 0)
    position = {area: index for index, area in enumerate(areas)}
    files = list(tree_files(root))
    includes = check_includes(root, [f for f in files if f.endswith(SOURCE_SUFFIXES)], position, violations)
    calls, owner = area_libraries(root, [f for f in files if f.endswith("/CMakeLists.txt")], position, violations)
    links = check_links(calls, owner, position, violations)
    test_includes, test_folders = check_tests(root, areas, owner, violations)
    return sorted(violations), (len(areas), includes + test_includes, links, test_folders)


def failure_report(*lines):
    """The violations' lines and the count after them."""
    return list(lines) + [f"layers: {plural(len(lines), 'violation')}"]


def report(violations, counts):
    """The lines the checker prints."""
    if not violations:
        return ["layers: %d areas, %d includes, %d dependencies and %d test folders checked, all downward" % counts]
    return failure_report(*(format_violation(*violation) for violation in violations))


UPWARD = '#include "Runtime/Engine/Engine.h"\n'


# The self-test's tree: one area of each shape, linked and included downward, with upward
# includes only in comments and an #if 0 block; a test folder of Platform/Base (a flag's value
# naming the higher area, a sub-folder of libtavrec's library) and one of Runtime/Engine, which it
# reaches only through a support library, a tool and a cycle of libraries; includes of tests/ and
# tools/ with a cycle. Each case changes some of its files (None deletes).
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
    "tools/Writer/CMakeLists.txt": "ovrin_add_library(Writer DEPS Looped)\nadd_library(Looped STATIC Looped.cpp)\n"
                                   "target_link_libraries(Looped PRIVATE Writer Engine)\n",
    "tools/Writer/Writer.h": '#include "Runtime/Engine/Engine.h"\n',
    "tests/CMakeLists.txt": "add_library(BaseSupport STATIC ${CMAKE_CURRENT_SOURCE_DIR}/Support/BaseSupport.cpp)\n"
                            "target_link_libraries(BaseSupport PUBLIC PlatformBase GTest::gtest)\n"
                            "add_library(EngineSupport STATIC Support/EngineSupport.cpp)\n"
                            "target_link_libraries(EngineSupport PUBLIC Writer)\n"
                            "add_library(PlainSupport STATIC Support/PlainSupport.cpp)\n",
    "tests/Support/BaseSupport.cpp": '#include "tests/Support/BaseSupport.h"\n',
    "tests/Support/BaseSupport.h": '#include "Platform/Base/Base.h"\n#include "Shared.h"\n',
    "tests/Support/Shared.h": '#include "tests/Support/BaseSupport.h"\n',
    "tests/Support/EngineSupport.cpp": '#include "tools/Writer/Writer.h"\n',
    "tests/Support/PlainSupport.cpp": "int plain;\n",
    "tests/Base/CMakeLists.txt": "ovrin_add_test_area(Base LIBS PlatformBase BaseSupport GTest::gmock CONCURRENCY\n"
                                 '    COLLECTOR_STRESS COLLECTOR_STRESS_EXCLUDE "Engine")\nadd_subdirectory(Sub)\n',
    "tests/Base/BaseTests.cpp": '#include "Platform/Base/Base.h"\n#include "BaseHelper.h"\n',
    "tests/Base/BaseHelper.h": '#include "tests/Support/Shared.h"\n',
    "tests/Base/Sub/CMakeLists.txt": "ovrin_add_library(SubSupport WHOLE_ARCHIVE DEPS tavrec)\n",
    "tests/Base/Sub/Sub.cpp": '#include "libtavrec/vm/Vm.h"\n',
    "tests/Engine/CMakeLists.txt": "ovrin_add_test_area(Engine LIBS EngineSupport)\n",
    "tests/Engine/EngineTests.cpp": UPWARD + '#include "EngineHelper.h"\n',
    "tests/Engine/EngineHelper.h": '#include "EngineDetail.h"\n',
    "tests/Engine/EngineDetail.h": '#include "tools/Writer/Writer.h"\n',
}
TO_ENGINE = "Runtime/Engine/Engine.h: Platform/Base may not include Runtime/Engine (above it)"


def passing(includes, links, test_folders=2):
    return report([], (3, includes, links, test_folders))


def listing(*areas):
    return {LAYERS_FILE: "set(OVRIN_LAYERS\n%s)\n" % "".join(f"    {area}\n" for area in areas)}


CASES = [
    ("a clean tree passes", {}, passing(13, 4)),
    ("an include of the same area passes", {"Runtime/Engine/Engine.cpp": UPWARD}, passing(14, 4)),
    ("a downward include passes", {"Runtime/Engine/Engine.cpp": '#include "Platform/Base/Base.h"\n'}, passing(14, 4)),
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
    ("tools and tests of no test folder include anything",
     {"tests/Loose/LooseTests.cpp": UPWARD, "tools/Dump/Dump.cpp": UPWARD, "Platform/Base/tests/BaseTests.cpp": UPWARD},
     passing(13, 4)),
    ("a test including its own area passes", {"tests/Base/More.cpp": '#include "Platform/Base/Base.h"\n'},
     passing(14, 4)),
    ("a test's upward include fails where it is, once, in a sub-folder too",
     {"tests/Base/Nested/Upward.h": UPWARD, "tests/Base/More.cpp": '#include "Nested/Upward.h"\n'},
     failure_report("tests/Base/Nested/Upward.h:1: includes Runtime/Engine/Engine.h: "
                    "the tests of Platform/Base may not include Runtime/Engine (above it)")),
    ("a test including another folder's helper that reaches a higher area fails",
     {"tests/Base/BaseTests.cpp": '#include "Platform/Base/Base.h"\n#include "tests/Engine/EngineHelper.h"\n'},
     failure_report("tests/Base/BaseTests.cpp:2: includes tests/Engine/EngineHelper.h, which reaches Runtime/Engine: "
                    "the tests of Platform/Base may not include Runtime/Engine (above it)")),
    ("a test takes the area a support library of its LIBS links, so it may include it",
     {"tests/Mixed/CMakeLists.txt": "ovrin_add_test_area(Mixed LIBS PlatformBase EngineSupport)\n",
      "tests/Mixed/MixedTests.cpp": UPWARD}, passing(14, 4, 3)),
    ("tests named after an area may link only it and those below",
     {"tests/Base/CMakeLists.txt": "ovrin_add_test_area(Base LIBS PlatformBase EngineSupport)\n"},
     failure_report("tests/Base/CMakeLists.txt:1: the tests of Platform/Base link Runtime/Engine: "
                    "they may link only Platform/Base and the areas below it")),
    ("a support library's source including above its area fails",
     {"tests/Support/BaseSupport.cpp": '#include "tests/Support/BaseSupport.h"\n' + UPWARD},
     failure_report("tests/Support/BaseSupport.cpp:2: includes Runtime/Engine/Engine.h: "
                    "BaseSupport, which links Platform/Base, may not include Runtime/Engine (above it)")),
    ("a support library linking no area may include none",
     {"tests/Support/PlainSupport.cpp": '#include "tests/Support/Shared.h"\n'},
     failure_report("tests/Support/PlainSupport.cpp:1: includes tests/Support/Shared.h, which reaches Platform/Base: "
                    "PlainSupport, which links no area, may not include Platform/Base")),
    ("a sub-folder with its own library is checked against that library's area", {"tests/Base/Sub/Sub.cpp": UPWARD},
     failure_report("tests/Base/Sub/Sub.cpp:1: includes Runtime/Engine/Engine.h: "
                    "SubSupport, which links libtavrec, may not include Runtime/Engine (above it)")),
    ("a test folder whose LIBS reach no area is reported",
     {"tests/Base/CMakeLists.txt": "ovrin_add_test_area(Base\n    LIBS GTest::gmock PlainSupport z PLAIN)\n"},
     failure_report("tests/Base/CMakeLists.txt:1: the tests of Base link no library of an area, "
                    "so they belong to none: name the area they test in LIBS")),
    ("a nested area is a layer of its own: its parent may include it, it may not include its parent",
     {**listing("Platform/Base", "libtavrec", "Runtime/Engine/Part", "Runtime/Engine"),
      "Runtime/Engine/Part/Part.h": '#include "Platform/Base/Base.h"\n#include "Runtime/Engine/Engine.h"\n',
      "Runtime/Engine/Engine.cpp": '#include "Runtime/Engine/Part/Part.h"\n'},
     failure_report("Runtime/Engine/Part/Part.h:2: includes Runtime/Engine/Engine.h: "
                    "Runtime/Engine/Part may not include Runtime/Engine (above it)")),
    ("an area's folders name each other freely; areas nested in its folder keep their places",
     {**listing("Platform/Base", "libtavrec", "Runtime/Engine", "Game/Msg", "Game", "Game/Sample"),
      "Game/Msg/Msg.h": "",
      "Game/Net/Net.h": '#include "Game/UI/Screen.h"\n#include "Game/Msg/Msg.h"\n',
      "Game/UI/Screen.h": '#include "Game/Net/Net.h"\n#include "Runtime/Engine/Engine.h"\n',
      "Game/Sample/Sample.h": '#include "Game/UI/Screen.h"\n',
      "Game/Msg/Wire/Wire.h": '#include "Game/Net/Net.h"\n'},
     failure_report("Game/Msg/Wire/Wire.h:1: includes Game/Net/Net.h: Game/Msg may not include Game (above it)")),
    ("a nested area whose parent is not listed fails",
     {**listing("Platform/Base", "libtavrec", "Runtime/Engine", "Runtime/Other/Part"), "Runtime/Other/Part/Part.h": ""},
     failure_report("cmake/Layers.cmake:5: Runtime/Other/Part lies in Runtime/Other, which is not listed")),
    ("an area listed twice fails", listing("Platform/Base", "libtavrec", "Runtime/Engine", "libtavrec"),
     failure_report("cmake/Layers.cmake:5: libtavrec is listed twice (first at line 3)")),
    ("a listed area without a folder fails", listing("Platform/Base", "libtavrec", "Runtime/Gone", "Runtime/Engine"),
     failure_report("cmake/Layers.cmake:4: Runtime/Gone: no such folder")),
    ("a listed name of no area's shape fails", listing("Platform/Base", "libtavrec", "Runtime", "Runtime/Engine"),
     failure_report("cmake/Layers.cmake:4: Runtime is not an area folder "
                    "(Runtime/<X>, Platform/<X>, Managed/<X>, Game, libtavrec or Classes)")),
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
