#!/usr/bin/env python3
"""Counts what managed code costs to write in the managed-code form against the same classes in C#.

Both sides are counted by one lexer: an identifier or keyword, a number, a string or character
literal and each punctuator is one token; comments and white space are not counted. Multi-character
operators (`->`, `::`, `==`, `+=`, `=>`, `<<`...) are one token each; every bracket is one, so `>>`
is always two (`List<List<int>>` closes two brackets in both languages, and a shift costs two on
both sides). Preprocessor lines are counted like code: the author writes the `#include`s. A C++
string literal's encoding prefix belongs to the literal (`u"text"` is one); a user-defined suffix
is a name the author writes (`u"text"_managed` is two). C#'s verbatim and interpolated strings are
one literal each.

The pairs file lists one pair a line: the C# reference first, then the form's files (`.tav`
declarations and the C++ bodies), paths relative to the repository root; `#` starts a comment.

  count_tokens.py [--pairs FILE] [--max-ratio R]   each pair's counts and ratio, and the total;
                                                    exit status 1 when the total is above R
  count_tokens.py --breakdown [--pairs FILE]        also where the form's tokens go, by construct
  count_tokens.py --tokens FILE                     the tokens of one file, one a line
  count_tokens.py --self-test                       the lexer on small texts of known counts
"""

import argparse
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_PAIRS = "tools/tokens/pairs.txt"

# Longest first, so that `<<=` wins over `<<` and `->*` over `->`. `>>` and `>>=` are absent on
# purpose: a `>` is a bracket as often as an operator.
PUNCTUATORS = sorted(
    [
        "<<=", "->*", "...", "??=", "<=>",
        "->", "::", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=", "/=", "%=",
        "&=", "|=", "^=", "<<", "=>", "??", "?.", ".*", "##",
    ],
    key=len,
    reverse=True,
)
SINGLE_PUNCTUATORS = set("{}()[]<>;:,.?+-*/%=&|^!~#@$\\")

IDENTIFIER = re.compile(r"@?[A-Za-z_][A-Za-z0-9_]*")
NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.]|'(?=[0-9A-Za-z]))*")
# Encoding prefixes of C++ literals; C#'s `@"..."`, `$"..."` and `$@"..."` are strings too.
STRING_PREFIX = re.compile(r'(?:u8|u|U|L)?R"|(?:u8|u|U|L)(?=["\'])|\$@|@\$|@(?=")|\$(?=")')
HEADER_NAME = re.compile(r"#\s*include\s*(<[^>\n]*>)")


class LexError(Exception):
    """Text the lexer cannot read: (line, message)."""


def tokenize(text):
    """The tokens of one file as (line, text), comments and white space dropped."""
    tokens = []
    i = 0
    line = 1
    length = len(text)
    at_line_start = True
    while i < length:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = length if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                raise LexError(line, "comment not closed")
            line += text.count("\n", i, end)
            i = end + 2
            continue
        if c == "\\" and text.startswith("\n", i + 1):  # a continued preprocessor line
            i += 1
            continue
        start_line = line
        if at_line_start and c == "#":
            header = HEADER_NAME.match(text, i)
            if header:
                tokens += [(line, "#"), (line, "include"), (line, header.group(1))]
                i = header.end()
                at_line_start = False
                continue
        at_line_start = False
        prefix = STRING_PREFIX.match(text, i)
        if prefix:
            end = read_literal(text, i, prefix.group(0), line)
            token = text[i:end]
            line += token.count("\n")
            tokens.append((start_line, token))
            i = end
            continue
        if c == '"' or c == "'":
            end = read_literal(text, i, "", line)
            tokens.append((line, text[i:end]))
            i = end
            continue
        match = NUMBER.match(text, i)
        if match:
            tokens.append((line, match.group(0)))
            i = match.end()
            continue
        match = IDENTIFIER.match(text, i)
        if match:
            tokens.append((line, match.group(0)))
            i = match.end()
            continue
        for punctuator in PUNCTUATORS:
            if text.startswith(punctuator, i):
                if punctuator == "?." and i + 2 < length and text[i + 2].isdigit():
                    continue  # `c ?.5 : x` is a conditional
                tokens.append((line, punctuator))
                i += len(punctuator)
                break
        else:
            if c not in SINGLE_PUNCTUATORS:
                raise LexError(line, f"unexpected character {c!r}")
            tokens.append((line, c))
            i += 1
    return tokens


