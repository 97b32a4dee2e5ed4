#pragma once
// The exceptions the collections throw (Collections.tav), out of line: a throwing path costs the
// inline members one call. Collections.tav includes this before its structs, whose members call it.

#include <cstring>
#include <type_traits>

namespace tavrec::vm::corlib
{
[[noreturn]] void ThrowArgumentOutOfRange();
[[noreturn]] void ThrowKeyNotFound();
[[noreturn]] void ThrowDuplicateKey();
// InvalidOperationException "Collection was modified; enumeration operation may not execute.": a
// walk (foreach, ForEach) whose collection changed under it.
[[noreturn]] void ThrowCollectionModified();
}
