#!/usr/bin/env python3
"""Finds managed references kept where the collector does not look.

The collector scans stacks of registered threads, globals, managed objects and its own
uncollectable memory. A managed reference (a T* or tavrec::vm::Ref<T> of a class derived from
TavrecObjectHeader or an interface, or a value type holding one directly or in a value type it
embeds) kept anywhere else is freed while still in use. This lint reports such references in
  container       standard containers and smart pointers (use gc::ScannedVector/ScannedMap or gc::Root),
  native-struct   members of classes that are not managed (use gc::Root),
  lambda-capture  lambdas capturing by copy (capture a gc::Root),
  thread-local    thread_local storage (use gc::Root),
  exception       thrown or caught C++ exceptions (throw a class holding a gc::Root),
  native-new      memory from new, arrays included (use gc::ScannedVector or gc::Root),
  any             std::any (store a gc::Root),
  coroutine-frame locals and parameters of coroutines (keep a gc::Root).
and raw managed pointers in bodies:
  raw-in-body     a T* local or parameter of a method of a generated class (one declared in a
                  .tav.h file) defined outside the generated files (hold a Ref<T>, whose null tests
                  and calls follow C#'s rules). Allowed by rule: a parameter of a body the generator
                  declared (it writes Ref<T> but where a runtime slot fixes T*, as Equals(object)
                  does), the parameters of Ref.h's hooks ManagedEquals and ManagedIsNull, and a
                  local a call fills through its address (the embedding API's TavrecException**).
Containers include owners of arrays (std::unique_ptr<T*[]>); a pair, tuple, array, optional or
variant holding a reference is one (a tuple's or a variant's elements wherever they sit in the pack,
a variant's among its first VARIANT_DEPTH). A class template is checked as written
and in each instantiation: a container of its parameter is reported in the template and where it
is instantiated with a managed type. Placement new is not reported (the memory may be scanned).
A std::any is reported where it is constructed, assigned or emplaced from a managed type, or made
by std::make_any of one; a std::any copied from another carries no new finding. A coroutine (a
function whose own body has co_await, co_yield or co_return, not only a lambda inside it) keeps its
locals and parameters in a heap frame, so any of managed type is reported, whether or not it lives
across a suspension; temporaries held across a co_await are not seen.
Value types (structs declared with TAVREC_STRUCT_FIELDS) and what they embed, and the statics
blocks (the StaticFields struct TAVREC_STATICS nests in a managed class) live in scanned memory and
are not reported. NativePtr<T> is a native address, not a reference. A line that keeps a managed
reference safely some other way says why after the marker "managed-pointer-lint: allowed" (as a
benchmark's raw-pointer peer does).

Sources are parsed with the definitions and include paths of build/*/compile_commands.json (CMake
writes them at configure time; a unity batch lends its flags to the sources it includes) when a
build lists them, headers there included; include folders inside the tree, system ones too, are
checked like the tree, so headers generated into a build folder are linted through the sources
that include them. The tree's sources that a build compiles in unity batches are parsed in those
batches, a target's batches whose sources define no name alike together, and the others (test,
fuzz and benchmark files) in batches of the lint's own, of up to FILES_PER_BATCH files of one
folder with the same flags that the builds' grouping of test files lets share a unit (a merged
unit of a target's batches that does not parse falls back to those batches, a unity batch to its
sources, one of the lint's own to its halves); a benchmark's batch takes files of its area's
folders. The files given on the command line, and those no build lists, are parsed one by one. A source that does not parse fails
the run, a missing header included; a file no build compiled (a benchmark: CI configures their
build and writes its generated sources without compiling it) is parsed with the flags of a build
that lists it, if any, and every include folder of the builds and, if a file of the tree's, named
as not linted when it still does not parse.

  managed_pointers.py                      lints every source of the tree that can see a managed class
  managed_pointers.py [-I FOLDER]... FILE...  lints the given files (headers too), with more include folders
  managed_pointers.py --self-test  checks the lint against its files of mistakes and safe forms
"""

import concurrent.futures
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "batches"))
import file_scope  # noqa: E402 (the builds' grouping of test files)
LINT_DIR = os.path.join(ROOT, "tools", "lint")
CLANG_QUERY = "clang-query-14"
CLANG = "clang++-14"  # precompiles headers for CLANG_QUERY: the same version
COMPILE_ARGS = ["-std=c++20", "-I" + ROOT, "-w"]

MESSAGES = {
    "container": "managed pointer in a standard container: use gc::ScannedVector, gc::ScannedMap or gc::Root",
    "native-struct": "managed pointer member of a class that is not managed: use gc::Root",
    "lambda-capture": "managed pointer captured by copy: capture a gc::Root",
    "thread-local": "managed pointer in thread_local storage: use gc::Root",
    "exception": "managed pointer in a C++ exception: throw a class holding a gc::Root",
    "native-new": "managed pointer in memory from new: use gc::ScannedVector or gc::Root",
    "any": "managed pointer stored in a std::any: store a gc::Root",
    "coroutine-frame": "managed pointer in a coroutine, whose frame is unscanned heap memory: keep a gc::Root",
    "raw-in-body": "raw managed pointer in a body, whose null tests and calls skip C#'s rules: hold a Ref<T>",
}

