#!/usr/bin/env python3
"""Groups test files that can be compiled as one unit: files that define no file-scope name alike,
have the same using-directives, and bring in or define no name that would make one another's names
ambiguous or hidden: a using-declaration's name that another file defines or brings in from
elsewhere, a name another's using-directive makes visible beside one its headers declare, or a
name defined in a namespace of another's code over one its headers declare. The names are read
from the text, as written at the start of a line (the tree's style does not indent namespaces),
headers included; taking too much only makes groups smaller.

  file_scope.py --groups N FILE...   prints "<group>\t<file>" for every file in a group of two or
                                     more, at most N files a group (first fit, in the order given)
"""

import functools
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# A function, variable, type or macro name defined at the start of a line, qualified as written
# (a whole word: a line opening with a macro's call, as a benchmark's registration does, names none).
DEFINED_NAME = re.compile(r"^(?:#\s*define\s+(\w+)|using\s+(\w+)\s*=|(?!template\b|namespace\b|using\b|public:|private:|protected:|TEST|TYPED_TEST|INSTANTIATE|extern \"C\")[A-Za-z_][^\n(={;\[]*?\b([\w:~]+)\s*(?:[(={;\[]|$| : ))", re.MULTILINE)
NOT_NAMES = {"void", "int", "bool", "char", "auto", "const", "constexpr", "static", "inline", "unsigned", "float",
             "double", "struct", "class", "enum", "union", "public", "private", "protected", "default", "return"}
# A namespace opened (not an alias).
NAMESPACE = re.compile(r"^namespace\b\s*([\w:]*)\s*(?:\{|$)", re.MULTILINE)
USING_DIRECTIVE = re.compile(r"^using\s+namespace\s+([\w:]+)\s*;", re.MULTILINE)
# A using-declaration names the entity it brings in, whose last part it declares at file scope.
USING_DECLARATION = re.compile(r"^using\s+((?:[\w]*::)+(\w+))\s*;", re.MULTILINE)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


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


# The members of an unscoped enumeration, which its scope declares too.
UNSCOPED_ENUM = re.compile(r"^(?:typedef\s+)?enum\s+(?!class\b|struct\b)[^;{]*\{([^}]*)\}", re.MULTILINE)
ENUMERATOR = re.compile(r"(?:^|,)\s*([A-Za-z_]\w*)")
# The names after the first in a declaration of several ("constexpr int kX = 1, kY = 2;").
NESTED = re.compile(r"\([^()]*\)|\{[^{}]*\}|<[^<>;]*>")
LATER_DECLARATOR = re.compile(r",\s*\**\s*([A-Za-z_]\w*)\s*(?=[=,;\[]|$)")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)


def later_declarators(line):
    """The names a file-scope declaration line declares after its first, its nested parentheses,
    braces and template arguments taken off (a call's or an initialiser's commas are not theirs)."""
    while True:
        flat = NESTED.sub("", line)
        if flat == line:
            return LATER_DECLARATOR.findall(line)
        line = flat


def defined_names(source):
    """Each name qualified by the named namespace last opened before it (anonymous: none), so that
    two files' names in different namespaces do not count as alike."""
    source = COMMENT.sub("", without_template_heads(source))
    openings = [(found.start(), found.group(1)) for found in NAMESPACE.finditer(source)]

    def scoped(name, at):
        scope = next((scope for start, scope in reversed(openings) if start < at), "")
        return f"{scope}::{name}" if scope else name

    names = set()
    for found in DEFINED_NAME.finditer(source):
        name = found.group(1) or found.group(2) or found.group(3)
        if not name or name in NOT_NAMES:
            continue
        names.add(name if found.group(1) else scoped(name, found.start()))
        if found.group(3):
            end = source.find("\n", found.start())
            names.update(scoped(later, found.start()) for later in later_declarators(source[found.start():end]))
    for found in UNSCOPED_ENUM.finditer(source):
        names.update(scoped(member, found.start()) for member in ENUMERATOR.findall(found.group(1)))
    return names


