#pragma once
// Conversion between the runtime's UTF-8 byte strings and the UTF-16 text of managed strings.
// Conversions never fail: malformed input gives the values described at each function, and no
// conversion reads past the end of its input.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrec::utils
{
class Utf8
{
public:
    // Converts units up to the first 0 unit, or up to count units when count is not -1. A high
    // surrogate takes whatever unit follows it; one with no unit after it, or any other lone
    // surrogate, is written as the three-byte sequence of its own value.
    static std::string FromUtf16(const char16_t* units, int64_t count);
    static std::string FromUtf16Terminated(const char16_t* units) { return FromUtf16(units, -1); }
    // The same appended to text, which keeps its capacity: a buffer reused by each call.
    static void AppendUtf16(std::string& text, const char16_t* units, int64_t count);

    // Converts exactly length bytes (0 bytes included); code points above U+FFFF become pairs.
    static std::u16string ToUtf16(const char* bytes, size_t length);
    static std::u16string ToUtf16(const std::string& text) { return ToUtf16(text.data(), text.size()); }

    // Decodes one code point at cursor and advances it. Continuation bytes are not checked; a stray
    // continuation byte, a byte 0xF8 to 0xFF, and a lead byte whose sequence would run past end
    // each give their own value and take one byte.
    static uint32_t DecodeCodePoint(const char*& cursor, const char* end);
    // Writes the one unit of a code point below U+10000, or the pair of one above; returns the count.
    static int ToUnits(uint32_t codePoint, char16_t units[2]);
    // Appends the one to four bytes of a code point; surrogates are written like any other value.
    static void AppendCodePoint(std::string& text, uint32_t codePoint);
};

class Utf16
{
public:
    // Units before the first 0 unit.
    static size_t Length(const char16_t* units);
    // A copy of length units and a terminating 0, from malloc; the caller frees it with free().
    static char16_t* Duplicate(const char16_t* units, size_t length);
};
}
