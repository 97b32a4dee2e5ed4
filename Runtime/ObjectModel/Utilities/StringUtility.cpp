/*
 * Compares, formats, parses and hex-encodes byte strings, keeping no state between calls. Both
 * public comparisons instantiate one template that takes the folding function as its parameter,
 * and the printf-style functions funnel into FormatToBufferV. Two hex orders live side by side:
 * BytesToHexChars puts the high nibble first, HexEncodeWords the low one. Text from
 * UUIDToHexString decoded by HexStringToBytes therefore comes back with the two nibbles of each
 * byte swapped.
 */
#include "Runtime/ObjectModel/Utilities/StringUtility.h"

#include "Platform/System/EqualWords.h"
#include "Platform/System/SystemUUID.h"

#include <cstdio>
#include <cstdlib>

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps its length, so a text shorter than prefix compares unequal instead of reading
    // past its end. An empty prefix matches every text.
    return text.substr(0, prefix.size()) == prefix;
}

char ToLowerAscii(char c)
{
    // Plain range checks, so the result does not depend on the C locale and bytes above 127 pass
    // through even where char is signed.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void ToLowerAsciiInPlace(std::string& text)
{
    for (char& c : text)
        c = ToLowerAscii(c);
}

std::string ToLowerASCIICopy(std::string_view text)
{
    std::string lower(text);
    ToLowerAsciiInPlace(lower);
    return lower;
}

namespace
{
// The shorter text reads as zero bytes past its end. Equal bytes are equal folded, so only a
// difference is folded: paths compared in sorted maps share long prefixes.
template <char (*Fold)(char)> int CompareBytes(std::string_view a, std::string_view b)
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    // Equal words first: paths compared here share long prefixes. The byte loop starts at the first
    // word that differs.
    for (size_t i = EqualWordsPrefix(a.data(), b.data(), common); i < common; ++i)
    {
        if (a[i] == b[i])
            continue;
        // Signed, so a UTF-8 lead byte such as 0xC3 counts as -61 and sorts before every ASCII
        // letter. "B" against "a" gives 98 - 97 = 1 when folded, but 66 - 97 = -31 unfolded.
        auto ca = static_cast<signed char>(Fold(a[i]));
        auto cb = static_cast<signed char>(Fold(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // Only a zero byte folds to zero.
    const bool aLonger = a.size() > b.size();
    // The first non-zero byte of the longer text's tail decides: "ab" against "abc" gives -99. A
    // tail of zero bytes alone leaves the texts equal.
    for (char c : (aLonger ? a : b).substr(common))
        if (c != '\0')
        {
            const auto folded = static_cast<signed char>(Fold(c));
            return aLonger ? folded : -folded;
        }
    return 0;
}

char Unchanged(char c)
{
    return c;
}
}

int CompareStringsCaseInsensitive(std::string_view a, std::string_view b)
{
    return CompareBytes<ToLowerAscii>(a, b);
}

int CStringCompare(std::string_view a, std::string_view b)
{
    return CompareBytes<Unchanged>(a, b);
}

long StringToInt(const char* text)
{
    // Null gives 0. Parsing stops at the first character that is no digit, so "12px" gives 12.
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}

std::string IntToString(int value)
{
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), "%i", value);
    return buffer;
}

float ParseFloatFromString(std::string_view text, size_t* consumed)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    // Summed as a double and narrowed once at the end. "-1.25x" adds 1, 2 * 0.1 and 5 * 0.01,
    // stops at the 'x' with 5 bytes consumed and returns -1.25.
    double value = 0.0;
    while (isDigit(i))
        value = value * 10.0 + (text[i++] - '0');
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        double scale = 0.1;
        while (isDigit(i))
        {
            value += (text[i++] - '0') * scale;
            scale *= 0.1;
        }
    }
    if (consumed != nullptr)
        *consumed = i;
    return static_cast<float>(negative ? -value : value);
}

int FormatToBufferV(char* buffer, size_t size, const char* format, va_list arguments)
{
    return std::vsnprintf(buffer, size, format, arguments);
}

