#!/usr/bin/env python3
"""Writes the managed-code form's declarations and registrations from .tav class declarations.

A .tav file declares managed classes once, in a subset of C# declarations without bodies (see
tools/tavgen/README.md). The bodies are plain C++ beside it. For one assembly this writes

  <out>/<path>/<Name>.tav.h      per .tav: the structs in the form of libtavrec/vm/ManagedClass.h,
                                 with GeneratedClass.h for what the macros cannot say
  <out>/<registration>           one .cpp: the assembly accessor and registration, every class,
                                 its array classes and its generic instances

  tavgen.py --root DIR --out DIR --assembly NAME --accessor ns::Accessor [--defined-elsewhere]
            --registration FILE.cpp --sources A.tav... [--references B.tav...]
  tavgen.py --self-test          checks the parser and its errors on tools/tavgen/cases/

A wrong declaration stops with "file:line: message" and exit status 1.
"""

import argparse
import os
import re
import sys

PRIMITIVES = {
    "int": "int32_t", "uint": "uint32_t", "long": "int64_t", "ulong": "uint64_t",
    "short": "int16_t", "ushort": "uint16_t", "byte": "uint8_t", "sbyte": "int8_t",
    "char": "char16_t", "float": "float", "double": "double", "bool": "bool", "void": "void",
    "IntPtr": "::tavrec::vm::NativePtr<void>",
}
ACCESS = {"public": "Public", "private": "Private", "protected": "Family", "internal": "Assembly"}
MODIFIERS = {"public", "private", "protected", "internal", "static", "virtual", "override", "abstract",
             "sealed", "readonly", "const", "new", "extern", "event", "inline"}
KINDS = ("class", "struct", "interface", "enum", "delegate")
# Attributes the runtime keeps as flags rather than as attribute objects.
FLAG_ATTRIBUTES = {"Serializable", "NonSerialized"}
# Attributes that shape the generated C++ only: no attribute object, nothing reflection sees.
NATIVE_ATTRIBUTES = {"Describe", "NativeMembers"}


class TavError(Exception):
    def __init__(self, path, line, message):
        super().__init__(f"{path}:{line}: {message}")


# ---------------------------------------------------------------------------------------- lexer

TOKEN = re.compile(r"""
    (?P<space>\s+|//[^\n]*|/\*.*?\*/)
  | (?P<string>u?"(?:\\.|[^"\\\n])*")
  | (?P<char>u?'(?:\\.|[^'\\\n])+')
  | (?P<number>0[xX][0-9a-fA-F]+[uUlL]*|(?:\d+(?:\.\d+)?|\.\d+)(?:[eE][+-]?\d+)?[fFdDmMuUlL]*)
  | (?P<name>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<punct>=>|::|\[|\]|[{}()<>,;:=.?&|+\-*/!~%^])
""", re.S | re.X)


class Token:
    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return f"{self.text!r}@{self.line}"


def cpp_number(text, line, path):
    """A C# number literal as C++ writes it: 10f is 10.0f, 2d and 2.5d are 2.0 and 2.5 (C++ has no
    d suffix); hexadecimal, integer suffixes and 1.5e3f stay as they are."""
    if text[:2] in ("0x", "0X"):
        return text
    digits, suffix = re.fullmatch(r"([0-9.eE+-]+?)([fFdDmMuUlL]*)", text).groups()
    if suffix in ("m", "M"):
        raise TavError(path, line, f"decimal literal {text}: the form has no decimal type")
    is_real = "." in digits or "e" in digits or "E" in digits
    if suffix in ("f", "F"):
        return text if is_real else f"{digits}.0{suffix}"
    if suffix in ("d", "D"):
        return digits if is_real else f"{digits}.0"
    return text


def tokenize(path, text):
    tokens, position, line = [], 0, 1
    while position < len(text):
        match = TOKEN.match(text, position)
        if not match:
            raise TavError(path, line, f"unexpected character {text[position]!r}")
        kind = match.lastgroup
        if kind != "space":
            tokens.append(Token(kind, match.group(), line))
        line += match.group().count("\n")
        position = match.end()
    tokens.append(Token("end", "end of file", line))
    return tokens


# ----------------------------------------------------------------------------------------- model

class TypeRef:
    """A type as written: a name, generic arguments, native pointer levels (byte*, OsThread**) and
    array ranks (outermost last)."""

    def __init__(self, name, arguments=(), ranks=(), line=0, pointers=0):
        self.name, self.arguments, self.ranks, self.line = name, list(arguments), list(ranks), line
        self.pointers = pointers

    def text(self):
        generic = f"<{', '.join(a.text() for a in self.arguments)}>" if self.arguments else ""
        return (self.name + generic + "*" * self.pointers
                + "".join("[" + "," * (rank - 1) + "]" for rank in self.ranks))


class Attribute:
    def __init__(self, name, arguments, line):
        self.name, self.arguments, self.line = name, arguments, line  # arguments: [(name or None, text)]


class Parameter:
    def __init__(self, type, name, mode):
        self.type, self.name, self.mode = type, name, mode  # mode: "", "ref" or "out"


class Member:
    def __init__(self, kind, name, line, modifiers, attributes):
        self.kind, self.name, self.line = kind, name, line  # field, method, ctor, cctor, property, event
        self.modifiers, self.attributes = modifiers, attributes
        self.type = None
        self.parameters = []
        self.initializer = None
        self.base_arguments = None  # constructors: None (the base's parameterless one) or [text]
        self.accessors = {}  # properties: "get"/"set" -> "auto" or "body"
        self.new_object = None  # an initialiser new T(arguments) or new T[length]: (TypeRef, arguments, length, line)

    def has(self, modifier):
        return modifier in self.modifiers


class TypeDecl:
    def __init__(self, kind, name, line, path):
        self.kind, self.name, self.line, self.path = kind, name, line, path
        self.modifiers, self.attributes = [], []
        self.generic_parameters = []
        self.bases = []  # TypeRefs
        self.members = []
        self.nested = []
        self.outer = None
        self.enum_type = None
        self.enum_values = []  # (name, text or None, line)
        self.delegate_return = None
        self.delegate_parameters = []
        self.namespace = ""
        self.native_namespace = ""
        self.extern_native = None  # extern declarations: the C++ type
        self.native_name = None  # a generated type whose C++ struct is named apart from it: native Name
        self.extern_header = None
        self.file = None

    def cpp_name(self):
        if self.extern_native:
            return self.extern_native
        own = self.cpp_local()
        return f"{self.outer.cpp_name()}::{own}" if self.outer else f"::{self.native_namespace}::{own}"

    def cpp_local(self):
        """The C++ struct's own name: the managed name unless the declaration says native Name."""
        return self.native_name or self.name

    def local_cpp_name(self):
        return f"{self.outer.local_cpp_name()}::{self.cpp_local()}" if self.outer else self.cpp_local()

    def full_name(self):
        if self.outer:
            return f"{self.outer.full_name()}/{self.name}"
        return f"{self.namespace}.{self.name}" if self.namespace else self.name


class TavFile:
    def __init__(self, path):
        self.path = path
        self.assembly = None
        self.namespace = ""
        self.native_namespace = None
        self.usings = []
        self.uses = []  # TypeRefs of generic instances and arrays used only in bodies
        self.includes = []  # (path from the source root, line): headers the generated one includes first
        self.types = []


# ---------------------------------------------------------------------------------------- parser