# Declarations are matched as spelled (template instantiations are skipped, so a template is
# checked only where its types are not dependent); lambda captures, containers inside template
# instantiations and the conversions that fill a std::any are implicit, so they are matched as the
# compiler made them. Each match is one walk of the AST: in each traversal the declaration rules
# share one, the statement rules another.
# hasAnyTemplateArgument does not look into a parameter pack, so std::tuple and std::variant are
# judged by the library's storage of their elements: a tuple derives from one _Head_base<index,
# element> per element; a variant's _M_u is a union of its first element and a union of the rest,
# followed here for up to VARIANT_DEPTH elements.
VARIANT_DEPTH = 12
PACKED_HOLDERS = "".join(
    [r"""let tupleHolds classTemplateSpecializationDecl(hasName("::std::tuple"), isSameOrDerivedFrom(classTemplateSpecializationDecl(hasName("::std::_Head_base"), hasTemplateArgument(1, refersToType(holds)))))
let variantFirst has(fieldDecl(hasName("_M_first"), hasType(hasCanonicalType(recordType(hasDeclaration(classTemplateSpecializationDecl(hasTemplateArgument(0, refersToType(holds)))))))))
let variantUnion1 cxxRecordDecl(variantFirst)
"""]
    + [f"""let variantUnion{depth} cxxRecordDecl(anyOf(variantFirst, has(fieldDecl(hasName("_M_rest"), hasType(hasCanonicalType(recordType(hasDeclaration(variantUnion{depth - 1}))))))))\n"""
       for depth in range(2, VARIANT_DEPTH + 1)]
    + [f"""let variantHolds classTemplateSpecializationDecl(hasName("::std::variant"), isSameOrDerivedFrom(cxxRecordDecl(has(fieldDecl(hasName("_M_u"), hasType(hasCanonicalType(recordType(hasDeclaration(variantUnion{VARIANT_DEPTH})))))))))\n"""])