std::string FormatToStringV(const char* format, va_list arguments)
{
    char buffer[10240];
    // This uses up arguments, so the caller must not read further values from it afterwards.
    int written = FormatToBufferV(buffer, sizeof(buffer), format, arguments);
    // Only a formatting error is negative. Cut output reports the length it would have had, and
    // the buffer is still terminated.
    if (written < 0)
        return {};
    return buffer;
}

std::string FormatToString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = FormatToStringV(format, arguments);
    va_end(arguments);
    return result;
}

void AppendPart(std::string& out, std::string_view text)
{
    out.append(text);
}

void AppendPart(std::string& out, int value)
{
    // The longest 32-bit value, "-2147483648", takes 11 characters. to_chars writes no terminator,
    // so the end pointer is what gives the length.
    char digits[12];
    // By length: the iterator-pair form goes through the general replace.
    const char* end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

std::string ConcatStrings(const char* a, const char* b)
{
    // A null argument counts as empty text.
    std::string_view first = a != nullptr ? a : "";
    std::string_view second = b != nullptr ? b : "";
    std::string result;
    result.reserve(first.size() + second.size());
    result.append(first).append(second);
    return result;
}

std::string ConcatStringAndCString(const std::string& a, const char* b)
{
    // Passed on as a C string, so a ends at its first NUL byte.
    return ConcatStrings(a.c_str(), b);
}

void ReplaceAllInString(std::string& text, std::string_view from, std::string_view to, size_t start)
{
    if (from.empty())
        return;
    // Searched before anything is allocated: a text without a match, or a start past its end,
    // returns unchanged.
    size_t at = text.find(from, start);
    if (at == std::string::npos)
        return;
    // One pass into a new text: replacing in place moved the whole rest of the text for every
    // match. The search resumes after each match in the original, which is after its inserted copy.
    std::string replaced;
    replaced.reserve(text.size());
    size_t copied = 0;
    for (; at != std::string::npos; at = text.find(from, at + from.size()))
    {
        replaced.append(text, copied, at - copied).append(to);
        copied = at + from.size();
    }
    replaced.append(text, copied, std::string::npos);
    // text stays untouched until here, so from and to may be views into it. Replacing "aa" by "b"
    // in "aaa" copies "b", then the rest "a", giving "ba".
    text = std::move(replaced);
}

namespace
{
uint8_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}

const char kHexDigits[] = "0123456789abcdef";
}

size_t HexStringToBytes(std::string_view hex, size_t byteCount, uint8_t* output)
{
    // Whole pairs only: three digits decode to one byte and the last digit is ignored.
    size_t count = hex.size() / 2 < byteCount ? hex.size() / 2 : byteCount;
    for (size_t i = 0; i < count; ++i)
        output[i] = static_cast<uint8_t>(HexDigitValue(hex[2 * i]) << 4 | HexDigitValue(hex[2 * i + 1]));
    return count;
}

void BytesToHexChars(const uint8_t* bytes, size_t count, char* output)
{
    for (size_t i = 0; i < count; ++i)
    {
        output[2 * i] = kHexDigits[bytes[i] >> 4];
        output[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
}

std::string EncodeBytesAsHex(const uint8_t* bytes, size_t count)
{
    std::string hex(2 * count, '\0');
    BytesToHexChars(bytes, count, hex.data());
    return hex;
}

void GenerateUUIDBytes(uint8_t output[16])
{
    GenerateSystemUUID(output);
}

void HexEncodeWords(const uint32_t words[4], char output[32])
{
    for (int w = 0; w < 4; ++w)
    {
        for (int nibble = 0; nibble < 8; ++nibble)
            output[8 * w + nibble] = kHexDigits[(words[w] >> (4 * nibble)) & 0xF];
    }
}

std::string UUIDToHexString(const uint8_t bytes[16])
{
    uint32_t words[4];
    for (int w = 0; w < 4; ++w)
    {
        const uint8_t* b = bytes + 4 * w;
        // Assembled by shifts, so the result is the same on any host byte order. The casts keep a
        // high b[3] from shifting into the sign of an int. Bytes 12 34 56 78 become 0x78563412 and
        // print as "21436587".
        words[w] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    std::string hex(32, '\0');
    HexEncodeWords(words, hex.data());
    return hex;
}