class Parser:
    def __init__(self, path, text):
        self.path = path
        self.tokens = tokenize(path, text)
        self.index = 0

    @property
    def token(self):
        return self.tokens[self.index]

    def error(self, message, line=None):
        return TavError(self.path, line or self.token.line, message)

    def next(self):
        token = self.token
        self.index += 1
        return token

    def accept(self, text):
        if self.token.text == text and self.token.kind in ("punct", "name"):
            return self.next()
        return None

    def expect(self, text):
        if not self.accept(text):
            raise self.error(f"expected '{text}', found '{self.token.text}'")

    def name(self, what="a name"):
        if self.token.kind != "name":
            raise self.error(f"expected {what}, found '{self.token.text}'")
        return self.next().text

    def dotted(self):
        parts = [self.name()]
        while self.accept("."):
            parts.append(self.name())
        return ".".join(parts)

    def parse(self):
        file = TavFile(self.path)
        while self.token.kind != "end":
            line = self.token.line
            if self.accept("assembly"):
                # An assembly name may hold hyphens ("Assembly-CSharp") and dots ("OvrinEngine.UI");
                # C++ symbols read them as "_".
                name = self.name("an assembly name")
                while self.token.text in ("-", "."):
                    separator = self.token.text
                    self.next()
                    name += separator + self.name("an assembly name")
                file.assembly = name
                self.expect(";")
            elif self.token.text == "namespace":
                self.next()
                file.namespace = self.dotted()
                self.expect(";")
            elif self.token.text == "native" and self.tokens[self.index + 1].text == "namespace":
                self.index += 2
                parts = [self.name()]
                while self.accept("::"):
                    parts.append(self.name())
                file.native_namespace = "::".join(parts)
                self.expect(";")
            elif self.accept("using"):
                file.usings.append((self.dotted(), line))
                self.expect(";")
            elif self.accept("include"):
                if self.token.kind != "string" or not re.fullmatch(r'"[^"\\]+"', self.token.text):
                    raise self.error('include names a header from the source root: include "dir/File.h";')
                file.includes.append((self.next().text[1:-1], line))
                self.expect(";")
            elif self.accept("uses"):
                file.uses.append(self.type())
                while self.accept(","):
                    file.uses.append(self.type())
                self.expect(";")
            else:
                decl = self.type_declaration(file)
                file.types.append(decl)
        return file

    def attributes(self):
        found = []
        while self.token.text == "[":
            self.next()
            while True:
                line = self.token.line
                name = self.dotted()
                arguments = []
                if self.accept("("):
                    while not self.accept(")"):
                        named = None
                        if self.token.kind == "name" and self.tokens[self.index + 1].text == "=":
                            named = self.next().text
                            self.next()
                        arguments.append((named, self.expression((",", ")"))))
                        if not self.accept(","):
                            self.expect(")")
                            break
                found.append(Attribute(name, arguments, line))
                if not self.accept(","):
                    break
            self.expect("]")
        return found

    def modifiers(self):
        found = []
        while self.token.kind == "name" and self.token.text in MODIFIERS and self.tokens[self.index + 1].text != "(":
            if self.token.text in found:
                raise self.error(f"modifier '{self.token.text}' given twice")
            found.append(self.next().text)
        return found

    def type(self):
        line = self.token.line
        name = self.dotted()
        arguments = []
        if self.accept("<"):
            arguments.append(self.type())
            while self.accept(","):
                arguments.append(self.type())
            self.expect(">")
        pointers = 0
        while self.accept("*"):
            pointers += 1
        ranks = []
        while self.token.text == "[" and self.tokens[self.index + 1].text in ("]", ","):
            self.next()
            rank = 1
            while self.accept(","):
                rank += 1
            self.expect("]")
            ranks.append(rank)
        return TypeRef(name, arguments, ranks, line, pointers)

    def expression(self, stops):
        """The text of a C++ expression up to one of the stop tokens outside brackets."""
        depth, parts, line = 0, [], self.token.line
        while True:
            token = self.token
            if token.kind == "end":
                raise self.error("expression not closed", line)
            if depth == 0 and token.text in stops:
                break
            if token.text in ("(", "[", "{"):
                depth += 1
            elif token.text in (")", "]", "}"):
                depth -= 1
            parts.append(cpp_number(token.text, token.line, self.path) if token.kind == "number" else token.text)
            self.next()
        if not parts:
            raise self.error("expected an expression")
        text = ""
        for part in parts:
            glue = text and (re.match(r"\w", part) and re.search(r"\w$", text))
            text += (" " if glue else "") + part
        return text

    def type_declaration(self, file, outer=None):
        attributes = self.attributes()
        modifiers = self.modifiers()
        line = self.token.line
        kind = self.token.text
        if kind not in KINDS:
            raise self.error(f"expected a class, struct, interface, enum or delegate declaration, found '{kind}'")
        self.next()
        return_type = self.type() if kind == "delegate" else None
        decl = TypeDecl(kind, self.name(f"a {kind} name"), line, self.path)
        decl.attributes, decl.modifiers, decl.outer, decl.file = attributes, modifiers, outer, file
        decl.namespace = file.namespace
        if self.accept("<"):
            decl.generic_parameters.append(self.name("a type parameter"))
            while self.accept(","):
                decl.generic_parameters.append(self.name("a type parameter"))
            self.expect(">")
        if kind == "delegate":
            # delegate R Name<T, U>(T a, U b): the type parameters come before the parameters.
            decl.delegate_return = return_type
            decl.delegate_parameters = self.parameters()
            self.finish_extern(decl)
            self.expect(";")
            return decl
        if self.accept(":"):
            decl.bases.append(self.type())
            while self.accept(","):
                decl.bases.append(self.type())
        self.finish_extern(decl)
        if decl.extern_native and self.accept(";"):
            return decl
        self.expect("{")
        if kind == "enum":
            self.enum_body(decl)
        else:
            while not self.accept("}"):
                if self.token.kind == "end":
                    raise self.error(f"{kind} {decl.name} is not closed", line)
                self.member(decl, file)
        self.accept(";")
        return decl

    def finish_extern(self, decl):
        if "extern" not in decl.modifiers:
            # native Name: the C++ struct's name where the managed one would clash in C++.
            if self.accept("native"):
                decl.native_name = self.name("the C++ name of the type")
            return
        if not self.accept("native"):
            raise self.error("an extern type names its C++ type: native <type> in \"header\"")
        qualifier = "const " if self.accept("const") else ""  # a native record read only
        parts = [self.name("a C++ type")]
        while self.accept("::"):
            parts.append(self.name("a C++ type"))
        decl.extern_native = qualifier + "::" + "::".join(parts)
        self.expect("in")
        if self.token.kind != "string":
            raise self.error("expected the header of the extern type as a string")
        decl.extern_header = self.next().text.strip('"')

    def enum_body(self, decl):
        decl.enum_type = decl.bases[0] if decl.bases else TypeRef("int")
        decl.bases = []
        while not self.accept("}"):
            line = self.token.line
            name = self.name("an enum member")
            value = self.expression((",", "}")) if self.accept("=") else None
            decl.enum_values.append((name, value, line))
            if not self.accept(","):
                self.expect("}")
                break

    def parameters(self):
        self.expect("(")
        found = []
        while not self.accept(")"):
            mode = ""
            if self.token.text in ("ref", "out"):
                mode = self.next().text
            type = self.type()
            found.append(Parameter(type, self.name("a parameter name"), mode))
            if not self.accept(","):
                self.expect(")")
                break
        return found

    def member(self, decl, file):
        start = self.index
        attributes = self.attributes()
        modifiers = self.modifiers()
        if self.token.text in KINDS and not (self.token.text == "delegate" and "event" in modifiers):
            self.index = start
            nested = self.type_declaration(file, decl)
            decl.nested.append(nested)
            return
        line = self.token.line
        # static Unit();  /  public Unit(...) : base(...);
        if self.token.text == decl.name and self.tokens[self.index + 1].text == "(":
            self.next()
            member = Member("cctor" if "static" in modifiers else "ctor", decl.name, line, modifiers, attributes)
            member.parameters = self.parameters()
            if self.accept(":"):
                self.expect("base")
                self.expect("(")
                member.base_arguments = []
                while not self.accept(")"):
                    member.base_arguments.append(self.expression((",", ")")))
                    if not self.accept(","):
                        self.expect(")")
                        break
            self.expect(";")
            decl.members.append(member)
            return
        if "event" in modifiers:
            modifiers.remove("event")
            member = Member("event", None, line, modifiers, attributes)
            member.type = self.type()
            member.name = self.name("an event name")
            self.expect(";")
            decl.members.append(member)
            return
        type = self.type()
        name = self.name("a member name")
        if self.token.text == "(":
            member = Member("method", name, line, modifiers, attributes)
            member.type = type
            member.parameters = self.parameters()
            self.expect(";")
        elif self.accept("{"):
            member = Member("property", name, line, modifiers, attributes)
            member.type = type
            while not self.accept("}"):
                accessor_line = self.token.line
                accessor = self.token.text
                if accessor not in ("get", "set"):
                    raise self.error(f"expected get or set, found '{accessor}'")
                self.next()
                if accessor in member.accessors:
                    raise self.error(f"property {name} has two {accessor} accessors", accessor_line)
                member.accessors[accessor] = "body" if self.accept("=>") else "auto"
                self.expect(";")
            if not member.accessors:
                raise self.error(f"property {name} has no accessor", line)
            if set(member.accessors.values()) == {"auto", "body"}:
                raise self.error(f"property {name} mixes an automatic accessor with one that has a body", line)
            if member.accessors == {"set": "auto"}:
                raise self.error(f"automatic property {name} has no get accessor", line)
        else:
            member = Member("field", name, line, modifiers, attributes)
            member.type = type
            if self.accept("="):
                self.field_initializer(member)
            while self.accept(","):
                decl.members.append(member)
                member = Member("field", self.name("a field name"), line, modifiers, attributes)
                member.type = type
                if self.accept("="):
                    self.field_initializer(member)
            self.expect(";")
        decl.members.append(member)


    def field_initializer(self, member):
        """A C++ expression, or C#'s new T(arguments) / new T[length], translated at output."""
        if self.token.text == "new" and self.token.kind == "name":
            line = self.next().line
            created = self.type()
            if self.accept("["):
                length = self.expression(("]",))
                self.expect("]")
                created.ranks.append(1)
                member.new_object = (created, None, length, line)
            else:
                self.expect("(")
                arguments = []
                while not self.accept(")"):
                    arguments.append(self.expression((",", ")")))
                    if not self.accept(","):
                        self.expect(")")
                        break
                member.new_object = (created, arguments, None, line)
            if self.token.text not in (";", ","):
                raise self.error(f"expected ';' after the new expression, found '{self.token.text}'")
            member.initializer = "new"
            return
        member.initializer = self.expression((";", ","))


def parse_file(path, text, display=None):
    return Parser(display or path, text).parse()


# ------------------------------------------------------------------------------------- semantics

class Program:
    """All declarations one run sees: the assembly's own and the referenced ones, by name."""

    def __init__(self, own_files, referenced_files):
        self.own_files, self.referenced_files = own_files, referenced_files
        self.types = {}  # simple or dotted managed name -> TypeDecl (visible everywhere, as one assembly set)
        # A generic type is also keyed "Name`N", so types of one name and different arities (Action<T>,
        # Action<T1, T2>) stand side by side as in C#; the plain name finds the first of them.
        for file in referenced_files + own_files:
            for decl in file.types:
                self.add(decl)

    def add(self, decl):
        arity = len(decl.generic_parameters)
        for name in {decl.name, decl.full_name()}:
            if arity:
                self.add_key(decl, f"{name}`{arity}")
                self.types.setdefault(name, decl)
            else:
                self.add_key(decl, name)
        for nested in decl.nested:
            nested.namespace = decl.namespace
            self.add(nested)

    def add_key(self, decl, key):
        previous = self.types.get(key)
        if previous is not None and len(previous.generic_parameters) != len(decl.generic_parameters):
            previous = None  # the plain name that a generic type of another arity took
        if previous is not None and previous is not decl and previous.outer is None and decl.outer is None:
            if previous.namespace == decl.namespace:
                raise TavError(decl.path, decl.line, f"{decl.kind} {decl.full_name()} is declared twice "
                               f"(first at {previous.path}:{previous.line})")
        # A nested type's plain name never hides a top-level type of no namespace (which has no
        # other name); the nested one is still reached through its outer type's scope or name.
        if previous is not None and previous.outer is None and previous.namespace == "" and decl.outer is not None:
            return
        if previous is None or decl.namespace == "":
            self.types[key] = decl

    def find(self, name, scope=None, arity=0):
        """The type a name with arity type arguments means in scope; a name without a type of that
        arity finds one of another (so a wrong count is reported as such)."""
        while scope is not None:
            nested = [n for n in scope.nested if n.name == name]
            if nested:
                return next((n for n in nested if len(n.generic_parameters) == arity), nested[0])
            if name in scope.generic_parameters:
                return "generic"
            scope = scope.outer
        found = (self.types.get(f"{name}`{arity}") if arity else None) or self.types.get(name)
        if found is None and "." in name:
            # A type nested in another, named through its outer type: "Outer.Inner".
            outer_name, _, inner = name.rpartition(".")
            outer = self.find(outer_name)
            if outer is not None and outer != "generic":
                nested = [n for n in outer.nested if n.name == inner]
                if nested:
                    return next((n for n in nested if len(n.generic_parameters) == arity), nested[0])
        return found


def assign_native_namespaces(files):
    for file in files:
        native = file.native_namespace or "::".join(part.lower() for part in file.namespace.split(".") if part)
        if not native and any(not d.extern_native for d in file.types):
            raise TavError(file.path, 1, "the file has no namespace: declare 'namespace Name;' or 'native namespace name;'")

        def apply(decl):
            decl.native_namespace = native
            for nested in decl.nested:
                apply(nested)
        for decl in file.types:
            apply(decl)