class Scope:
    """What a file declares at file scope: the names it defines, the names its using-declarations
    bring in (each with its entity; the same one brought in twice is no clash), its
    using-directives, and what the project headers it includes declare (which another file's
    using-declaration or using-directive, seen before them in a batch, would make ambiguous)."""

    def __init__(self, names, brought, declared, directives, spaces):
        self.names = set(names)
        self.spaces = set(spaces)  # the namespaces its code is in ("": the global one)
        self.brought = dict(brought)
        self.declared = set(declared) | self.names  # every name the file and its headers declare
        self.directives = directives

    def globals(self):
        return {name for name in self.declared if "::" not in name}

    def through_directives(self):
        """The names the using-directives make visible at global scope."""
        return {name[len(space) + 2:] for name in self.declared for space in self.directives
                if name.startswith(space + "::") and "::" not in name[len(space) + 2:]}

    def ambiguous(self):
        return self.globals() & self.through_directives()

    def hides(self, other):
        """The names this file defines in a namespace the other's code is in, which hide from that
        code a name of the same that the other's headers declare."""
        own = {name.rpartition("::") for name in self.names}
        return {name for space, _, name in own if space in other.spaces} & last_parts(other.declared - other.names)


class Group:
    """Files that compile as one unit, and what they declare at file scope between them. The
    first file's headers come before every using-directive; the others' after those of the files
    before them."""

    def __init__(self, first):
        self.paths = []
        self.scope = Scope(set(), {}, set(), first.directives, set())
        self.ambiguous_first = first.ambiguous()

    def admits(self, other, size):
        scope = self.scope
        together = Scope(scope.names | other.names, {**scope.brought, **other.brought},
                         scope.declared | other.declared, scope.directives, scope.spaces | other.spaces)
        return (other.directives == scope.directives and len(self.paths) < size and not other.names & scope.names
                and not other.hides(scope) and not scope.hides(other)
                and not other.globals() & scope.brought.keys() and not other.brought.keys() & scope.globals()
                and all(scope.brought.get(name, entity) == entity for name, entity in other.brought.items())
                and together.ambiguous() <= self.ambiguous_first)

    def add(self, path, other):
        self.paths.append(path)
        scope = self.scope
        self.scope = Scope(scope.names | other.names, {**scope.brought, **other.brought},
                           scope.declared | other.declared, scope.directives, scope.spaces | other.spaces)


def last_parts(names):
    """The names unqualified, as code may use them."""
    return {name.rpartition("::")[2] for name in names}


def included_headers(path, source):
    """The project headers the source includes (found beside it, then from the tree's root)."""
    for name in INCLUDE.findall(source):
        for folder in (os.path.dirname(os.path.abspath(path)), ROOT):
            header = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(header):
                yield header
                break


@functools.lru_cache(maxsize=None)
def header_names(path):
    """The names the project header declares, and those of the project headers it includes,
    directly or not."""
    source = read(path)
    names = set(defined_names(source))
    for header in included_headers(path, source):
        names |= header_names(header)
    return frozenset(names)


def file_scope(path):
    source = read(path)
    brought = {found.group(2): found.group(1).lstrip(":") for found in USING_DECLARATION.finditer(source)}
    declared = set()
    for header in included_headers(path, source):
        declared |= header_names(header)
    spaces = {""} | {found.group(1) for found in NAMESPACE.finditer(source)}
    return Scope(defined_names(source), brought, declared, frozenset(USING_DIRECTIVE.findall(source)), spaces)


def groups(paths, size):
    """First fit: each file joins the first group that is not full and admits it."""
    made = []
    for path in paths:
        scope = file_scope(path)
        group = next((group for group in made if group.admits(scope, size)), None)
        if group is None:
            group = Group(scope)
            made.append(group)
        group.add(path, scope)
    return [group.paths for group in made]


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