QUERY = r"""
set bind-root false
set output diag
set traversal IgnoreUnlessSpelledInSource
let local unless(isExpansionInSystemHeader())
let managed cxxRecordDecl(isSameOrDerivedFrom(hasAnyName("::TavrecObjectHeader", "::tavrec::vm::Interface")))
let managedType qualType(hasCanonicalType(recordType(hasDeclaration(managed))))
let reference qualType(anyOf(hasCanonicalType(pointerType(pointee(managedType))), hasCanonicalType(recordType(hasDeclaration(classTemplateSpecializationDecl(hasName("::tavrec::vm::Ref"), hasTemplateArgument(0, refersToType(managedType))))))))
let valueType cxxRecordDecl(unless(managed), has(typedefNameDecl(hasName("TavrecParent"), hasType(voidType()))))
let referenceField fieldDecl(hasType(qualType(anyOf(reference, hasCanonicalType(constantArrayType(hasElementType(reference)))))))
let referenceValue cxxRecordDecl(valueType, anyOf(has(referenceField), has(fieldDecl(hasType(hasCanonicalType(recordType(hasDeclaration(cxxRecordDecl(valueType, has(referenceField))))))))))
let holds qualType(anyOf(reference, managedType, hasCanonicalType(recordType(hasDeclaration(referenceValue)))))
""" + PACKED_HOLDERS + r"""let inlineHolder classTemplateSpecializationDecl(anyOf(classTemplateSpecializationDecl(hasAnyName("::std::pair", "::std::array", "::std::optional"), hasAnyTemplateArgument(refersToType(holds))), tupleHolds, variantHolds))
let element qualType(anyOf(holds, hasCanonicalType(recordType(hasDeclaration(inlineHolder)))))
let slot qualType(anyOf(element, hasCanonicalType(arrayType(hasElementType(element)))))
let scannedAllocator qualType(hasCanonicalType(recordType(hasDeclaration(classTemplateSpecializationDecl(hasName("::tavrec::gc::ScannedAllocator"))))))
let heapOwner hasAnyName("::std::vector", "::std::deque", "::std::list", "::std::forward_list", "::std::map", "::std::multimap", "::std::set", "::std::multiset", "::std::unordered_map", "::std::unordered_multimap", "::std::unordered_set", "::std::unordered_multiset", "::std::queue", "::std::stack", "::std::priority_queue", "::std::shared_ptr", "::std::unique_ptr", "::std::weak_ptr")
let innerContainer qualType(hasCanonicalType(recordType(hasDeclaration(classTemplateSpecializationDecl(heapOwner, hasAnyTemplateArgument(refersToType(element)), unless(hasAnyTemplateArgument(refersToType(scannedAllocator))))))))
let container qualType(hasCanonicalType(recordType(hasDeclaration(classTemplateSpecializationDecl(heapOwner, hasAnyTemplateArgument(refersToType(anyOf(slot, innerContainer))), unless(hasAnyTemplateArgument(refersToType(scannedAllocator))))))))
let containerUse qualType(anyOf(container, references(container), pointsTo(container)))
let staticsBlock cxxRecordDecl(hasName("StaticFields"), has(typedefNameDecl(hasName("Owner"))), hasDeclContext(managed))
let suspension stmt(anyOf(coreturnStmt(), coawaitExpr(), dependentCoawaitExpr(), coyieldExpr()))
let coroutineFrame varDecl(hasType(slot), hasDeclContext(functionDecl(hasBody(hasDescendant(suspension))).bind("frame-owner")))
let generated isExpansionInFileMatching("[.]tav[.](h|cpp)$")
let body functionDecl(isDefinition(), unless(generated), cxxMethodDecl(ofClass(cxxRecordDecl(managed, generated))))
let raw qualType(hasCanonicalType(pointerType(pointee(managedType))))
let authorSigned functionDecl(hasParent(cxxRecordDecl()), unless(hasAnyName("ManagedEquals", "ManagedIsNull")))
match decl(local, eachOf(declaratorDecl(hasType(containerUse)).bind("container"), functionDecl(returns(containerUse)).bind("container"), cxxRecordDecl(unless(managed), unless(staticsBlock), forEach(fieldDecl(hasType(slot)).bind("native-struct"))).bind("owner"), varDecl(hasThreadStorageDuration(), hasType(slot)).bind("thread-local"), valueType.bind("value-type"), cxxRecordDecl(unless(managed), forEach(fieldDecl(hasType(hasCanonicalType(recordType(hasDeclaration(cxxRecordDecl(local).bind("embedded")))))))).bind("embedder"), coroutineFrame.bind("coroutine-frame"), varDecl(hasLocalStorage(), hasType(raw), hasDeclContext(body), unless(parmVarDecl(unless(hasDeclContext(authorSigned))))).bind("raw-in-body")))
match stmt(local, eachOf(cxxThrowExpr(has(expr(hasType(slot)))).bind("exception"), cxxCatchStmt(has(varDecl(hasType(qualType(anyOf(slot, references(element))))))).bind("exception"), cxxNewExpr(unless(hasAnyPlacementArg(anything())), hasType(pointsTo(slot))).bind("native-new"), stmt(suspension, forFunction(functionDecl().bind("coroutine"))).bind("suspension"), unaryOperator(hasOperatorName("&"), hasUnaryOperand(declRefExpr(to(varDecl(hasType(raw)).bind("filled")))), hasParent(callExpr())).bind("fill")))
set traversal AsIs
let holdsContainer classTemplateSpecializationDecl(has(fieldDecl(hasType(container))))
let holderUse qualType(anyOf(hasCanonicalType(recordType(hasDeclaration(holdsContainer))), references(holdsContainer), pointsTo(holdsContainer)))
let anyStore functionDecl(anyOf(cxxMethodDecl(ofClass(hasName("::std::any"))), hasName("::std::make_any")), hasAnyTemplateArgument(refersToType(qualType(anyOf(slot, references(slot))))))
match decl(local, eachOf(cxxRecordDecl(isLambda(), unless(hasDeclContext(functionDecl(isTemplateInstantiation()))), has(fieldDecl(hasType(slot)))).bind("lambda-capture"), fieldDecl(hasType(container), hasParent(classTemplateSpecializationDecl())).bind("container"), declaratorDecl(hasType(holderUse), unless(hasDeclContext(functionDecl(isImplicit())))).bind("container")))
match stmt(local, eachOf(cxxConstructExpr(hasDeclaration(anyStore)).bind("any"), callExpr(callee(anyStore)).bind("any")))
"""

ALLOWED = "managed-pointer-lint: allowed"
BINDING = re.compile(r'^(.+?):(\d+):(\d+): note: "([\w-]+)" binds here$')