class Checker:
    def __init__(self, program):
        self.program = program

    def resolve(self, ref, scope, path):
        if ref.name in PRIMITIVES or ref.name in ("string", "object"):
            if ref.arguments:
                raise TavError(path, ref.line, f"{ref.name} takes no type arguments")
        else:
            found = self.program.find(ref.name, scope, len(ref.arguments))
            if found is None:
                raise TavError(path, ref.line, f"unknown type '{ref.name}'")
            if found != "generic":
                count = len(found.generic_parameters)
                if count != len(ref.arguments):
                    raise TavError(path, ref.line, f"{ref.name} takes {count} type arguments, given {len(ref.arguments)}")
        for argument in ref.arguments:
            self.resolve(argument, scope, path)
        if ref.pointers and self.is_reference(TypeRef(ref.name, ref.arguments, (), ref.line), scope):
            raise TavError(path, ref.line, f"a native pointer points to a value or a native record, not to {ref.name}")
        if ref.pointers and ref.ranks:
            raise TavError(path, ref.line, "an array of native pointers has no element class: declare IntPtr[]")

    def decl_of(self, ref, scope):
        found = self.program.find(ref.name, scope, len(ref.arguments))
        return found if isinstance(found, TypeDecl) else None

    def is_reference(self, ref, scope):
        if ref.ranks:
            return True
        if ref.pointers:
            return False
        if ref.name in ("string", "object"):
            return True
        if ref.name in PRIMITIVES:
            return False
        decl = self.decl_of(ref, scope)
        return decl is not None and decl.kind in ("class", "interface", "delegate")

    def cpp(self, ref, scope, as_element=False):
        """The C++ type of a managed type: references are Ref<T>, values themselves."""
        if ref.ranks:
            inner = TypeRef(ref.name, ref.arguments, ref.ranks[:-1], ref.line, ref.pointers)
            element = self.cpp(inner, scope)
            rank = ref.ranks[-1]
            if rank != 1:
                return f"::tavrec::vm::Ref<::tavrec::vm::ArrayOf<{element}>>"  # multi-dimensional: same element access
            return f"::tavrec::vm::Ref<::tavrec::vm::ArrayOf<{element}>>"
        if ref.pointers:
            # Reflection sees System.IntPtr; C++ sees the record it points to.
            pointee = self.cpp(TypeRef(ref.name, ref.arguments, (), ref.line), scope)
            return f"::tavrec::vm::NativePtr<{pointee}{'*' * (ref.pointers - 1)}>"
        if ref.name in PRIMITIVES:
            return PRIMITIVES[ref.name]
        if ref.name == "string":
            return "::tavrec::vm::Ref<TavrecString>"
        if ref.name == "object":
            return "::tavrec::vm::Ref<TavrecObjectHeader>"
        found = self.program.find(ref.name, scope, len(ref.arguments))
        if found == "generic":
            return ref.name
        base = found.cpp_name()
        if ref.arguments:
            base += "<" + ", ".join(self.cpp(a, scope) for a in ref.arguments) + ">"
        if found.kind in ("class", "interface", "delegate"):
            return f"::tavrec::vm::Ref<{base}>"
        return base

    def pointee(self, ref, scope):
        """The C++ class of a reference type (for ClassOf)."""
        text = self.cpp(ref, scope)
        prefix = "::tavrec::vm::Ref<"
        return text[len(prefix):-1] if text.startswith(prefix) else text


# ------------------------------------------------------------------------------------ generation


