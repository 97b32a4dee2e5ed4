#pragma once
// String comparison and formatting, number parsing and printing, hexadecimal encoding and UUID
// strings. Strings are byte strings (UTF-8 or ASCII); nothing here interprets multi-byte
// characters. Pure functions, safe on any thread; none of them logs.

#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether text begins with prefix.
bool StartsWith(std::string_view text, std::string_view prefix);

// Byte-wise comparison after folding A-Z to a-z: the difference of the first differing folded
// bytes taken as signed chars, 0 when equal. The end of a string compares as a NUL byte.
int CompareStringsCaseInsensitive(std::string_view a, std::string_view b);

// The same comparison without folding.
int CStringCompare(std::string_view a, std::string_view b);

// A-Z folded to a-z, every other byte unchanged.
char ToLowerAscii(char c);
void ToLowerAsciiInPlace(std::string& text);
std::string ToLowerASCIICopy(std::string_view text);

// The C library's decimal conversion; out-of-range values saturate instead of overflowing.
long StringToInt(const char* text);
inline long StringToInt(const std::string& text)
{
    return StringToInt(text.c_str());
}

// value printed with "%i".
std::string IntToString(int value);

// An optional sign, decimal digits and an optional '.' with fraction digits; no exponent.
// consumed, when given, receives the bytes used (a sign and a '.' count even with no digit
// after them). Text without digits gives 0.
float ParseFloatFromString(std::string_view text, size_t* consumed = nullptr);

// vsnprintf.
int FormatToBufferV(char* buffer, size_t size, const char* format, va_list arguments);

// printf-style formatting into a string; output longer than 10,239 bytes is cut there.
std::string FormatToStringV(const char* format, va_list arguments);
std::string FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A part of generated text: text as it is, an integer in decimal. Out of line, so that the fuzz
// build's traced compares of the string's own length and capacity stay out of the generators.
void AppendPart(std::string& out, std::string_view text);
void AppendPart(std::string& out, int value);

// Appends the parts in order without a temporary string: the generated shader texts are built
// from many short parts, and a temporary per concatenation cost more than the text. A caller
// adds its own kind of part with an AppendPart overload beside its type. No part may view out's
// own characters (growing out moves them).
template <typename... Parts> void AppendParts(std::string& out, const Parts&... parts)
{
    (AppendPart(out, parts), ...);
}

// a + b, reserved to the exact length.
std::string ConcatStrings(const char* a, const char* b);
std::string ConcatStringAndCString(const std::string& a, const char* b);

// Replaces in place every occurrence of from at or after start; the search resumes after each
// inserted copy of to, so to is never searched again. An empty from changes nothing.
void ReplaceAllInString(std::string& text, std::string_view from, std::string_view to, size_t start = 0);

// Decodes up to byteCount pairs of hex digits (either case, high digit first) into output and
// returns how many bytes it wrote: a text shorter than 2 x byteCount stops early. A character
// that is no hex digit counts as 0.
size_t HexStringToBytes(std::string_view hex, size_t byteCount, uint8_t* output);

// Writes 2 x count lower-case hex digits, high nibble first, without a terminator.
void BytesToHexChars(const uint8_t* bytes, size_t count, char* output);

// The same as a string of length 2 x count.
std::string EncodeBytesAsHex(const uint8_t* bytes, size_t count);

// Fills 16 bytes with a new platform UUID.
void GenerateUUIDBytes(uint8_t output[16]);

// 32 lower-case hex digits: each word in order as 8 digits, least significant nibble first
// (0x0A0B0C0D becomes "d0c0b0a0"). No terminator.
void HexEncodeWords(const uint32_t words[4], char output[32]);

// HexEncodeWords over the 16 bytes read as four little-endian words: the bytes stand in memory
// order, each written low digit first (00 01 02 03 AB ... gives "00102030ba...").
std::string UUIDToHexString(const uint8_t bytes[16]);
