#pragma once
// The Base64 encoder behind System.Convert, for native callers that frame bytes themselves.

#include <cstddef>
#include <cstdint>

namespace tavrec::vm::corlib
{
constexpr size_t Base64EncodedSize(size_t length)
{
    return (length + 2) / 3 * 4;
}
// Writes Base64EncodedSize(length) characters to out; returns that count.
size_t Base64Encode(const uint8_t* data, size_t length, char* out);
}