# A C++ type as a macro argument: one with a comma (a generic of two arguments) goes inside
# parentheses, which keep the macro from splitting it (Parenthesized, GeneratedClass.h).
def macro_type(cpp):
    return f"::tavrec::vm::Parenthesized<void({cpp})>" if "," in cpp else cpp


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Generator:
    def __init__(self, program, assembly, accessor, defined_elsewhere):
        self.program = program
        self.checker = Checker(program)
        self.assembly = assembly
        self.symbol_stem = re.sub(r"\W", "_", assembly)  # "Assembly-CSharp" in C++ names
        self.accessor = accessor  # qualified C++ name, e.g. zoo::ZooAssembly
        self.defined_elsewhere = defined_elsewhere
        # The folder of the assembly's files: an assembly defined elsewhere may take classes from
        # several folders (the runtime's, the class library's), each run with an anchor of its own.
        self.folder = ""
        self.root = None  # the source root that NativeMembers paths are relative to
        self.instances = {}  # C++ type text -> (TypeDecl of the definition, C++ type)
        self.arrays = {}  # (element class text, rank) -> True
        self.registrations = []  # text lines of the registration .cpp

    # ------------------------------------------------------------------ checks and collection

    def check_all(self):
        # A generic instance that a referenced file lists in its "uses" line is registered by that
        # file's assembly (the core library's own instances, in Runtime.tav): one record stands.
        self.registered_elsewhere = set()
        for file in self.program.referenced_files:
            for ref in file.uses:
                self.checker.resolve(ref, None, file.path)
                if ref.arguments and not ref.ranks:
                    self.registered_elsewhere.add(self.checker.pointee(ref, None))
        for file in self.program.own_files:
            if file.assembly is None:
                raise TavError(file.path, 1, "the file names no assembly: 'assembly Name;' comes first")
            if file.assembly != self.assembly:
                raise TavError(file.path, 1, f"the file belongs to assembly {file.assembly}, not {self.assembly}")
            for relative, line in file.includes:
                if not os.path.isfile(os.path.join(self.root or ".", relative)):
                    raise TavError(file.path, line, f"included header '{relative}' not found")
            for ref in file.uses:
                self.checker.resolve(ref, None, file.path)
                self.note_type(ref, None)
            for decl in file.types:
                self.check_decl(decl)
                bodies = os.path.splitext(file.source)[0] + ".h"
                if self.has_generic_bodies(decl) and not os.path.exists(bodies):
                    raise TavError(file.path, decl.line, f"generic class {decl.name} has no header of bodies: its "
                                   f"instances compile them from {os.path.basename(bodies)} beside this file")
                for each in self.walk(decl):
                    if self.has_inline_bodies(each) and not os.path.exists(bodies):
                        raise TavError(file.path, each.line, f"{each.kind} {each.name} has no header of bodies: its callers "
                                       f"compile them inline from {os.path.basename(bodies)} beside this file")

    def walk(self, decl):
        yield decl
        for nested in decl.nested:
            yield from self.walk(nested)

    def note_type(self, ref, scope):
        """Records the generic instances and arrays a declaration uses."""
        for argument in ref.arguments:
            self.note_type(argument, scope)
        if ref.ranks:
            inner = TypeRef(ref.name, ref.arguments, ref.ranks[:-1], ref.line, ref.pointers)
            self.note_type(inner, scope)
            if not self.uses_generic_parameter(ref, scope):
                element = self.checker.cpp(inner, scope)
                self.arrays[(f"::tavrec::vm::ClassOf<{element}>()" if not element.startswith("::tavrec::vm::Ref<")
                             else f"::tavrec::vm::ClassOf<{self.checker.pointee(inner, scope)}>()", ref.ranks[-1])] = True
            return
        if ref.arguments and not self.uses_generic_parameter(ref, scope):
            instance = self.checker.pointee(ref, scope)
            if instance not in self.registered_elsewhere:
                self.instances.setdefault(instance, self.checker.decl_of(ref, scope))

    def uses_generic_parameter(self, ref, scope):
        if self.program.find(ref.name, scope, len(ref.arguments)) == "generic":
            return True
        return any(self.uses_generic_parameter(a, scope) for a in ref.arguments)

    def members_of(self, decl):
        """The members a class inherits and declares: name -> (declaring decl, member)."""
        chain = []
        current = decl
        seen = set()
        while current is not None and id(current) not in seen:
            seen.add(id(current))
            chain.append(current)
            current = self.base_class(current)
        return chain

    def base_class(self, decl):
        if decl.kind == "struct":
            return self.program.find("object")
        for ref in decl.bases[:1]:
            base = self.checker.decl_of(ref, decl.outer)
            if base is not None and base.kind == "class":
                return base
        if decl.kind == "class" and decl.name != "object" and not (decl.extern_native and not decl.bases):
            return self.program.find("object")
        return None

    def interfaces(self, decl):
        found = []
        for ref in decl.bases:
            base = self.checker.decl_of(ref, decl.outer)
            if base is not None and base.kind == "interface":
                found.append(base)
        return found

    def all_interfaces(self, interface):
        yield interface
        for extended in self.interfaces(interface):
            yield from self.all_interfaces(extended)

    def implemented_interfaces(self, decl):
        """Every interface decl implements, its own list's and those they extend, once each."""
        found = []
        for interface in self.interfaces(decl):
            for each in self.all_interfaces(interface):
                if each not in found:
                    found.append(each)
        return found

    def cpp_interfaces(self, decl):
        """The interfaces that are C++ bases of class or struct decl: every one it implements (C#
        implements those its interfaces extend too), less those a base class has already (listing
        one again is accepted and changes nothing), in the order of its list."""
        inherited = []
        parent = self.base_class(decl) if decl.kind == "class" else None
        while parent is not None:
            inherited += self.implemented_interfaces(parent)
            parent = self.base_class(parent)
        return [each for each in self.implemented_interfaces(decl) if each not in inherited]

    def slot_of(self, decl, name):
        """The class in decl's parents that first declares a virtual slot of that name."""
        for parent in self.members_of(decl)[1:]:
            for member in parent.members:
                if member.kind == "method" and member.name == name and (
                        member.has("virtual") or member.has("abstract") or member.has("override") or self.implements(parent, member)):
                    current = parent
                    while member.has("override"):
                        current = self.slot_of(current, name)
                        if current is None:
                            return None
                        member = next(m for m in current.members if m.kind == "method" and m.name == name)
                    return current
        return None

    def implements(self, decl, member):
        """The interface of decl's own list whose method this member implements, or None."""
        if member.has("static") or member.kind != "method":
            return None
        for interface in self.interfaces(decl):
            for each in self.all_interfaces(interface):
                for candidate in each.members:
                    if candidate.kind == "method" and candidate.name == member.name:
                        return each
        return None

    def check_decl(self, decl):
        path = decl.path
        scope = decl if decl.kind != "delegate" else decl.outer
        for ref in decl.bases:
            self.checker.resolve(ref, decl.outer, path)
        if decl.kind == "delegate":
            for ref in [decl.delegate_return] + [p.type for p in decl.delegate_parameters]:
                self.checker.resolve(ref, decl, path)
                self.note_type(ref, decl)
        if decl.kind in ("class", "struct"):
            classes = [b for b in decl.bases if self.checker.decl_of(b, decl.outer).kind == "class"]
            if decl.kind == "struct" and classes:
                raise TavError(path, decl.line, f"struct {decl.name} cannot derive from class {classes[0].name}")
            if len(classes) > 1 or (classes and decl.bases[0] is not classes[0]):
                raise TavError(path, decl.line, f"class {decl.name}: the base class comes first and only once")
        for ref in decl.bases:
            base = self.checker.decl_of(ref, decl.outer)
            if decl.kind == "interface" and base.kind != "interface":
                raise TavError(path, decl.line, f"interface {decl.name} extends {base.kind} {base.name}")
            if base.kind in ("struct", "enum", "delegate"):
                raise TavError(path, decl.line, f"{decl.name} cannot derive from {base.kind} {base.name}")
            if decl.kind == "class" and base.kind == "class" and base.has_sealed():
                raise TavError(path, decl.line, f"class {decl.name} derives from sealed class {base.name}")
        self.check_attributes(decl.attributes, decl, path, on_type=True)
        names = {}
        abstract_class = "abstract" in decl.modifiers
        for member in decl.members:
            key = member.name if member.kind not in ("ctor", "cctor") else member.kind
            signature = tuple((p.mode, p.type.text()) for p in member.parameters)
            if member.kind in ("method", "ctor"):
                previous = names.get((key, signature))
                clash = names.get((key, "non-method"))
            else:
                previous = names.get((key, "non-method")) or next(
                    (line for (n, _), line in names.items() if n == key), None)
                clash = None
            if previous or clash:
                raise TavError(path, member.line, f"{decl.name} declares {member.name} twice (first at line {previous or clash})")
            if member.kind in ("method", "ctor"):
                if any(n == key and s == "non-method" for (n, s) in names):
                    raise TavError(path, member.line, f"{decl.name} declares {member.name} twice")
                names[(key, signature)] = member.line
            else:
                names[(key, "non-method")] = member.line
            self.check_attributes(member.attributes, decl, path)
            for ref in [member.type] + [p.type for p in member.parameters]:
                if ref is not None:
                    self.checker.resolve(ref, scope, path)
                    self.note_type(ref, scope)
            if member.has("abstract") and not abstract_class and decl.kind != "interface":
                raise TavError(path, member.line, f"abstract member {member.name} in non-abstract class {decl.name}")
            if member.kind == "method" and member.has("override"):
                if decl.kind == "interface":
                    raise TavError(path, member.line, f"interface {decl.name} overrides {member.name}")
                if self.slot_of(decl, member.name) is None:
                    raise TavError(path, member.line, f"{member.name} overrides no inherited virtual method")
            if member.kind == "method" and decl.kind == "struct" and (member.has("virtual") or member.has("abstract")):
                raise TavError(path, member.line, f"struct {decl.name} cannot declare virtual method {member.name}")
            if member.kind == "ctor" and decl.kind == "interface":
                raise TavError(path, member.line, f"interface {decl.name} declares a constructor")
            if member.kind == "ctor" and member.base_arguments is not None and decl.kind == "struct":
                raise TavError(path, member.line, "a struct constructor has no base constructor")
            if member.kind == "field" and member.has("const") and member.initializer is None:
                raise TavError(path, member.line, f"constant {member.name} has no value")
            if (member.kind == "field" and member.has("const") and member.type.name == "string" and not member.type.ranks
                    and not re.fullmatch(r'u"(?:\\.|[^"\\])*"', member.initializer)):
                raise TavError(path, member.line, f"string constant {member.name} is a u\"...\" literal (its UTF-16 units)")
            if member.new_object is not None:
                self.check_new(member, scope, path)
            if member.kind == "property" and (member.has("virtual") or member.has("abstract") or member.has("override")):
                raise TavError(path, member.line, f"virtual property {member.name}: declare virtual get_/set_ methods instead")
            if member.kind == "event" and not self.is_delegate(member.type, scope):
                raise TavError(path, member.line, f"event {member.name} is not of a delegate type")
            if member.has("inline") and (member.kind not in ("method", "property") or self.is_slot_member(decl, member)
                                         or decl.kind != "class" or decl.generic_parameters):
                raise TavError(path, member.line, f"{member.name} cannot be inline: a plain class's non-virtual methods "
                               "and properties are (a struct's and a generic class's bodies are inline already)")
        if decl.generic_parameters:
            for member in decl.members:
                if not self.generic_member_allowed(decl, member):
                    raise TavError(path, member.line, f"generic class {decl.name} declares {member.name}: a generic "
                                   "definition declares instance fields, non-virtual instance methods and properties "
                                   "(its instances are compiled from its C++ template)")
        overloaded_virtuals = {}
        for member in decl.members:
            if member.kind == "method" and self.is_slot_member(decl, member):
                if member.name in overloaded_virtuals:
                    raise TavError(path, member.line, f"virtual method {member.name} is overloaded; the form gives each "
                                   "virtual name one slot: give the overload another name")
                overloaded_virtuals[member.name] = member
        if decl.kind == "class" and not abstract_class:
            missing = self.unimplemented_abstract(decl)
            if missing:
                raise TavError(path, decl.line, f"class {decl.name} is not abstract but does not implement {missing}")
        for interface in self.interfaces(decl) if decl.kind in ("class", "struct") else []:
            for each in self.all_interfaces(interface):
                for candidate in each.members:
                    if candidate.kind == "method" and not self.finds_implementation(decl, candidate.name):
                        raise TavError(path, decl.line, f"{decl.name} does not implement {each.name}.{candidate.name}")
        if decl.kind == "class" and not any(m.kind == "ctor" for m in decl.members):
            self.base_constructor(decl, None, decl.line)
        for member in decl.members:
            if member.kind == "ctor":
                self.base_constructor(decl, member, member.line)
        for nested in decl.nested:
            self.check_decl(nested)

    def check_new(self, member, scope, path):
        created, _, _, line = member.new_object
        self.checker.resolve(created, scope, path)
        self.note_type(created, scope)
        if member.has("const"):
            raise TavError(path, line, f"constant {member.name} cannot be initialised with new")
        if not self.checker.is_reference(created, scope):
            raise TavError(path, line, f"new {created.text()}: only classes and arrays are made with new; "
                           "write a value type's value as a C++ expression")
        decl = self.checker.decl_of(created, scope)
        if not created.ranks and decl is not None and (decl.kind != "class" or "abstract" in decl.modifiers):
            raise TavError(path, line, f"new {created.text()}: {decl.kind} {decl.name} cannot be made "
                           f"({'abstract' if decl.kind == 'class' else 'not a class'})")

    def finds_implementation(self, decl, name):
        return self.meeting_member(decl, name) is not None

    @staticmethod
    def method_names(member):
        """The instance methods a member is: a method's own name, a property's or an event's accessors."""
        if member.has("static"):
            return []
        if member.kind == "method":
            return [member.name]
        if member.kind == "property":
            return [f"{accessor}_{member.name}" for accessor in member.accessors]
        if member.kind == "event":
            return [f"add_{member.name}", f"remove_{member.name}"]
        return []

    def meeting_member(self, decl, name):
        """The class of decl's chain, nearest first, with an instance method of that name, or None."""
        for each in self.members_of(decl):
            if any(name in self.method_names(m) for m in each.members):
                return each
        return None

    def bridged_methods(self, decl):
        """(interface, method, declaring class) of each method of an interface class decl implements
        first that decl does not declare as a method of its own: an inherited member, or one of decl's
        property or event accessors, meets it, as in C#. Each gets a generated slot calling that member."""
        if decl.kind != "class" or decl.generic_parameters or decl.extern_native:
            return []
        found = []
        for interface in self.cpp_interfaces(decl):
            for candidate in interface.members:
                if candidate.kind != "method" or any(m.kind == "method" and m.name == candidate.name and not m.has("static")
                                                     for m in decl.members):
                    continue
                declaring = self.meeting_member(decl, candidate.name)
                if declaring is not None:
                    found.append((interface, candidate, declaring))
        return found

    @staticmethod
    def bridge_name(interface, method):
        return f"{method.name}Of{interface.cpp_local()}"

    def is_delegate(self, ref, scope):
        decl = self.checker.decl_of(ref, scope)
        return decl is not None and decl.kind == "delegate" and not ref.ranks

    def has_generic_bodies(self, decl):
        return bool(decl.generic_parameters) and not decl.extern_native and any(
            m.kind in ("method", "property") for m in decl.members)

    def has_inline_bodies(self, decl):
        """A value type's bodies are inline functions in the header beside its .tav file, which its
        generated header includes last: a vector's operators cost what the same C++ costs, as every
        caller's compiler sees through them (and through the calls between value types). A class's
        members declared inline (internal-call stubs, cached getters) have theirs there too, so a
        script's call is the stub's own work, not a call to it."""
        if decl.extern_native:
            return False
        if decl.kind == "class":
            return any(m.has("inline") for m in decl.members)
        return decl.kind == "struct" and any(
            m.kind in ("method", "ctor", "cctor") or (m.kind == "property" and "body" in m.accessors.values())
            for m in decl.members)

    def generic_member_allowed(self, decl, member):
        """Each instance registers the members its description lists, so a generic definition keeps to
        what one description can say: no statics, constructors, slots or events."""
        if member.has("static") or member.has("const"):
            return False
        if member.kind == "field":
            return True
        if member.kind == "method":
            return not self.is_slot_member(decl, member)
        return member.kind == "property"

    def is_slot_member(self, decl, member):
        return (member.has("virtual") or member.has("abstract") or member.has("override") or decl.kind == "interface"
                or self.implements(decl, member) is not None)

    def unimplemented_abstract(self, decl):
        chain = self.members_of(decl)
        for index, parent in enumerate(chain):
            for member in parent.members:
                if member.kind == "method" and member.has("abstract"):
                    if not any(m.kind == "method" and m.name == member.name and m.has("override")
                               for each in chain[:index] for m in each.members):
                        return f"{parent.name}.{member.name}"
        return None

    def generated_base(self, decl):
        """The base class whose generated constructor decl's constructors call: a class declared in
        a .tav file, of this assembly or a referenced one, or an extern runtime class that lists
        constructors (its C++ type has their Ctor members, as Exception's)."""
        base = self.base_class(decl)
        if decl.kind != "class" or base is None:
            return None
        if base.extern_native is None or any(m.kind == "ctor" for m in base.members):
            return base
        return None

    def base_constructor(self, decl, member, line):
        """Checks that the base has a constructor that the given arguments can call."""
        base = self.base_class(decl) if decl.kind == "class" else None
        if base is None:
            return
        arguments = member.base_arguments if member is not None and member.base_arguments is not None else []
        constructors = [m for m in base.members if m.kind == "ctor"]
        if not constructors:
            if arguments:
                raise TavError(decl.path, line, f"{base.name} has no constructor of {len(arguments)} parameters")
            return
        if not any(len(c.parameters) == len(arguments) for c in constructors):
            raise TavError(decl.path, line, f"{base.name} has no constructor of {len(arguments)} parameters")

    def check_attributes(self, attributes, scope, path, on_type=False):
        for attribute in attributes:
            if attribute.name == "NativeMembers":
                self.check_native_members(attribute, scope if on_type else None, path)
                continue
            if attribute.name in FLAG_ATTRIBUTES or attribute.name in NATIVE_ATTRIBUTES:
                continue
            if self.attribute_class(attribute, scope) is None:
                raise TavError(path, attribute.line, f"unknown attribute '{attribute.name}'")

    def check_native_members(self, attribute, decl, path):
        """[NativeMembers("dir/File.inl")] on a class or struct: one plain string, a file that exists."""
        if not decl or decl.kind not in ("class", "struct"):
            raise TavError(path, attribute.line, "NativeMembers belongs on a class or a struct")
        arguments = attribute.arguments
        if len(arguments) != 1 or arguments[0][0] is not None or not re.fullmatch(r'"[^"\\]+"', arguments[0][1]):
            raise TavError(path, attribute.line, 'NativeMembers takes one path: [NativeMembers("dir/File.inl")]')
        relative = arguments[0][1][1:-1]
        if not os.path.isfile(os.path.join(self.root or ".", relative)):
            raise TavError(path, attribute.line, f"NativeMembers file '{relative}' not found")

    def native_members(self, decl):
        return [a.arguments[0][1] for a in decl.attributes if a.name == "NativeMembers"]

    def attribute_class(self, attribute, scope):
        for name in (attribute.name + "Attribute", attribute.name):
            found = self.program.find(name, scope)
            if isinstance(found, TypeDecl) and found.kind == "class":
                return found
        return None


