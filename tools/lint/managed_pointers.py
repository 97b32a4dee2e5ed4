#!/usr/bin/env python3
"""Finds managed references kept where the collector does not look.

The collector scans stacks of registered threads, globals, managed objects and its own
uncollectable memory. A pointer to a managed object (a class derived from TavrecObjectHeader)
kept anywhere else is freed while still in use. This lint reports such pointers in
  container       standard containers and smart pointers (use gc::ScannedVector/ScannedMap or gc::Root),
  native-struct   members of classes that are not managed (use gc::Root),
  lambda-capture  lambdas capturing by copy (capture a gc::Root),
  thread-local    thread_local storage (use gc::Root),
  exception       thrown or caught C++ exceptions (throw a class holding a gc::Root).
Value types (structs embedded in managed classes, or declared through a tavrec::vm template) and
the statics blocks (a struct Statics nested in a managed class) live in scanned memory and are not
reported. A line that keeps a managed pointer safely some other way says why after the marker
"managed-pointer-lint: allowed" (as a benchmark's raw-pointer peer does).

  managed_pointers.py              lints every source of the tree that uses managed code
  managed_pointers.py FILE...      lints the given files
  managed_pointers.py --self-test  checks the lint against its files of mistakes and safe forms
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINT_DIR = os.path.join(ROOT, "tools", "lint")
CLANG_QUERY = "clang-query-14"
COMPILE_ARGS = ["-std=c++20", "-I" + ROOT, "-w"]

# Folders whose sources use managed code; other sources are linted when they include a runtime header.
MANAGED_FOLDERS = ("libtavrec", "Managed", "Game", "tests/Tavrec", "bench/Tavrec")
INCLUDES_RUNTIME = re.compile(r'#\s*include\s+"(libtavrec/|tests/Tavrec/)')

MESSAGES = {
    "container": "managed pointer in a standard container: use gc::ScannedVector, gc::ScannedMap or gc::Root",
    "native-struct": "managed pointer member of a class that is not managed: use gc::Root",
    "lambda-capture": "managed pointer captured by copy: capture a gc::Root",
    "thread-local": "managed pointer in thread_local storage: use gc::Root",
    "exception": "managed pointer in a C++ exception: throw a class holding a gc::Root",
}

QUERY = r"""
set bind-root false
set output diag
let managedRecord cxxRecordDecl(isSameOrDerivedFrom(hasName("::TavrecObjectHeader")))
let managedPointer qualType(hasCanonicalType(pointerType(pointee(hasCanonicalType(recordType(hasDeclaration(managedRecord)))))))
let managedValue qualType(hasCanonicalType(recordType(hasDeclaration(managedRecord))))
let managedSlot qualType(anyOf(managedPointer, hasCanonicalType(constantArrayType(hasElementType(managedPointer)))))
let inlineHolder classTemplateSpecializationDecl(hasAnyName("::std::pair", "::std::tuple", "::std::array", "::std::optional", "::std::variant"), hasAnyTemplateArgument(refersToType(anyOf(managedPointer, managedValue))))
let element qualType(anyOf(managedPointer, managedValue, hasCanonicalType(recordType(hasDeclaration(inlineHolder)))))
let scannedAllocator qualType(hasCanonicalType(recordType(hasDeclaration(classTemplateSpecializationDecl(hasName("::tavrec::gc::ScannedAllocator"))))))
let heapOwner hasAnyName("::std::vector", "::std::deque", "::std::list", "::std::forward_list", "::std::map", "::std::multimap", "::std::set", "::std::multiset", "::std::unordered_map", "::std::unordered_multimap", "::std::unordered_set", "::std::unordered_multiset", "::std::queue", "::std::stack", "::std::priority_queue", "::std::shared_ptr", "::std::unique_ptr", "::std::weak_ptr")
let innerContainer qualType(hasCanonicalType(recordType(hasDeclaration(classTemplateSpecializationDecl(heapOwner, hasAnyTemplateArgument(refersToType(element)), unless(hasAnyTemplateArgument(refersToType(scannedAllocator))))))))
let container qualType(hasCanonicalType(recordType(hasDeclaration(classTemplateSpecializationDecl(heapOwner, hasAnyTemplateArgument(refersToType(anyOf(element, innerContainer))), unless(hasAnyTemplateArgument(refersToType(scannedAllocator))))))))
let containerUse qualType(anyOf(container, references(container), pointsTo(container)))
let local unless(isExpansionInSystemHeader())
match declaratorDecl(local, unless(isInstantiated()), hasType(containerUse)).bind("container")
match functionDecl(local, unless(isInstantiated()), returns(containerUse)).bind("container")
match fieldDecl(local, unless(isInstantiated()), hasType(managedSlot), hasParent(cxxRecordDecl(unless(managedRecord), unless(isLambda()), unless(allOf(hasName("Statics"), hasParent(managedRecord)))).bind("owner"))).bind("native-struct")
match lambdaExpr(local, unless(isInTemplateInstantiation()), has(cxxRecordDecl(has(fieldDecl(hasType(managedSlot)))))).bind("lambda-capture")
match varDecl(local, hasThreadStorageDuration(), hasType(managedSlot)).bind("thread-local")
match cxxThrowExpr(local, has(expr(hasType(managedSlot)))).bind("exception")
match cxxCatchStmt(local, has(varDecl(hasType(qualType(anyOf(managedSlot, references(managedPointer))))))).bind("exception")
match classTemplateSpecializationDecl(matchesName("^::tavrec::vm::"), hasAnyTemplateArgument(refersToType(hasCanonicalType(recordType(hasDeclaration(cxxRecordDecl(unless(managedRecord)).bind("value-type")))))))
match fieldDecl(hasType(hasCanonicalType(recordType(hasDeclaration(cxxRecordDecl(unless(managedRecord)).bind("value-type"))))), hasParent(managedRecord))
match fieldDecl(local, hasType(hasCanonicalType(recordType(hasDeclaration(cxxRecordDecl(unless(managedRecord)).bind("embedded"))))), hasParent(cxxRecordDecl(unless(managedRecord)).bind("embedder")))
"""

ALLOWED = "managed-pointer-lint: allowed"
BINDING = re.compile(r'^(.+?):(\d+):(\d+): note: "([\w-]+)" binds here$')


def run_query(path, query_file):
    """The matches of one file: a list of {binding: location}, and the errors if it did not parse."""
    process = subprocess.run([CLANG_QUERY, "-f", query_file, path, "--"] + COMPILE_ARGS,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    errors = [line for line in process.stderr.splitlines() + process.stdout.splitlines() if ": error: " in line]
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


def lint(paths, jobs):
    """Reports (file, line, rule) over all files, value types judged across all of them."""
    with tempfile.NamedTemporaryFile("w", suffix=".query", delete=False) as query:
        query.write(QUERY)
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(lambda path: run_query(path, query.name), paths))
    finally:
        os.unlink(query.name)
    errors = [error for _, file_errors in results for error in file_errors]
    matches = [match for file_matches, _ in results for match in file_matches]

    # Value types: declared through a tavrec::vm template or embedded in a managed class, and
    # whatever they embed in turn.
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

    reports = set()
    for m in matches:
        for rule in MESSAGES:
            if rule in m and not (rule == "native-struct" and m.get("owner") in value_types):
                file, row, _ = m[rule]
                reports.add((file, row, rule))
    return sorted(report for report in reports if not is_allowed(report)), errors


def is_allowed(report):
    file, row, _ = report
    with open(file, encoding="utf-8", errors="replace") as text:
        lines = text.read().splitlines()
    return row <= len(lines) and ALLOWED in lines[row - 1]


def tree_sources():
    # Tracked files and new ones not yet added.
    listed = subprocess.run(["git", "-C", ROOT, "ls-files", "--cached", "--others", "--exclude-standard", "*.cpp"],
                            stdout=subprocess.PIPE, text=True, check=True)
    sources = []
    for relative in listed.stdout.split():
        if relative.startswith("tools/lint/"):
            continue
        path = os.path.join(ROOT, relative)
        if not os.path.exists(path):
            continue
        if relative.startswith(tuple(folder + "/" for folder in MANAGED_FOLDERS)):
            sources.append(path)
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            if INCLUDES_RUNTIME.search(text.read()):
                sources.append(path)
    return sources


def print_reports(reports):
    for file, row, rule in reports:
        print(f"{os.path.relpath(file, ROOT)}:{row}: {rule}: {MESSAGES[rule]}")


def self_test(jobs):
    """Every marked line of the mistakes file is reported with its rule, nothing else is, and the
    file of safe forms gives no report."""
    mistakes = os.path.join(LINT_DIR, "ManagedPointerMistakes.cpp")
    clean = os.path.join(LINT_DIR, "ManagedPointerClean.cpp")
    expected = set()
    with open(mistakes, encoding="utf-8") as text:
        for row, line in enumerate(text, 1):
            marker = re.search(r"// lint: ([\w-]+)", line)
            if marker:
                expected.add((mistakes, row, marker.group(1)))
    reports, errors = lint([mistakes, clean], jobs)
    failed = bool(errors)
    for error in errors:
        print(error)
    for file, row, rule in sorted(expected - set(reports)):
        print(f"self-test: not reported: {os.path.relpath(file, ROOT)}:{row}: {rule}")
        failed = True
    for file, row, rule in sorted(set(reports) - expected):
        print(f"self-test: reported wrongly: {os.path.relpath(file, ROOT)}:{row}: {rule}")
        failed = True
    print(f"managed-pointer lint self-test: {'failed' if failed else 'passed'} ({len(expected)} mistakes)")
    return 1 if failed else 0


def main(arguments):
    jobs = int(os.environ.get("OVRIN_LINT_JOBS", os.cpu_count() or 2))
    if arguments == ["--self-test"]:
        return self_test(jobs)
    if any(argument.startswith("-") for argument in arguments):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    paths = [os.path.abspath(path) for path in arguments] or tree_sources()
    reports, errors = lint(paths, jobs)
    for error in errors:
        print(error)
    print_reports(reports)
    print(f"managed-pointer lint: {len(paths)} files, {len(reports)} reports, {len(errors)} errors")
    return 1 if reports or errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