def build_flags():
    """Per source, the definitions and include paths its build compiles it with (the first
    build/*/compile_commands.json that lists it), per source that build compiles in a unity batch
    the batch (which has the same flags), every include folder of the builds, for files no build
    compiled, and per such file the flags of a build that lists it but compiled nothing of it (the
    benchmark build CI configures and generates for the lint, not compiling it)."""
    flags, batches, folders, uncompiled = {}, {}, [], {}
    for database in sorted(glob.glob(os.path.join(ROOT, "build", "*", "compile_commands.json"))):
        try:
            with open(database, encoding="utf-8") as text:
                entries = json.load(text)
        except (OSError, ValueError) as error:
            print(f"managed-pointer lint: ignoring {os.path.relpath(database, ROOT)}: {error}", file=sys.stderr)
            continue
        for entry in entries:
            # A build that never compiled a source (a library no test of that flavour links) may
            # name generated headers it never made: another build's flags serve it, its own only
            # when no build compiled it.
            words = entry.get("arguments") or shlex.split(entry["command"])
            output = entry.get("output") or next((words[i + 1] for i, w in enumerate(words[:-1]) if w == "-o"), None)
            compiled = not output or os.path.exists(os.path.join(entry["directory"], output))
            path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            kept = []
            for index, word in enumerate(words):
                if word == "-include" and index + 1 < len(words):
                    # A test target's precompiled header, which the build includes first (clang's
                    # command passes it through the driver: -Xclang -include -Xclang <file>).
                    header = words[index + 1]
                    if header == "-Xclang" and index + 2 < len(words):
                        header = words[index + 2]
                    kept += [word, os.path.normpath(os.path.join(entry["directory"], header))]
                elif word in ("-D", "-U", "-I", "-isystem") and index + 1 < len(words):
                    kept += [word, words[index + 1]]
                elif word.startswith(("-D", "-U", "-I")) and len(word) > 2:
                    kept.append(word)
            kept = checked_includes(kept, entry["directory"])
            if not compiled:
                for source in batched_sources(path) or [path]:
                    uncompiled.setdefault(source, kept)
                continue
            folders += [word for word in include_words(kept) if word not in folders]
            sources = batched_sources(path)
            if sources:
                flags.setdefault(path, kept)
            for source in sources or [path]:
                if source not in flags:
                    flags[source] = kept
                    if sources:
                        batches[source] = path
    uncompiled = {path: words for path, words in uncompiled.items() if path not in flags}
    return flags, batches, [word for pair in folders for word in pair], uncompiled


def checked_includes(words, directory):
    """Include folders as absolute -I paths; a system folder inside the tree (generated headers,
    say) is checked like the rest of the tree, so it becomes -I too."""
    checked = []
    index = 0
    while index < len(words):
        word = words[index]
        if word in ("-I", "-isystem") and index + 1 < len(words):
            folder, index = words[index + 1], index + 2
        elif word.startswith("-I"):
            folder, index = word[2:], index + 1
        else:
            checked.append(word)
            index += 1
            continue
        folder = os.path.normpath(os.path.join(directory, folder))
        inside = os.path.commonpath([folder, ROOT]) == ROOT
        checked += ["-I" + folder] if inside or word.startswith("-I") else ["-isystem", folder]
    return checked


def include_words(flags):
    """The include options of checked flags: ("-I<folder>",) or ("-isystem", folder) each."""
    words = []
    index = 0
    while index < len(flags):
        if flags[index] == "-isystem":
            words.append((flags[index], flags[index + 1]))
            index += 1
        elif flags[index].startswith("-I"):
            words.append((flags[index],))
        index += 1
    return words


def include_folders(flags):
    return [word[2:] for word in flags if word.startswith("-I")]


UNITY_BATCH = re.compile(r"/Unity/unity_(?:\w+_)?[0-9]+_(c\.c|cxx\.cxx)$")


def batched_sources(path):
    """The sources a unity batch of a build compiles (with the batch's flags), or none."""
    if not UNITY_BATCH.search(path):
        return []
    try:
        with open(path, encoding="utf-8") as text:
            return [os.path.normpath(name) for name in INCLUDE.findall(text.read())]
    except OSError:
        return []


HEADER = re.compile(r"\.(h|hh|hpp|hxx|inl)$")
PARSE_ERROR = re.compile(r": (fatal )?error: ")