def TypeDecl_has_sealed(self):
    return "sealed" in self.modifiers or self.kind in ("struct", "enum", "delegate")


TypeDecl.has_sealed = TypeDecl_has_sealed


# ------------------------------------------------------------------------------------ C++ output

class Emitter(Generator):
    def param_list(self, parameters, scope, names=True):
        parts = []
        for p in parameters:
            text = self.checker.cpp(p.type, scope) + ("&" if p.mode else "")
            parts.append(f"{text} {p.name}" if names else text)
        return ", ".join(parts)

    def args(self, parameters):
        return ", ".join(p.name for p in parameters)

    def access_flags(self, member, kind):
        access = [m for m in member.modifiers if m in ACCESS]
        if "protected" in access and "internal" in access:
            word = "FamilyOrAssembly"
        elif access:
            word = ACCESS[access[0]]
        else:
            word = "Private"
        return f"::tavrec::vm::Generated::k{kind}{word}"

    def method_flags(self, decl, member):
        flags = [self.access_flags(member, "Method")]
        if member.has("sealed"):
            flags.append("::tavrec::vm::kMethodAttrFinal")
        if member.has("new"):
            flags.append("::tavrec::vm::Generated::kMethodNewSlot")
        if member.kind in ("method",) and member.has("static"):
            flags.append("::tavrec::vm::kMethodAttrStatic")
        if member.kind == "method" and self.is_slot_member(decl, member):
            flags.append("::tavrec::vm::kMethodAttrVirtual")
            if member.has("abstract") or decl.kind == "interface":
                flags.append("::tavrec::vm::kMethodAttrAbstract")
            if not (member.has("virtual") or member.has("abstract") or member.has("override")) and decl.kind != "interface":
                flags.append("::tavrec::vm::kMethodAttrFinal")  # an implementation that is not virtual
        if member.kind in ("ctor", "cctor"):
            flags.append("::tavrec::vm::kMethodAttrSpecialName | ::tavrec::vm::kMethodAttrRtSpecialName")
            if member.kind == "cctor":
                flags = ["::tavrec::vm::Generated::kMethodPrivate", "::tavrec::vm::kMethodAttrStatic",
                         "::tavrec::vm::kMethodAttrSpecialName | ::tavrec::vm::kMethodAttrRtSpecialName"]
        if member.kind == "property-accessor":
            flags.append("::tavrec::vm::kMethodAttrSpecialName")
        return " | ".join(flags)

    def field_flags(self, member):
        flags = [self.access_flags(member, "Field")]
        if member.has("readonly"):
            flags.append("::tavrec::vm::kFieldAttrInitOnly")
        if any(a.name == "NonSerialized" for a in member.attributes):
            flags.append("::tavrec::vm::kFieldAttrNotSerialized")
        return " | ".join(flags)

    def initializer(self, member, scope):
        """A field's initialiser in C++: new T(arguments) is New<T>(arguments), new T[n] ArrayOf<E>::New(n)."""
        if member.new_object is None:
            return member.initializer
        created, arguments, length, _ = member.new_object
        if length is not None:
            return f"{self.checker.pointee(created, scope)}::New({length})"
        return f"::tavrec::vm::New<{self.checker.pointee(created, scope)}>({', '.join(arguments)})"

    def has_static_constructor(self, decl):
        return any(m.kind == "cctor" for m in decl.members) or any(
            m.kind == "field" and m.has("static") and not m.has("const") and m.initializer is not None for m in decl.members)

    def instance_fields(self, decl):
        return [m for m in decl.members if m.kind == "field" and not m.has("static") and not m.has("const")]

    def static_fields(self, decl):
        return [m for m in decl.members if m.kind == "field" and m.has("static") and not m.has("const")]

    def holds_itself_statically(self, decl):
        """Whether a static of decl holds decl, or a type nested in it, by value: the type is not
        complete inside decl, so the static block is defined after it."""
        for member in decl.members:
            if member.kind not in ("field", "property", "event") or not member.has("static") or member.has("const"):
                continue
            if member.type.ranks or member.type.pointers or self.checker.is_reference(member.type, decl):
                continue
            held = self.checker.decl_of(member.type, decl)
            while held is not None and held is not decl:
                held = held.outer
            if held is decl:
                return True
        return False

    def backing_name(self, member):
        # The property's own name, so that bodies read and write it as C# bodies do.
        return member.name

    def field_list(self, decl, scope, statics):
        entries = []
        for member in decl.members:
            if member.kind == "field" and not member.has("const") and member.has("static") == statics:
                entries.append(f"({self.checker.cpp(member.type, scope)}) {member.name}")
            elif member.kind == "property" and "auto" in member.accessors.values() and member.has("static") == statics:
                entries.append(f"({self.checker.cpp(member.type, scope)}) {self.backing_name(member)}")
            elif member.kind == "event" and member.has("static") == statics:
                entries.append(f"({self.checker.cpp(member.type, scope)}) {member.name}")
        return entries

    # --------------------------------------------------------------------------------- header

    def header(self, file, include_root_relative):
        lines = ["// Generated by tools/tavgen from " + include_root_relative + ": edit the .tav file, not this one.",
                 "#pragma once", ""]
        # The file's own includes first: what its bodies and members files name (helpers that
        # templates call) is declared before the structs.
        includes = [relative for relative, _ in file.includes]
        includes += [h for h in ["libtavrec/vm/GeneratedClass.h"] if h not in includes]
        for decl in self.program.types.values():
            if decl.extern_header and decl.extern_header not in includes:
                includes.append(decl.extern_header)
        early, late = self.referenced_headers(file)
        for other in early:
            if other not in includes:
                includes.append(other)
        lines += [f'#include "{include}"' for include in includes] + [""]
        # Classes named only by reference are declared ahead and their headers included last, so
        # two files may name each other's classes (a base class's file naming a derived class).
        for native, local in sorted({(d.native_namespace, d.cpp_local()) for d in late.values()}):
            lines.append(f"namespace {native}\n{{\nstruct {local};\n}}")
        natives = sorted({d.native_namespace for d in file.types if not d.extern_native})
        body = []
        for decl in file.types:
            if decl.extern_native:
                continue
        declared = [d for d in file.types if not d.extern_native]
        by_namespace = {}
        for decl in declared:
            by_namespace.setdefault(decl.native_namespace, []).append(decl)
        for native, decls in by_namespace.items():
            accessor_ns, _, accessor_name = self.accessor.rpartition("::")
            body.append(f"namespace {native}\n{{\nusing namespace ::tavrec::vm;")
            if accessor_ns.lstrip(":") == native:
                body.append(f"ManagedAssembly& {accessor_name}();")
            for decl in decls:
                body.append(self.forward(decl))
            for decl in self.ordered(decls):
                body.append(self.struct(decl))
            for decl in decls:
                for each in self.walk(decl):
                    body.extend(self.inline_definitions(each))
            body.append("}")
            if accessor_ns.lstrip(":") != native:
                body.insert(0, f"namespace {accessor_ns.lstrip(':')}\n{{\n::tavrec::vm::ManagedAssembly& {accessor_name}();\n}}")
        del natives
        if not declared and file.uses:
            # A file that only lists instances still names its assembly, whose accessor the
            # instances' users reach the records through.
            accessor_ns, _, accessor_name = self.accessor.rpartition("::")
            body.append(f"namespace {accessor_ns.lstrip(':')}\n{{\n::tavrec::vm::ManagedAssembly& {accessor_name}();\n}}")
        if declared or file.uses:
            keep = re.sub(r"\W", "_", file.include[:-len(".tav.h")])
            body.append("// Code that includes this header links the assembly's registration, also from a plain archive.")
            body.append(f"namespace tavrec::vm::generated\n{{\nextern const char {self.registration_anchor()};\n}}")
            body.append(f"[[gnu::used]] static const char* const s_TavrecRegistrationOf_{keep} = "
                        f"&::tavrec::vm::generated::{self.registration_anchor()};")
        body += [f'#include "{include}"' for include in sorted(set(d.file.include for d in late.values()) - set(includes))]
        if any(self.has_inline_bodies(each) for decl in declared for each in self.walk(decl)):
            # Last, once every class the bodies may name is declared: they are inline in every caller.
            body.append(f'#include "{file.include[:-len(".tav.h")]}.h"')
        return "\n".join(lines + body) + "\n"

    def referenced_headers(self, file):
        """The generated headers of the other .tav files whose types this file names: those it needs
        complete, and the top-level classes it names only by reference (by header)."""
        used = set()
        by_reference = {}

        def visit(ref, scope, as_reference=False):
            found = self.program.find(ref.name, scope, len(ref.arguments))
            if isinstance(found, TypeDecl):
                top = found
                while top.outer:
                    top = top.outer
                if top.file is not file and not top.extern_native:
                    if (as_reference and found is top and found.kind == "class" and not found.generic_parameters
                            and not ref.arguments):
                        by_reference[id(top)] = top
                    else:
                        used.add(top.file.include)
            for argument in ref.arguments:
                visit(argument, scope)
        for ref in file.uses:
            visit(ref, None)
        for decl in file.types:
            for each in self.walk(decl):
                for ref in each.bases:
                    visit(ref, each.outer)
                if each.delegate_return:
                    visit(each.delegate_return, each)
                    for p in each.delegate_parameters:
                        visit(p.type, each)
                for member in each.members:
                    for ref in [member.type] + [p.type for p in member.parameters]:
                        if ref is not None:
                            visit(ref, each, as_reference=True)
                    if member.new_object:
                        visit(member.new_object[0], each)
                for attribute in each.attributes + [a for m in each.members for a in m.attributes]:
                    attribute_class = self.attribute_class(attribute, each)
                    if attribute_class is not None and not attribute_class.extern_native and attribute_class.file is not file:
                        used.add(attribute_class.file.include)
        late = {key: decl for key, decl in by_reference.items() if decl.file.include not in used}
        return sorted(used), late

    def forward(self, decl):
        if decl.kind == "enum":
            return f"enum class {decl.cpp_local()} : {self.checker.cpp(decl.enum_type, decl)};"
        template = self.template_prefix(decl)
        own = decl.cpp_local()
        return f"{template}struct {own};" + (f"\nstruct {own}Definition;" if decl.generic_parameters else "")

    def template_prefix(self, decl):
        return ("template <" + ", ".join(f"class {p}" for p in decl.generic_parameters) + ">\n") if decl.generic_parameters else ""

    def ordered(self, decls):
        """Structs before the classes that derive from them or embed them by value."""
        done, order = set(), []

        def depends(decl):
            for ref in decl.bases:
                yield self.checker.decl_of(ref, decl.outer)
            for member in decl.members:
                if member.kind == "field" and member.type is not None and not self.checker.is_reference(member.type, decl):
                    yield self.checker.decl_of(member.type, decl)

        def visit(decl):
            if id(decl) in done:
                return
            done.add(id(decl))
            for dependency in depends(decl):
                if dependency is not None and dependency in decls:
                    visit(dependency)
            order.append(decl)
        for decl in decls:
            visit(decl)
        return order

    def struct(self, decl, nested_name=None):
        scope = decl
        name = nested_name or decl.cpp_local()
        own = decl.cpp_local()
        if decl.kind == "enum":
            values = []
            for value_name, value, _ in decl.enum_values:
                values.append(f"    {value_name}" + (f" = {value}" if value is not None else "") + ",")
            text = f"enum class {name} : {self.checker.cpp(decl.enum_type, decl)}\n{{\n" + "\n".join(values) + "\n};"
            if any(a.name in ("Flags", "FlagsAttribute") for a in decl.attributes):
                text += f"\nTAVREC_FLAGS_ENUM_OPERATORS({name})"
            return text
        if decl.kind == "delegate":
            result = self.checker.cpp(decl.delegate_return, decl)
            signature = f"{result}({self.param_list(decl.delegate_parameters, decl, False)})"
            if not decl.generic_parameters:
                return f"struct {name} : ::tavrec::vm::Delegate<{name}, {signature}>\n{{\n}};"
            # A generic delegate: a template whose instances are delegate classes of their own
            # signature, each naming the definition's record as the generic type it instantiates.
            instance = f"{name}<{', '.join(decl.generic_parameters)}>"
            arguments = ", ".join(f"::tavrec::vm::TypeOf<{p}>()" for p in decl.generic_parameters)
            return (f"struct {own}Definition : ::TavrecMulticastDelegate\n{{\n}};\n::TavrecClass* {own}DefinitionClass();\n"
                    f"{self.template_prefix(decl)}struct {name} : ::tavrec::vm::Delegate<{instance}, {signature}>\n{{\n"
                    f"    static void DescribeInstance(::tavrec::vm::ClassBuilder<{name}>& c)\n    {{\n"
                    f"        c.GenericInstanceOf({own}DefinitionClass(), {{{arguments}}});\n    }}\n}};")
        bases = []
        if decl.kind == "interface":
            bases.append(f"::tavrec::vm::Interface<{own}>")
        elif decl.kind == "class":
            parent = self.base_class(decl)
            bases.append(self.checker.pointee(decl.bases[0], decl.outer) if parent is not None and decl.bases and
                         self.checker.decl_of(decl.bases[0], decl.outer) is parent else parent.cpp_name())
        interfaces = self.interfaces(decl)
        if decl.kind == "interface":
            interface_names = [each.cpp_name() for each in interfaces]
        else:
            interface_names = [each.cpp_name() for each in self.cpp_interfaces(decl)]
            bases += interface_names
        lines = [f"{self.template_prefix(decl)}struct {name}" + (" : " + ", ".join(bases) if bases else "") + "\n{"]
        for nested in decl.nested:
            lines.append("    " + self.forward(nested).replace("\n", "\n    "))
        statics_after = False
        if decl.kind == "interface":
            lines.append(f"    TAVREC_INTERFACE({own}{''.join(', ' + n for n in interface_names)});")
        else:
            fields = self.field_list(decl, scope, False)
            macro = "TAVREC_STRUCT_FIELDS" if decl.kind == "struct" else "TAVREC_FIELDS"
            lines.append(f"    {macro}({own}{''.join(', ' + f for f in fields)});")
            if "abstract" in decl.modifiers:
                lines.append(f"    using TavrecAbstractSelf = {own}; // New<{own}> does not compile")
            if interface_names:
                lines.append(f"    TAVREC_INTERFACES({', '.join(interface_names)});")
            statics = self.field_list(decl, scope, True)
            statics_after = bool(statics) and self.holds_itself_statically(decl)
            # Each static by its own name, as C# bodies write it; Statics()->name stays.
            if statics_after:
                lines.append("    TAVREC_STATICS_LATER();")
                for entry in statics:
                    value, _, static = entry[1:].rpartition(") ")
                    lines.append(f"    static {value}& TavrecStaticOf_{static}();")
                    lines.append(f"    static constexpr ::tavrec::vm::StaticField<&TavrecStaticOf_{static}> {static}{{}};")
            elif statics:
                lines.append(f"    TAVREC_STATICS({', '.join(statics)});")
                for entry in statics:
                    static = entry.rpartition(" ")[2]
                    lines.append(f"    static constexpr ::tavrec::vm::StaticField<&StaticFields::{static}> {static}{{}};")
        for member in decl.members:
            if member.kind == "field" and member.has("const"):
                if member.type.name == "string" and not member.type.ranks:
                    # Its UTF-16 units: the value reflection reads (a u"..." literal).
                    lines.append(f"    static constexpr char16_t {member.name}[] = {member.initializer};")
                else:
                    lines.append(f"    static constexpr {self.checker.cpp(member.type, scope)} {member.name} = {member.initializer};")
        if decl.generic_parameters:
            lines.append(f"    static void DescribeInstance(::tavrec::vm::ClassBuilder<{own}>& c)\n    {{\n"
                         f"        c.GenericInstanceOf({own}DefinitionClass(), "
                         f"{{{', '.join(f'::tavrec::vm::TypeOf<{p}>()' for p in decl.generic_parameters)}}});\n"
                         + "".join(f"        {step}\n" for step in self.instance_methods(decl)) + "    }")
        lines += self.member_declarations(decl)
        for attribute in decl.attributes:
            if attribute.name == "Describe":
                lines.append(f"    static void {attribute.arguments[0][1]}(::tavrec::vm::ClassBuilder<{own}>& c);")
        # C++-only members (no data): last, so the file may open a private section.
        for included in self.native_members(decl):
            lines.append(f"#include {included}")
        lines.append("};")
        text = "\n".join(lines)
        if decl.generic_parameters:
            # The definition's record, from the registration: an instance's description asks there,
            # so a program linking the assembly as a plain archive links the definition with it.
            text = (f"struct {own}Definition : ::tavrec::vm::ManagedObject\n{{\n    TAVREC_FIELDS({own}Definition);\n}};\n"
                    f"::TavrecClass* {own}DefinitionClass();\n" + text)
        for nested in self.ordered(decl.nested):
            text += "\n" + self.struct(nested, nested.local_cpp_name()).replace(
                f"Interface<{nested.cpp_local()}>", f"Interface<{nested.local_cpp_name()}>")
        if statics_after:
            # After the nested types too: a static may hold one of them.
            text += f"\nTAVREC_STATICS_OF({name}{''.join(', ' + f for f in statics)})"
            for entry in statics:
                value, _, static = entry[1:].rpartition(") ")
                text += f"\ninline {value}& {name}::TavrecStaticOf_{static}() {{ return Statics()->{static}; }}"
        return text

    def member_declarations(self, decl):
        return self.members_and_registrars(decl)[0]

    def member_registrars(self, decl):
        """(index, name) of each member the class declares a registrar type for, in order: the
        assembly's registration defines the registrar objects, so only it compiles their thunks."""
        return self.members_and_registrars(decl)[1]

    def members_and_registrars(self, decl):
        scope = decl
        lines = []
        registrars = []

        def registrar(name):
            registrars.append((len(registrars) + 1, name))
            return len(registrars)
        has_cctor = self.has_static_constructor(decl)
        if decl.kind == "class" and not any(m.kind == "ctor" for m in decl.members) and not decl.generic_parameters:
            lines.append(f"    TAVREC_GENERATED_CONSTRUCTOR({registrar('.ctor')}, ());")
        for member in decl.members:
            kind = member.kind
            params = self.param_list(member.parameters, scope)
            types = self.param_list(member.parameters, scope, False)
            if kind == "method":
                result = macro_type(self.checker.cpp(member.type, scope))
                slot_name = member.name
                interface = self.implements(decl, member)
                if member.has("abstract") and interface is not None:
                    lines.append(f"    TAVREC_ABSTRACT_IMPLEMENT({registrar(slot_name)}, {interface.cpp_name()}, {slot_name});")
                elif decl.kind == "interface" or member.has("abstract"):
                    lines.append(f"    TAVREC_ABSTRACT({registrar(slot_name)}, {result}, {slot_name}{', ' + params if params else ''});")
                elif member.has("override"):
                    declaring = self.slot_of(decl, member.name)
                    if decl.kind == "struct" or declaring is not self.base_class(decl):
                        lines.append(f"    TAVREC_OVERRIDE_OF({registrar(slot_name)}, {self.checker.pointee(TypeRef(declaring.name), declaring.outer) if not declaring.extern_native else declaring.extern_native}, {slot_name});")
                    else:
                        lines.append(f"    TAVREC_OVERRIDE({registrar(slot_name)}, {slot_name});")
                elif interface is not None:
                    lines.append(f"    TAVREC_IMPLEMENT({registrar(slot_name)}, {interface.cpp_name()}, {slot_name});")
                elif member.has("virtual"):
                    lines.append(f"    TAVREC_VIRTUAL({registrar(slot_name)}, {result}, {slot_name}{', ' + params if params else ''});")
                elif member.has("static"):
                    entry = "TAVREC_GENERATED_STATIC_ENTRY" if has_cctor else "TAVREC_GENERATED_STATIC_METHOD"
                    lines.append(f"    {entry}({registrar(member.name)}, {result}, {member.name}, ({params}), ({self.args(member.parameters)}));")
                elif decl.generic_parameters:
                    lines.append(f"    {result} {member.name}({params});")
                else:
                    lines.append(f"    TAVREC_GENERATED_METHOD({registrar(member.name)}, {result}, {member.name}, ({params}));")
            elif kind == "ctor":
                lines.append(f"    TAVREC_GENERATED_CONSTRUCTOR_WITH_BODY({registrar('.ctor')}, ({params}));")
            elif kind == "property":
                value = self.checker.cpp(member.type, scope)
                static = "static " if member.has("static") else ""
                registration = "TAVREC_GENERATED_STATIC_METHOD_DECLARED" if member.has("static") else "TAVREC_GENERATED_METHOD_DECLARED"
                if "get" in member.accessors:
                    lines.append(f"    {static}{value} get_{member.name}();")
                    if not decl.generic_parameters:
                        lines.append(f"    {registration}({registrar('get_' + member.name)}, {macro_type(value)}, get_{member.name}, ());")
                if "set" in member.accessors:
                    lines.append(f"    {static}void set_{member.name}({value} value);")
                    if not decl.generic_parameters:
                        lines.append(f"    {registration}({registrar('set_' + member.name)}, void, set_{member.name}, ({value} value));")
            elif kind == "event":
                value = self.checker.cpp(member.type, scope)
                # A static event's accessors are static methods, as C# has them.
                static = "static " if member.has("static") else ""
                registration = "TAVREC_GENERATED_STATIC_METHOD_DECLARED" if member.has("static") else "TAVREC_GENERATED_METHOD_DECLARED"
                lines.append(f"    {static}void add_{member.name}({value} value);")
                lines.append(f"    {registration}({registrar('add_' + member.name)}, void, add_{member.name}, ({value} value));")
                lines.append(f"    {static}void remove_{member.name}({value} value);")
                lines.append(f"    {registration}({registrar('remove_' + member.name)}, void, remove_{member.name}, ({value} value));")
            del types
        lifted = set()
        for interface, method, declaring in self.bridged_methods(decl):
            result = self.checker.cpp(method.type, interface)
            params = self.param_list(method.parameters, interface)
            bridge = self.bridge_name(interface, method)
            if declaring is not decl and method.name not in lifted:
                lifted.add(method.name)
                # The inherited member, not the interface's dispatcher of the same name, in bodies too.
                lines.append(f"    using {declaring.cpp_name()}::{method.name};")
            lines.append(f"    {result} {bridge}({params}) {{ return {declaring.cpp_name()}::{method.name}({self.args(method.parameters)}); }}")
            lines.append(f"    TAVREC_IMPLEMENT_BY({registrar(interface.full_name() + '.' + method.name)}, "
                         f"{interface.cpp_name()}, {method.name}, {bridge});")
        if has_cctor:
            lines.append(f"    TAVREC_GENERATED_STATIC_CONSTRUCTOR({registrar('.cctor')});")
            if any(m.kind == "cctor" for m in decl.members):
                lines.append("    static void StaticCtorBody();")
        return lines, registrars

    def instance_methods(self, decl):
        """The methods and property accessors of a generic definition, registered by each instance's
        description: a class template's static members are made only when used, so the struct-side
        registrations of a plain class would never run."""
        own = decl.cpp_local()
        steps = []
        for member in decl.members:
            if member.kind == "method":
                result = self.checker.cpp(member.type, decl)
                entries = [(member.name, result, self.param_list(member.parameters, decl, False))]
            elif member.kind == "property":
                value = self.checker.cpp(member.type, decl)
                entries = ([(f"get_{member.name}", value, "")] if "get" in member.accessors else []) + (
                    [(f"set_{member.name}", "void", value)] if "set" in member.accessors else [])
            else:
                continue
            for name, result, params in entries:
                steps.append(f"c.Method({quote(name)}, &::tavrec::vm::Thunk<static_cast<{result} ({own}::*)({params})>("
                             f"&{own}::{name})>::Call);")
        return steps

    def inline_definitions(self, decl):
        """Generated bodies: constructors, the static constructor, accessors of properties and events."""
        if decl.kind not in ("class", "struct"):
            return []
        scope = decl
        name = decl.local_cpp_name()
        template = self.template_prefix(decl)
        owner = name + ("<" + ", ".join(decl.generic_parameters) + ">" if decl.generic_parameters else "")
        out = []
        initializers = [f"    {m.name} = {self.initializer(m, scope)};" for m in self.instance_fields(decl) if m.initializer is not None]
        constructors = [m for m in decl.members if m.kind == "ctor"]
        base = self.generated_base(decl)
        base_cpp = None
        if base is not None:
            base_cpp = self.checker.pointee(decl.bases[0], decl.outer) if decl.bases and self.checker.decl_of(
                decl.bases[0], decl.outer) is base else base.cpp_name()
        for ctor in constructors or ([None] if decl.kind == "class" and not decl.generic_parameters else []):
            params = self.param_list(ctor.parameters, scope) if ctor else ""
            body = [f"    ::tavrec::vm::RunClassConstructor<{owner}>();"] if self.has_static_constructor(decl) else []
            body += initializers
            if base_cpp is not None:
                base_arguments = ctor.base_arguments if ctor is not None and ctor.base_arguments is not None else []
                body.append(f"    {base_cpp}::Ctor({', '.join(base_arguments)});")
            if ctor is not None:
                body.append(f"    CtorBody({self.args(ctor.parameters)});")
            out.append(f"{template}inline void {owner}::Ctor({params})\n{{\n" + "\n".join(body) + ("\n" if body else "") + "}")
        if self.has_static_constructor(decl):
            body = [f"    Statics()->{m.name} = {self.initializer(m, decl)};" for m in self.static_fields(decl) if m.initializer is not None]
            if any(m.kind == "cctor" for m in decl.members):
                body.append("    StaticCtorBody();")
            out.append(f"{template}inline void {owner}::StaticCtor()\n{{\n" + "\n".join(body) + "\n}")
        for member in decl.members:
            value = self.checker.cpp(member.type, scope) if member.type else None
            if member.kind == "property" and "auto" in member.accessors.values():
                place = f"Statics()->{self.backing_name(member)}" if member.has("static") else self.backing_name(member)
                out.append(f"{template}inline {value} {owner}::get_{member.name}()\n{{\n    return {place};\n}}")
                if "set" in member.accessors:
                    out.append(f"{template}inline void {owner}::set_{member.name}({value} value)\n{{\n    {place} = value;\n}}")
            elif member.kind == "event":
                delegate = self.checker.pointee(member.type, scope)
                out.append(f"{template}inline void {owner}::add_{member.name}({value} value)\n{{\n"
                           f"    {member.name} = static_cast<{delegate}*>(::tavrec::vm::Delegates::Combine({member.name}, value));\n}}")
                out.append(f"{template}inline void {owner}::remove_{member.name}({value} value)\n{{\n"
                           f"    {member.name} = static_cast<{delegate}*>(::tavrec::vm::Delegates::Remove({member.name}, value));\n}}")
        return out

    # --------------------------------------------------------------------------- registration

    def registration_anchor(self):
        """The symbol the registration defines and every header of the assembly refers to."""
        return "kRegistrationOf_" + re.sub(r"\W", "_", self.assembly) + (
            "_" + re.sub(r"\W", "_", self.folder) if self.defined_elsewhere and self.folder else "")

    def registration(self, files):
        accessor_ns, _, accessor_name = self.accessor.rpartition("::")
        accessor_ns = accessor_ns.lstrip(":")
        lines = ["// Generated by tools/tavgen: the registration of assembly " + self.assembly + ".", ""]
        lines += [f'#include "{file.include}"' for file in files]
        # A generic definition's bodies are templates in the header beside its .tav file: each
        # instance registered here compiles them.
        lines += [f'#include "{file.include[:-len(".tav.h")]}.h"' for file in files
                  if any(self.has_generic_bodies(d) for d in file.types)]
        lines += ["", f"namespace tavrec::vm::generated\n{{\nconst char {self.registration_anchor()} = 0;\n}}"]
        lines += ["", f"namespace {accessor_ns}\n{{" if accessor_ns else ""]
        if not self.defined_elsewhere:
            arrays = "".join(f"        created->AddArrayClass({element}, {rank});\n" for (element, rank) in self.arrays)
            lines.append(f"::tavrec::vm::ManagedAssembly& {accessor_name}()\n{{\n"
                         f"    static ::tavrec::vm::ManagedAssembly* assembly = [] {{\n"
                         f"        auto* created = new ::tavrec::vm::ManagedAssembly({quote(self.assembly)});\n{arrays}"
                         f"        return created;\n    }}();\n    return *assembly;\n}}")
            lines.append(f"static ::tavrec::vm::AssemblyRegistration<&{accessor_name}> s_{self.symbol_stem}Registration;")
        elif self.arrays:
            lines.append("// Array classes of an assembly defined elsewhere are added at first use.")
            lines.append(f"static const bool s_{self.symbol_stem}ArrayClasses = [] {{")
            for (element, rank) in self.arrays:
                lines.append(f"    {accessor_name}().AddArrayClass({element}, {rank});")
            lines.append("    return true;\n}();")
        lines.append("}" if accessor_ns else "")
        lines.append("\nnamespace\n{")
        # Attribute arguments are C++ expressions written in the scope of the classes' namespaces.
        lines.append("using namespace ::tavrec::vm;")
        for native in sorted({d.native_namespace for f in files for d in f.types if not d.extern_native}):
            lines.append(f"using namespace ::{native};")
        counter = 0
        accessors = []
        for file in files:
            for decl in file.types:
                for each in self.walk(decl):
                    if each.extern_native:
                        continue
                    counter += 1
                    if each.kind in ("class", "struct", "interface") and not each.generic_parameters:
                        # A class template's registrars are never made: its instances describe
                        # their members (instance_methods).
                        lines += [f"const {each.cpp_name()}::TavrecMember{index} s_{self.symbol_stem}Class{counter}Member{index}"
                                  f"{{{index}, {quote(name)}}};" for index, name in self.member_registrars(each)]
                    lines.append(self.class_registration(each, counter))
                    if each.generic_parameters:
                        definition = each.cpp_name() + "Definition"
                        namespace, _, local = definition.rpartition("::")
                        accessors.append(f"::TavrecClass* {namespace}::{local[:-len('Definition')]}DefinitionClass()\n{{\n"
                                         f"    return ::tavrec::vm::ClassOf<{definition}>();\n}}")
        for index, (cpp, definition) in enumerate(sorted(self.instances.items(), key=lambda item: item[0])):
            describe = f"&{cpp}::DescribeInstance"
            arity = len(definition.generic_parameters)
            lines.append(f"::tavrec::vm::GeneratedGenericInstance<{cpp}> s_{self.symbol_stem}Instance{index}(\n"
                         f"    {self.accessor}(), {quote(definition.namespace)}, {quote(definition.name + '`' + str(arity))}, {describe});")
        lines.append("}")
        lines += accessors
        return "\n".join(lines) + "\n"

    def attribute_list(self, attributes, scope, symbol, out):
        """Defines a custom-attribute list and returns its address expression, or nullptr."""
        objects = [a for a in attributes if a.name not in FLAG_ATTRIBUTES and a.name not in NATIVE_ATTRIBUTES]
        if not objects:
            return "nullptr"
        body = [f"void {symbol}Generate(TavrecCustomAttributeInfo* info)\n{{",
                "    info->objects = ::tavrec::vm::CustomAttributes::AllocateObjects(info->count);"]
        for index, attribute in enumerate(objects):
            klass = self.attribute_class(attribute, scope).cpp_name()
            positional = [text for named, text in attribute.arguments if named is None]
            body.append(f"    {{\n        auto* attribute = static_cast<{klass}*>(::tavrec::vm::New<{klass}>({', '.join(positional)}));")
            for named, text in attribute.arguments:
                if named is not None:
                    body.append(f"        attribute->{named} = {text};")
            body.append(f"        info->objects[{index}] = attribute;\n    }}")
        body.append("}")
        body.append(f"TavrecCustomAttributeInfo {symbol}{{{len(objects)}, nullptr, &{symbol}Generate}};")
        out.extend(body)
        return f"&{symbol}"

    def class_registration(self, decl, counter):
        cpp = decl.cpp_name()
        if decl.generic_parameters:
            cpp = cpp + "Definition"
        symbol = f"s_{self.symbol_stem}Class{counter}"
        pre = []
        steps = []
        scope = decl
        if decl.kind == "enum":
            steps.append('c.ValueField("value__");')
            # The members are literal fields: Enum.ToString and reflection read the names from them.
            for value_name, _, _ in decl.enum_values:
                steps.append(f"c.EnumMember({quote(value_name)}, {cpp}::{value_name});")
        if "abstract" in decl.modifiers:
            steps.append("c.Abstract();")
        if "sealed" in decl.modifiers and decl.kind == "class":
            steps.append("c.Sealed();")
        if any(a.name == "Serializable" for a in decl.attributes):
            steps.append("c.Serializable();")
        if decl.generic_parameters:
            steps.append("c.GenericParameters({" + ", ".join(quote(p) for p in decl.generic_parameters) + "});")
            if decl.kind == "delegate":
                steps.append("c.Parent(::tavrec::vm::ClassOf<::TavrecMulticastDelegate>()).Sealed();")
        if decl.outer is not None:
            steps.append(f"c.NestedIn(::tavrec::vm::ClassOf<{decl.outer.cpp_name()}>());")
        attributes = self.attribute_list(decl.attributes, decl, f"{symbol}Attributes", pre)
        if attributes != "nullptr":
            steps.append(f"c.CustomAttributes({attributes});")
        if decl.kind in ("class", "struct") and not decl.generic_parameters:
            for member in decl.members:
                if member.kind == "field" and member.has("const"):
                    value = f"{cpp}::{member.name}" if member.type.name == "string" else f"&{cpp}::{member.name}"
                    steps.append(f'c.Constant<{self.checker.cpp(member.type, scope)}>({quote(member.name)}, '
                                 f'{self.access_flags(member, "Field")}, {value});')
                elif member.kind == "field":
                    attrs = self.attribute_list(member.attributes, scope, f"{symbol}_{member.name}", pre)
                    steps.append(f'c.FieldAttributes({quote(member.name)}, {self.field_flags(member)}, {attrs});')
                elif member.kind == "property" and "auto" in member.accessors.values():
                    steps.append(f'c.FieldAttributes({quote(self.backing_name(member))}, ::tavrec::vm::Generated::kFieldPrivate);')
                elif member.kind == "event":
                    steps.append(f'c.FieldAttributes({quote(member.name)}, ::tavrec::vm::Generated::kFieldPrivate);')
            for member in decl.members:
                if member.kind in ("method", "ctor"):
                    record = self.method_record(decl, member)
                    if record is None:
                        continue
                    attrs = self.attribute_list(member.attributes, scope, f"{symbol}_{member.kind}{member.line}", pre)
                    steps.append(f"::tavrec::vm::Generated::MethodAttributes(c, {record}, {self.method_flags(decl, member)}, {attrs});")
                elif member.kind == "property":
                    value = self.checker.cpp(member.type, scope)
                    get = (f"&::tavrec::vm::MethodRecord<static_cast<{value} ({cpp}::*)()>(&{cpp}::get_{member.name})>::record"
                           if "get" in member.accessors and not member.has("static") else
                           f"&::tavrec::vm::MethodRecord<&{cpp}::get_{member.name}>::record" if "get" in member.accessors else "nullptr")
                    set_ = (f"&::tavrec::vm::MethodRecord<&{cpp}::set_{member.name}>::record" if "set" in member.accessors else "nullptr")
                    flags = self.access_flags(member, "Method") + " | ::tavrec::vm::kMethodAttrSpecialName" + (
                        " | ::tavrec::vm::kMethodAttrStatic" if member.has("static") else "")
                    for accessor, record in (("get", get), ("set", set_)):
                        if record != "nullptr":
                            steps.append(f"::tavrec::vm::Generated::MethodAttributes(c, {record}, {flags}, nullptr);")
                    attrs = self.attribute_list(member.attributes, scope, f"{symbol}_{member.name}", pre)
                    steps.append(f"::tavrec::vm::Generated::Property(c, {quote(member.name)}, {get}, {set_}, {attrs});")
                elif member.kind == "event":
                    add = f"&::tavrec::vm::MethodRecord<&{cpp}::add_{member.name}>::record"
                    remove = f"&::tavrec::vm::MethodRecord<&{cpp}::remove_{member.name}>::record"
                    flags = self.access_flags(member, "Method") + " | ::tavrec::vm::kMethodAttrSpecialName" + (
                        " | ::tavrec::vm::kMethodAttrStatic" if member.has("static") else "")
                    steps.append(f"::tavrec::vm::Generated::MethodAttributes(c, {add}, {flags}, nullptr);")
                    steps.append(f"::tavrec::vm::Generated::MethodAttributes(c, {remove}, {flags}, nullptr);")
                    attrs = self.attribute_list(member.attributes, scope, f"{symbol}_{member.name}", pre)
                    value = self.checker.pointee(member.type, scope)
                    steps.append(f"::tavrec::vm::Generated::Event(c, {quote(member.name)}, ::tavrec::vm::TypeOf<{value}*>(), {add}, {remove}, {attrs});")
            for interface, method, _ in self.bridged_methods(decl):
                # As C# compiles an inherited member meeting an interface: a private final new slot.
                steps.append(f"::tavrec::vm::Generated::MethodAttributes(c, &::tavrec::vm::MethodRecord<&{cpp}::"
                             f"{self.bridge_name(interface, method)}>::record, ::tavrec::vm::Generated::kMethodPrivate | "
                             "::tavrec::vm::kMethodAttrVirtual | ::tavrec::vm::kMethodAttrFinal | "
                             "::tavrec::vm::Generated::kMethodNewSlot, nullptr);")
        for attribute in decl.attributes:
            if attribute.name == "Describe":
                steps.append(f"{cpp}::{attribute.arguments[0][1]}(c);")
        describe = ""
        if steps:
            describe = f", [](::tavrec::vm::ClassBuilder<{cpp}>& c) {{\n    " + "\n    ".join(steps) + "\n}"
        name = decl.name + (f"`{len(decl.generic_parameters)}" if decl.generic_parameters else "")
        namespace = decl.namespace if decl.outer is None else ""
        return "\n".join(pre + [f"::tavrec::vm::ManagedClass<{cpp}> {symbol}({self.accessor}(), {quote(namespace)}, {quote(name)}{describe});"])

    def method_record(self, decl, member):
        cpp = decl.cpp_name()
        scope = decl
        params = self.param_list(member.parameters, scope, False)
        if member.kind == "ctor":
            return f"&::tavrec::vm::MethodRecord<static_cast<void ({cpp}::*)({params})>(&{cpp}::Ctor)>::record"
        result = self.checker.cpp(member.type, scope)
        if self.is_slot_member(decl, member):
            return f"&::tavrec::vm::MethodRecord<&{cpp}::{member.name}Body>::record"
        if member.has("static"):
            return f"&::tavrec::vm::MethodRecord<static_cast<{result} (*)({params})>(&{cpp}::{member.name})>::record"
        return f"&::tavrec::vm::MethodRecord<static_cast<{result} ({cpp}::*)({params})>(&{cpp}::{member.name})>::record"