def read_literal(text, start, prefix, line):
    """The end of the string or character literal at start, whose prefix has been matched."""
    i = start + len(prefix)
    if prefix.endswith('R"'):  # C++ raw string: R"delim( ... )delim"
        open_paren = text.find("(", i)
        if open_paren < 0:
            raise LexError(line, "raw string without its opening parenthesis")
        closing = ")" + text[i:open_paren] + '"'
        end = text.find(closing, open_paren + 1)
        if end < 0:
            raise LexError(line, "raw string not closed")
        return end + len(closing)
    verbatim = "@" in prefix
    quote = text[i]
    i += 1
    while i < len(text):
        c = text[i]
        if verbatim and c == '"':
            if text.startswith('""', i):
                i += 2
                continue
            return i + 1
        if c == "\\" and not verbatim:
            i += 2
            continue
        if c == "\n" and not verbatim:
            break
        if c == quote:
            return i + 1
        i += 1
    raise LexError(line, "literal not closed")


def count_file(path):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    try:
        return tokenize(text)
    except LexError as error:
        raise LexError(error.args[0], f"{path}:{error.args[0]}: {error.args[1]}") from None


# Constructs of the form's C++ bodies that C# writes shorter or not at all, each with the number of
# tokens one occurrence costs beyond its C# counterpart (the `->` of a member access against C#'s
# `.` costs nothing more: it is one token either way).
def form_constructs(tokens):
    """Counts (occurrences, extra tokens) per construct in the tokens of C++ bodies."""
    texts = [t for _, t in tokens]
    found = collections.Counter()
    extra = collections.Counter()

    def bracketed_length(at):
        """The token count of the <...> list that opens at `at`, brackets included."""
        depth = 0
        for j in range(at, len(texts)):
            if texts[j] == "<":
                depth += 1
            elif texts[j] == ">":
                depth -= 1
                if depth == 0:
                    return j - at + 1
            elif texts[j] in (";", "{", ")"):
                break
        return 0

    for k, t in enumerate(texts):
        nxt = texts[k + 1] if k + 1 < len(texts) else ""
        if t in ("static_cast", "reinterpret_cast", "const_cast", "dynamic_cast"):
            found["casts"] += 1
            extra["casts"] += 3  # static_cast<T>(x) against (T)x: the name and a bracket pair more
        elif t == "Ref" and nxt == "<":
            found["Ref<...>"] += 1
            extra["Ref<...>"] += 3  # Ref < ... > around the type C# names alone
        elif t == "New" and nxt == "<":
            found["New<T>(...)"] += 1
            extra["New<T>(...)"] += 2  # New < T > ( against new T (
        elif t == "::":
            found["::"] += 1
            extra["::"] += 1  # C# writes `.` for a qualification too, but most `::` are a scope C# needs no name for
        elif t == "_managed" or t.startswith("_") and k > 0 and texts[k - 1].startswith(('u"', "u'")):
            found["literal suffixes"] += 1
            extra["literal suffixes"] += 1
        elif t == "#":
            found["#include lines"] += 1
            extra["#include lines"] += 3
        elif t == "Get" and nxt == "(" and k + 2 < len(texts) and texts[k + 2] == ")":
            found[".Get()"] += 1
            extra[".Get()"] += 4  # -> Get ( ) on a Ref handed where a raw pointer is wanted
        elif t in ("nullptr",):
            found["nullptr"] += 1
        elif t == "->":
            found["->"] += 1
        elif t in ("Statics",) and nxt == "(":
            found["Statics()->"] += 1
            extra["Statics()->"] += 4  # Statics ( ) -> before a static field C# names alone
        elif t in ("template", "typename", "auto", "const", "constexpr", "namespace", "using"):
            found[t] += 1
            extra[t] += 1
    return found, extra


def read_pairs(path):
    pairs = []
    with open(path, encoding="utf-8") as file:
        for number, raw in enumerate(file, 1):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            if len(line) < 2:
                raise LexError(number, f"{path}:{number}: a pair needs the C# reference and at least one form file")
            pairs.append((line[0], line[1:]))
    return pairs


def pair_name(reference):
    name = os.path.basename(reference)
    for suffix in (".txt", ".cs"):
        if name.endswith(suffix):
            name = name[: -len(suffix)]
    return name


