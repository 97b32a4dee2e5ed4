#pragma once
// Streams, the binary reader and writer and UTF-8 text for managed code (declared in IO.tav), and
// the UTF-8 conversions native code shares with them.

#include "Managed/ClassLibrary/IO.tav.h"

#include <cstddef>
#include <cstdint>

namespace tavrec::vm::corlib
{
// The UTF-8 bytes of count UTF-16 units; an unpaired surrogate becomes U+FFFD.
Ref<ArrayOf<uint8_t>> Utf16ToUtf8Array(const char16_t* units, int32_t count);
// The text of UTF-8 bytes: each maximal ill-formed subsequence becomes one U+FFFD, never a failure.
TavrecString* Utf8ToString(const uint8_t* bytes, size_t count);

[[noreturn]] void ThrowIOException(const char16_t* message);
}