# ----------------------------------------------------------------------------------------- main

# Folders of generated .tav files (another generator's output), each standing for the source root.
GENERATED_ROOTS = []


def read(path, root, include_as=None):
    with open(path, encoding="utf-8") as handle:
        text = handle.read()
    for generated in GENERATED_ROOTS:
        if os.path.abspath(path).startswith(os.path.abspath(generated) + os.sep):
            root = generated
    display = os.path.relpath(path, root) if root else path
    file = parse_file(path, text, display)
    relative = os.path.relpath(path, root) if root else os.path.basename(path)
    file.include = include_as or (relative.replace(os.sep, "/") + ".h")
    file.source = path
    return file


def generate(root, out, assembly, accessor, defined_elsewhere, registration, sources, references):
    own = [read(path, root) for path in sources]
    referenced = [read(path, root) for path in references]
    assign_native_namespaces(own + referenced)
    program = Program(own, referenced)
    emitter = Emitter(program, assembly, accessor, defined_elsewhere)
    emitter.folder = os.path.dirname(own[0].include) if own else ""
    emitter.root = root
    emitter.check_all()
    outputs = {}
    for file in own:
        outputs[os.path.join(out, file.include)] = emitter.header(file, file.path)  # already relative to the root
    outputs[registration] = emitter.registration(own)
    for path, text in outputs.items():
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        previous = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as handle:
                previous = handle.read()
        if previous != text:
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(text)


