#pragma once
// SHIM until the runtime utilities' UTF-8/UTF-16 conversion lands: the same decoding rules
// (continuation bytes unchecked, stray bytes are their own code point), and never reading past
// the input: a lead byte whose sequence is cut off by the end is taken as a stray byte, and a high
// surrogate that is the last unit is written on its own.

#include <cstddef>
#include <string>

namespace tavrec::vm::detail
{
std::u16string Utf8ToUtf16(const char* bytes, size_t length);
std::string Utf16ToUtf8(const char16_t* units, size_t count);
}
