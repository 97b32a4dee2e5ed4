#!/usr/bin/env python3
"""Groups test files that can be compiled as one unit: files that define no file-scope name alike
and bring the same names in with using-declarations and using-directives (one file's would make
another's names ambiguous). The names are read from the text, as written at the start of a line
(the tree's style does not indent namespaces); taking too much only makes groups smaller.

  file_scope.py --groups N FILE...   prints "<group>\t<file>" for every file in a group of two or
                                     more, at most N files a group (first fit, in the order given)
"""

import re
import sys

# A function, variable, type or macro name defined at the start of a line, qualified as written.
DEFINED_NAME = re.compile(r"^(?:#\s*define\s+(\w+)|using\s+(\w+)\s*=|(?!template\b|namespace\b|using\b|public:|private:|protected:|TEST|TYPED_TEST|INSTANTIATE|extern \"C\")[A-Za-z_][^\n(={;\[]*?([\w:~]+)\s*(?:[(={;\[]|$| : ))", re.MULTILINE)
NOT_NAMES = {"void", "int", "bool", "char", "auto", "const", "constexpr", "static", "inline", "unsigned", "float",
             "double", "struct", "class", "enum", "union", "public", "private", "protected", "default", "return"}
# A namespace opened (not an alias).
NAMESPACE = re.compile(r"^namespace\b\s*([\w:]*)\s*(?:\{|$)", re.MULTILINE)
USING = re.compile(r"^using\s+(namespace\s+)?([\w:]+)\s*;", re.MULTILINE)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as text:
        return text.read()


def without_template_heads(source):
    """The source with each "template <...>" at the start of a line taken off (its declaration
    then starts the line, as a plain one does)."""
    lines = []
    for line in source.split("\n"):
        if line.startswith("template") and "<" in line:
            depth, at = 0, line.index("<")
            for at in range(at, len(line)):
                depth += {"<": 1, ">": -1}.get(line[at], 0)
                if depth == 0:
                    break
            line = line[at + 1:].lstrip()
        lines.append(line)
    return "\n".join(lines)


def defined_names(source):
    """Each name qualified by the named namespace last opened before it (anonymous: none), so that
    two files' names in different namespaces do not count as alike."""
    source = without_template_heads(source)
    openings = [(found.start(), found.group(1)) for found in NAMESPACE.finditer(source)]
    names = set()
    for found in DEFINED_NAME.finditer(source):
        name = found.group(1) or found.group(2) or found.group(3)
        if not name or name in NOT_NAMES:
            continue
        scope = next((scope for start, scope in reversed(openings) if start < found.start()), "")
        names.add(f"{scope}::{name}" if scope and not found.group(1) else name)
    return names


def groups(paths, size):
    """First fit: each file joins the first group of its using-declarations and -directives that is
    not full and shares no name with it."""
    made = []
    for path in paths:
        source = read(path)
        names, usings = defined_names(source), frozenset(USING.findall(source))
        group = next((group for group in made if group[2] == usings and len(group[0]) < size and not names & group[1]), None)
        if group is None:
            group = ([], set(), usings)
            made.append(group)
        group[0].append(path)
        group[1].update(names)
    return [group[0] for group in made]


def main(arguments):
    if len(arguments) < 2 or arguments[0] != "--groups" or not arguments[1].isdigit():
        print(__doc__.strip(), file=sys.stderr)
        return 2
    number = 0
    for group in groups(arguments[2:], int(arguments[1])):
        if len(group) >= 2:
            sys.stdout.writelines(f"{number}\t{path}\n" for path in group)
            number += 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