CASES_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")


def self_test():
    """Each case file names the error it must give in its first line: // expect: LINE: MESSAGE."""
    import tempfile
    failures = 0
    runtime = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                           "libtavrec", "vm", "corlib", "Runtime.tav")
    names = sorted(n for n in os.listdir(CASES_DIR) if n.endswith(".tav"))
    for name in names:
        path = os.path.join(CASES_DIR, name)
        with open(path, encoding="utf-8") as handle:
            first = handle.readline()
        match = re.match(r"//\s*expect:\s*(ok|(\d+): (.*))\s*$", first)
        if not match:
            print(f"{name}: the first line does not say what to expect")
            failures += 1
            continue
        with tempfile.TemporaryDirectory() as out:
            try:
                generate(CASES_DIR, out, "Cases", "cases::CasesAssembly", False, os.path.join(out, "Cases.cpp"), [path], [runtime])
                got = "ok"
            except TavError as error:
                got = str(error)
        want = "ok" if match.group(1) == "ok" else f"{name}:{match.group(2)}: {match.group(3)}"
        if got != want:
            print(f"{name}: expected\n    {want}\n  got\n    {got}")
            failures += 1
    print(f"tavgen self-test: {len(names) - failures} passed, {failures} failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--root")
    parser.add_argument("--generated-root", action="append", default=[])
    parser.add_argument("--out")
    parser.add_argument("--assembly")
    parser.add_argument("--accessor")
    parser.add_argument("--defined-elsewhere", action="store_true")
    parser.add_argument("--registration")
    parser.add_argument("--sources", nargs="*", default=[])
    parser.add_argument("--references", nargs="*", default=[])
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test()
    GENERATED_ROOTS.extend(arguments.generated_root)
    try:
        generate(arguments.root, arguments.out, arguments.assembly, arguments.accessor, arguments.defined_elsewhere,
                 arguments.registration, arguments.sources, arguments.references)
    except TavError as error:
        print(error, file=sys.stderr)
        return 1
    except OSError as error:
        print(f"tavgen: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