def report(root, pairs, max_ratio, breakdown):
    total_cs = total_form = 0
    constructs = collections.Counter()
    extras = collections.Counter()
    width = max(len(pair_name(cs)) for cs, _ in pairs)
    for cs, forms in pairs:
        cs_count = len(count_file(os.path.join(root, cs)))
        form_tokens = []
        parts = []
        for form in forms:
            tokens = count_file(os.path.join(root, form))
            form_tokens += tokens
            parts.append(f"{os.path.basename(form)} {len(tokens)}")
            if breakdown and not form.endswith(".tav"):
                found, extra = form_constructs(tokens)
                constructs.update(found)
                extras.update(extra)
        total_cs += cs_count
        total_form += len(form_tokens)
        ratio = len(form_tokens) / cs_count if cs_count else float("inf")
        print(f"{pair_name(cs):<{width}}  C# {cs_count:5}  form {len(form_tokens):5}  ratio {ratio:.2f}  ({', '.join(parts)})")
    ratio = total_form / total_cs if total_cs else float("inf")
    print(f"{'total':<{width}}  C# {total_cs:5}  form {total_form:5}  ratio {ratio:.2f}  (bound {max_ratio:.2f})")
    if breakdown:
        print("where the bodies' tokens go beyond C# (construct: occurrences, extra tokens):")
        for name, count in sorted(constructs.items(), key=lambda item: (-extras[item[0]], item[0])):
            print(f"  {name:<18} {count:5}  {extras[name]:5}")
    if ratio > max_ratio:
        print(f"tokens: the form costs {ratio:.2f} times the C# tokens, above {max_ratio:.2f}")
        return 1
    return 0


# Small texts and their token counts, each pinning one rule of the lexer.
SELF_TEST_CASES = [
    ("identifiers, keywords and punctuation", "public int health = 100;", 6),
    ("comments and white space are free", "a /* b c */ + // d e\n  b", 3),
    ("multi-character operators are one", "a->b::c == d += e => f ?? g", 13),
    ("every bracket is one, >> is two", "List<List<int>> x;", 9),
    ("a shift right costs two", "a >> 3", 4),
    ("a shift left costs one", "a << 3", 3),
    ("strings and characters are one each", "f(\"a, b; c\", 'x', '\\'');", 9),
    ("an escaped quote stays inside", '"say \\"hi\\" twice"', 1),
    ("encoding prefixes belong to the literal", "u\"ab\" u'c' u8\"d\" L\"e\"", 4),
    ("a user-defined suffix is a name", 'u"ab"_managed', 2),
    ("C# verbatim and interpolated strings", '@"c:\\dir""x" $"{a} b"', 2),
    ("a raw string is one", 'R"x(a ")" b)x" q', 2),
    ("numbers with suffixes and exponents", "1.5f 0x1F 1e-5 2'000u .5", 5),
    ("an include line counts", '#include "libtavrec/vm/Managed.h"\n#include <vector>', 6),
    ("a preprocessor line counts like code", "#pragma once", 3),
    ("C# generic method and lambda", "list.Find(u => u.Hp > 0);", 13),
    ("a qualified call", "tavrec::vm::New<Unit>(name);", 12),
]


def self_test():
    failures = 0
    for name, text, expected in SELF_TEST_CASES:
        got = len(tokenize(text))
        if got != expected:
            failures += 1
            print(f"tokens self-test: failed: {name}: {text!r} gave {got} tokens, expected {expected}: {[t for _, t in tokenize(text)]}")
    for name, text in [("an unclosed comment", "a /* b"), ("an unclosed string", '"abc\n"'), ("a stray character", "a ` b")]:
        try:
            tokenize(text)
        except LexError:
            continue
        failures += 1
        print(f"tokens self-test: failed: {name} was accepted")
    if failures:
        return 1
    print(f"tokens self-test: {len(SELF_TEST_CASES) + 3} cases passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=ROOT, help="the repository root the pairs' paths are relative to")
    parser.add_argument("--pairs", default=None, help=f"the pairs file (default {DEFAULT_PAIRS} under the root)")
    parser.add_argument("--max-ratio", type=float, default=float("inf"), help="fail when the total ratio is above this")
    parser.add_argument("--breakdown", action="store_true", help="show where the form's tokens go")
    parser.add_argument("--tokens", metavar="FILE", help="print the tokens of one file")
    parser.add_argument("--self-test", action="store_true", help="check the lexer on small texts")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    try:
        if args.tokens:
            for line, token in count_file(args.tokens):
                print(f"{line}: {token}")
            return 0
        pairs = read_pairs(args.pairs or os.path.join(args.root, DEFAULT_PAIRS))
        if not pairs:
            print("tokens: the pairs file lists no pair")
            return 1
        return report(args.root, pairs, args.max_ratio, args.breakdown)
    except (LexError, OSError) as error:
        print(f"tokens: {error.args[-1] if isinstance(error, LexError) else error}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