def run_query(path, query_file, flags):
    """The matches of one file: a list of {binding: location}, and the errors if it did not parse."""
    # Given after "--", -x would make clang-query drop every flag there (it parses without them).
    language = ["--extra-arg-before=-xc++-header"] if HEADER.search(path) else []
    process = subprocess.run([CLANG_QUERY, "-f", query_file] + language + [path, "--"] + COMPILE_ARGS + flags,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # clang-query exits 0 on a file that did not parse; a fatal error (a missing header) ends the parse.
    errors = [line for line in process.stderr.splitlines() + process.stdout.splitlines() if PARSE_ERROR.search(line)]
    if process.returncode != 0 and not errors:
        errors = [f"{path}: {CLANG_QUERY} failed: {process.stderr.strip()}"]
    matches = []
    for line in process.stdout.splitlines():
        if line.startswith("Match #"):
            matches.append({})
            continue
        found = BINDING.match(line)
        if found and matches:
            file, row, column, name = found.groups()
            matches[-1][name] = (os.path.normpath(file), int(row), int(column))
    return matches, errors


# The test and benchmark frameworks, which most such files include and take long to parse.
FRAMEWORK = re.compile(r"^\s*#\s*include\s+(<gtest/gtest\.h>|<benchmark/benchmark\.h>)", re.MULTILINE)
FORCED_INCLUDE = re.compile(r"^\s*#\s*include\s+(<[^>]+>|\"[^\"]+\")", re.MULTILINE)


def precompiled_headers(paths, flags, folder, pool):
    """Per file, its flags with what it includes first precompiled (parsing that was most of a test
    file's time): the headers its build precompiles for it (a test target's fixtures and GoogleTest,
    given as -include of the build's header), else the test or benchmark framework the file includes. The
    headers precompiled are linted in every file as when included. A file whose header did not
    build keeps its flags (the build's header then included as text)."""
    users = {}
    for path in paths:
        own = list(flags.get(path, []))
        if "-include" in own:
            at = own.index("-include")
            try:
                with open(own[at + 1], encoding="utf-8", errors="replace") as text:
                    headers = tuple(FORCED_INCLUDE.findall(text.read()))
            except OSError:
                continue
            users[path] = (headers, tuple(own[:at] + own[at + 2:]))
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            framework = FRAMEWORK.search(text.read())
        if framework:
            users[path] = ((framework.group(1),), tuple(own))
    variants = {variant: os.path.join(folder, f"precompiled{index}") for index, variant in enumerate(sorted(set(users.values())))}

    def build(variant):
        headers, rest = variant
        with open(variants[variant] + ".h", "w", encoding="utf-8") as text:
            text.writelines(f"#include {header}\n" for header in headers)
        command = [CLANG, "-x", "c++-header", variants[variant] + ".h", "-o", variants[variant] + ".pch"] + COMPILE_ARGS + list(rest)
        return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    built = {variant for variant, made in zip(variants, pool.map(build, variants)) if made}
    return {path: list(variant[1]) + ["-include-pch", variants[variant] + ".pch"]
            for path, variant in users.items() if variant in built}


# Parsing a batch costs about the same for 4 files as for 16: most of it is the precompiled
# headers every unit loads and walks.
FILES_PER_BATCH = 16

def file_batches(paths, batches, flags, folder, alone=()):
    """Per source that no unity batch holds (a test, fuzz or benchmark file), a batch file in
    folder that includes it with up to FILES_PER_BATCH - 1 others of its folder (a benchmark's,
    of its area: the area's subfolders have its flags or their own), of the same flags,
    alike in the framework they include and grouped as the builds group test files
    (tools/batches/file_scope.py: test files keep their helpers at file scope and often reuse a
    helper's name): parsed once for them all, as a unity batch is (a small part of the time of
    parsing them one by one). A batch that still does not parse is parsed in halves (lint). The
    files alone (whose flags no build gave) may not parse at all, so they join no batch."""
    groups = {}
    for path in sorted(paths):
        if path in batches or path in alone or path not in flags or HEADER.search(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            framework = FRAMEWORK.search(text.read())
        groups.setdefault((batch_folder(path), tuple(flags[path]), framework and framework.group(1)), []).append(path)
    made = {}
    for files in groups.values():
        for chunk in file_scope.groups(files, FILES_PER_BATCH):
            if len(chunk) >= 2:
                batch = write_batch(folder, len(made), chunk)
                made.update((path, batch) for path in chunk)
    return made


BENCH_AREA = re.compile(r"^bench/[^/]+/")


def batch_folder(path):
    """The folder whose files may share a batch of the lint's own: a benchmark area's (its
    subfolders are small, mostly of a file or two), or the file's own."""
    area = BENCH_AREA.match(os.path.relpath(path, ROOT))
    return os.path.join(ROOT, area.group(0)) if area else os.path.dirname(path)


def write_batch(folder, number, paths):
    batch = os.path.join(folder, f"files_{number}.cpp")
    with open(batch, "w", encoding="utf-8") as text:
        text.writelines(f'#include "{path}"\n' for path in paths)
    return batch


# A unity batch's parse is mostly the headers its sources include, the same across a target's
# batches: the lint parses a target's batches together, up to UNITY_BATCHES_PER_UNIT of them.
UNITY_BATCHES_PER_UNIT = 16


def merged_unity_batches(batches, flags, folder):
    """Per build unity batch, a unit of the lint's own that includes it with other batches of its
    target (of the same flags), first fit, whose sources define no file-scope name that its sources
    do (those would clash in one unit, as two files' helpers of one name would). A merged unit
    that does not parse falls back to the build's batches (lint), which the build compiled."""
    targets = {}
    for source, batch in sorted(batches.items()):
        targets.setdefault((os.path.dirname(batch), tuple(flags.get(batch, []))), {}).setdefault(batch, []).append(source)
    merged = {}
    for target in targets.values():
        units = []  # (batches, the names their sources define)
        for batch in sorted(target, key=lambda batch: [int(part) if part.isdigit() else part
                                                       for part in re.split(r"(\d+)", batch)]):
            own = set().union(*(file_scope.defined_names(file_scope.read(source)) for source in target[batch]))
            unit = next((unit for unit in units if len(unit[0]) < UNITY_BATCHES_PER_UNIT and not own & unit[1]), None)
            if unit is None:
                unit = ([], set())
                units.append(unit)
            unit[0].append(batch)
            unit[1].update(own)
        for unit_batches, _ in units:
            if len(unit_batches) >= 2:
                name = os.path.join(folder, f"unity_merged_{len(merged)}.cpp")
                with open(name, "w", encoding="utf-8") as text:
                    text.writelines(f'#include "{batch}"\n' for batch in unit_batches)
                merged.update((batch, name) for batch in unit_batches)
    return merged


def lint(paths, flags, jobs, batches=None, unlisted=(), batch_files=False, alone=()):
    """Reports (file, line, rule) over all files, value types judged across all of them, the
    errors of files that did not parse, and the unlisted files (that no build compiled) that did
    not parse. A file of a unity batch (batches: file to batch) is parsed with the rest of its batch,
    once for them all (the project's headers are most of each file's parse), and reported at its
    own file and line; a batch that does not parse falls back to its files, one by one.
    batch_files: the files that no unity batch holds are parsed in batches of the lint's own
    (file_batches), but those alone (whose flags no build gave)."""
    batches = dict(batches or {})
    flags = dict(flags)
    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        own = file_batches(paths, batches, flags, folder, alone) if batch_files else {}
        for path, batch in own.items():
            flags.setdefault(batch, flags[path])
        merged = merged_unity_batches(batches, flags, folder) if batch_files else {}
        for batch, unit in merged.items():
            flags.setdefault(unit, flags.get(batch, []))
        build_batches = {}
        listed = set(paths)
        for path, batch in batches.items():
            if batch in merged and path in listed:
                build_batches.setdefault(batch, []).append(path)
                batches[path] = merged[batch]
        batches.update(own)
        members = {}
        for path in sorted(paths):
            members.setdefault(batches.get(path, path), []).append(path)
        # The units of most files first, which take longest: the last to finish are then short ones.
        units = sorted(members, key=lambda unit: (-len(members[unit]), unit))
        query = os.path.join(folder, "managed_pointers.query")
        with open(query, "w", encoding="utf-8") as text:
            text.write(QUERY)
        precompiled = precompiled_headers(paths, flags, folder, pool)
        # The files of a batch, a build's unity batch or one of the lint's, load the same
        # precompiled headers, or none: a build's batch has its files' flags, its header included.
        for path, batch in list(batches.items()) + [(files[0], batch) for batch, files in build_batches.items()]:
            if path in precompiled:
                precompiled.setdefault(batch, precompiled[path])

        def parse(path):
            return run_query(path, query, precompiled.get(path, flags.get(path, [])))

        results = dict(zip(units, pool.map(parse, units)))
        # A unity batch that does not parse falls back to its files; one of the lint's own to its
        # halves, and theirs in turn, down to single files.
        own_batches = set(own.values())
        while True:
            broken = [unit for unit, (_, unit_errors) in results.items() if unit_errors and unit not in paths]
            if not broken:
                break
            retried = []
            for unit in broken:
                del results[unit]
                files = members.pop(unit)
                if unit in merged.values():
                    for batch in sorted(batch for batch in build_batches if merged[batch] == unit):
                        members[batch] = build_batches[batch]
                        retried.append(batch)
                    continue
                if unit not in own_batches or len(files) <= 2:
                    retried += files
                    continue
                for half in (files[:len(files) // 2], files[len(files) // 2:]):
                    batch = write_batch(folder, f"{len(own_batches)}_half", half) if len(half) > 1 else half[0]
                    if len(half) > 1:
                        own_batches.add(batch)
                        members[batch] = half
                        flags.setdefault(batch, flags[half[0]])
                        if half[0] in precompiled:
                            precompiled.setdefault(batch, precompiled[half[0]])
                    retried.append(batch)
            results.update(zip(retried, pool.map(parse, retried)))
    unparsed = sorted(unit for unit, (_, unit_errors) in results.items() if unit_errors and unit in unlisted)
    errors = [error for unit, (_, unit_errors) in results.items() if unit not in unparsed for error in unit_errors]
    matches = [match for file_matches, _ in results.values() for match in file_matches]

    # Value types, and whatever they embed in turn (in any file).
    value_types = {m["value-type"] for m in matches if "value-type" in m}
    embedded_in = {}
    for m in matches:
        if "embedded" in m:
            embedded_in.setdefault(m["embedder"], set()).add(m["embedded"])
    pending = list(value_types)
    while pending:
        for record in embedded_in.get(pending.pop(), ()):
            if record not in value_types:
                value_types.add(record)
                pending.append(record)

    # A local of a function whose own body suspends (not one of a lambda inside it).
    coroutines = {m["coroutine"] for m in matches if "coroutine" in m}

    # A body's local that a call fills through its address (the embedding API's out parameter
    # TavrecException** exception) has the type the call fixes.
    filled = {m["filled"] for m in matches if "filled" in m}

    reports = set()
    for m in matches:
        for rule in MESSAGES:
            if rule == "coroutine-frame" and rule in m and m["frame-owner"] not in coroutines:
                continue
            if rule == "raw-in-body" and rule in m and m[rule] in filled:
                continue
            if rule in m and not (rule == "native-struct" and m.get("owner") in value_types):
                file, row, _ = m[rule]
                reports.add((file, row, rule))
    return sorted(report for report in reports if not is_allowed(report)), errors, unparsed


def is_allowed(report):
    file, row, _ = report
    with open(file, encoding="utf-8", errors="replace") as text:
        lines = text.read().splitlines()
    return row <= len(lines) and ALLOWED in lines[row - 1]


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sees_managed_class(path, folders, seen):
    """Whether the file or a project header it includes, directly or not, names TavrecObjectHeader:
    every managed class and interface derives from a declaration that does (system headers never do).
    Quoted includes are looked up as the compiler does: beside the includer, then in the folders."""
    if path in seen:
        return False
    seen.add(path)
    with open(path, encoding="utf-8", errors="replace") as text:
        source = text.read()
    if "TavrecObjectHeader" in source:
        return True
    for name in INCLUDE.findall(source):
        for folder in [os.path.dirname(path)] + folders:
            header = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(header):
                if sees_managed_class(header, folders, seen):
                    return True
                break
    return False


def names_missing_generated_header(path, folders):
    """Whether the file includes a generated class header (.tav.h) that neither its folder nor any
    of the folders holds: the one of a build not configured here, so the file cannot parse."""
    with open(path, encoding="utf-8", errors="replace") as text:
        names = [name for name in INCLUDE.findall(text.read()) if name.endswith(".tav.h")]
    return any(not any(os.path.isfile(os.path.join(folder, name)) for folder in [os.path.dirname(path)] + folders)
               for name in names)


def tree_sources(flags):
    # Tracked files and new ones not yet added; the others cannot hold a managed reference.
    # Generated headers are checked through the sources that include them.
    listed = subprocess.run(["git", "-C", ROOT, "ls-files", "--cached", "--others", "--exclude-standard", "*.cpp"],
                            stdout=subprocess.PIPE, text=True, check=True)
    sources = []
    for relative in listed.stdout.split():
        path = os.path.join(ROOT, relative)
        folders = include_folders(flags.get(path, [])) + [ROOT]
        if not relative.startswith("tools/lint/") and os.path.isfile(path) and sees_managed_class(path, folders, set()):
            sources.append(path)
    return sources


def print_reports(reports):
    for file, row, rule in reports:
        print(f"{os.path.relpath(file, ROOT)}:{row}: {rule}: {MESSAGES[rule]}")


def self_test(jobs):
    """Every marked line of the mistakes file is reported with its rule, nothing else is, and the
    file of safe forms gives no report: each file on its own, both in one unity batch, and in a
    batch that does not parse (the mistakes twice over), which falls back to its files, both in a
    batch of the lint's own, in one of those that does not parse (parsed in halves), and included
    by a header; and a file whose header is missing fails."""
    mistakes = os.path.join(LINT_DIR, "ManagedPointerMistakes.cpp")
    clean = os.path.join(LINT_DIR, "ManagedPointerClean.cpp")
    expected = set()
    for marked in (mistakes, os.path.join(LINT_DIR, "ManagedPointerBodyMembers.inl")):
        with open(marked, encoding="utf-8") as text:
            for row, line in enumerate(text, 1):
                marker = re.search(r"// lint: ([\w-]+)", line)
                if marker:
                    expected.add((marked, row, marker.group(1)))
    flags, _, _, _ = build_flags()
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        forms = {"alone": ([mistakes, clean], {}), "in a batch of the lint's own": ([mistakes, clean], None)}
        for form, sources in (("in a batch", [mistakes, clean]), ("in a broken batch", [mistakes, clean, mistakes])):
            batch = os.path.join(folder, f"unity_{len(forms)}_cxx.cxx")
            with open(batch, "w", encoding="utf-8") as text:
                text.writelines(f'#include "{source}"\n' for source in sources)
            forms[form] = ([mistakes, clean], {mistakes: batch, clean: batch})
        # A header given on the command line is parsed as one, with the flags.
        header = os.path.join(folder, "ManagedPointerMistakes.h")
        with open(header, "w", encoding="utf-8") as text:
            text.write(f'#include "{mistakes}"\n')
        forms["through a header"] = ([header, clean], {})
        # A file that includes the mistakes defines their names unseen: its batch with them does not
        # parse, and its halves do.
        twin = tempfile.NamedTemporaryFile("w", suffix=".cpp", dir=LINT_DIR, encoding="utf-8")
        # (through a macro, which the grouping does not follow, and with their using-directive, so
        # that it joins their batch).
        twin.write(f'#define LINT_TWIN "{mistakes}"\n#include LINT_TWIN\nusing namespace tavrec::vm;\n')
        twin.flush()
        forms["in a batch of the lint's own that does not parse"] = ([mistakes, clean, twin.name], None)
        # A target's unity batches, parsed together; with the twin, they do not parse together and
        # fall back to the build's batches.
        target = os.path.join(folder, "Target", "Unity")
        os.makedirs(target)
        merged_forms = {}
        for form, sources in (("in a target's batches", [[mistakes], [clean]]),
                              ("in a target's batches that do not parse together", [[mistakes, clean], [twin.name]])):
            target_batches = {}
            for number, files in enumerate(sources):
                batch = os.path.join(target, f"unity_{len(merged_forms)}{number}_cxx.cxx")
                with open(batch, "w", encoding="utf-8") as text:
                    text.writelines(f'#include "{source}"\n' for source in files)
                target_batches.update((source, batch) for source in files)
            merged_forms[form] = target_batches
            forms[form] = (sorted(target_batches), target_batches)
        for form, (paths, batches) in forms.items():
            if form in merged_forms:
                listed = {**flags, **{batch: flags.get(mistakes, []) for batch in batches.values()}}
                if len(set(merged_unity_batches(batches, listed, folder).values())) != 1:
                    print(f"self-test ({form}): the target's batches were not put in one unit")
                    failed = True
                reports, errors, _ = lint(paths, listed, jobs, batches, batch_files=True)
            elif batches is None:
                # Files a build lists and compiles one by one, as test files are: one batch.
                listed = {**flags, **{path: flags.get(path, []) for path in paths}}
                if len(set(file_batches(paths, {}, listed, folder).values())) != 1:
                    print(f"self-test ({form}): the files were not put in one batch")
                    failed = True
                reports, errors, _ = lint(paths, listed, jobs, {}, batch_files=True)
            else:
                reports, errors, _ = lint(paths, flags, jobs, batches)
            for error in errors:
                print(f"self-test ({form}): {error}")
                failed = True
            for file, row, rule in sorted(expected - set(reports)):
                print(f"self-test ({form}): not reported: {os.path.relpath(file, ROOT)}:{row}: {rule}")
                failed = True
            for file, row, rule in sorted(set(reports) - expected):
                print(f"self-test ({form}): reported wrongly: {os.path.relpath(file, ROOT)}:{row}: {rule}")
                failed = True
        twin.close()
        # A missing header ends the parse without a failing exit: the file must still fail the run.
        truncated = os.path.join(folder, "MissingHeader.cpp")
        with open(truncated, "w", encoding="utf-8") as text:
            text.write('#include "tools/lint/NoSuchHeader.h"\n')
        if not lint([truncated], flags, jobs)[1]:
            print("self-test: a file with a missing header parsed without an error")
            failed = True
    print(f"managed-pointer lint self-test: {'failed' if failed else 'passed'} ({len(expected)} mistakes)")
    return 1 if failed else 0


def main(arguments):
    # The processors this process may run on (a cpuset or taskset gives fewer than the machine has).
    jobs = int(os.environ.get("OVRIN_LINT_JOBS", len(os.sched_getaffinity(0)) or 2))
    if arguments == ["--self-test"]:
        return self_test(jobs)
    extra, paths = [], []
    while arguments:
        argument = arguments.pop(0)
        if argument == "-I" and arguments:
            extra.append("-I" + os.path.abspath(arguments.pop(0)))
        elif argument.startswith("-I") and len(argument) > 2:
            extra.append("-I" + os.path.abspath(argument[2:]))
        elif argument.startswith("-"):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        else:
            paths.append(os.path.abspath(argument))
    flags, batches, folders, uncompiled = build_flags()
    flags = {path: words + extra for path, words in flags.items()}
    # The given files are parsed on their own; the tree's, in their builds' batches.
    given = bool(paths)
    batches = {} if given else batches
    paths = paths or tree_sources(flags)
    # A file no build compiled (a header, a benchmark) gets the folders given here, the flags of a
    # build that lists it without having compiled it (its definitions; its generated headers when
    # that build generated them), then every folder of the builds (theirs are there). A file of
    # the tree's that still does not parse is named as not linted rather than failing the run, as
    # no build compiled it; one that no build lists at all is parsed alone, as it may not parse.
    unlisted = {path for path in paths if path not in flags}
    flags.update({path: extra + uncompiled.get(path, []) + folders for path in unlisted})
    # Such a file that needs a generated header no build made is not even tried (a benchmark's
    # classes when no benchmark build is configured): its parse could only fail.
    hopeless = set() if given else {path for path in unlisted
                                    if names_missing_generated_header(path, include_folders(flags[path]))}
    reports, errors, unparsed = lint([path for path in paths if path not in hopeless], flags, jobs, batches,
                                     set() if given else unlisted - hopeless, batch_files=not given,
                                     alone=unlisted - set(uncompiled))
    unparsed = sorted(set(unparsed) | hopeless)
    for error in errors:
        print(error)
    for path in unparsed:
        print(f"managed-pointer lint: not linted (no build compiled it, and it does not parse without one): "
              f"{os.path.relpath(path, ROOT)}", file=sys.stderr)
    print_reports(reports)
    print(f"managed-pointer lint: {len(paths)} files, {len(reports)} reports, {len(errors)} errors"
          + (f", {len(unparsed)} not linted" if unparsed else ""))
    return 1 if reports or errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
