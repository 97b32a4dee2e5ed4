/*
 * Text helpers: case-insensitive comparison of UTF-8 strings, a suffix test, printf-style
 * formatting into std::string and a string hash. The comparison decodes both strings by code point
 * and folds their UTF-16 units through CharData; both formatting calls share one routine that
 * measures first and then writes.
 */
#include "libtavrec/utils/StringUtils.h"

#include "libtavrec/utils/CharData.h"
#include "libtavrec/utils/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tavrec::utils
{
namespace
{
// One code point as the units ToUtf16 makes of it, the second 0 for a single unit.
std::array<char16_t, 2> AsUnits(uint32_t codePoint)
{
    std::array<char16_t, 2> units{};
    Utf8::ToUnits(codePoint, units.data());
    return units;
}

std::string FormatV(const char* format, size_t sizeLimit, va_list arguments)
{
    // Measuring consumes a va_list, so it works on a copy and leaves arguments intact for the
    // second pass.
    va_list measure;
    va_copy(measure, arguments);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return std::string();
    // The limit counts the terminator: "hello" with a limit of 4 gives size 4, and the final
    // resize leaves "hel".
    const size_t size = std::min(sizeLimit, static_cast<size_t>(length) + 1);
    if (size == 0)
        return std::string();
    std::string text(size, '\0');
    vsnprintf(text.data(), size, format, arguments);
    text.resize(size - 1);
    return text;
}
}

char16_t StringUtils::FoldCase(char16_t unit)
{
    return CharData::FoldNameCase(unit);
}

bool StringUtils::CaseInsensitiveEquals(const char* a, const char* b)
{
    const char* endA = a + strlen(a);
    const char* endB = b + strlen(b);
    while (a < endA && b < endB)
    {
        const auto unitsA = AsUnits(Utf8::DecodeCodePoint(a, endA));
        const auto unitsB = AsUnits(Utf8::DecodeCodePoint(b, endB));
        // Comparing both units keeps code points above U+FFFF from matching on their first
        // surrogate alone.
        if (FoldCase(unitsA[0]) != FoldCase(unitsB[0]) || FoldCase(unitsA[1]) != FoldCase(unitsB[1]))
            return false;
    }
    return a == endA && b == endB;
}

bool StringUtils::EndsWith(std::string_view text, std::string_view suffix)
{
    return suffix.size() <= text.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string StringUtils::Printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatV(format, SIZE_MAX, arguments);
    va_end(arguments);
    return text;
}

std::string StringUtils::NPrintf(const char* format, size_t sizeLimit, ...)
{
    va_list arguments;
    va_start(arguments, sizeLimit);
    std::string text = FormatV(format, sizeLimit, arguments);
    va_end(arguments);
    return text;
}

size_t StringHash(std::string_view text)
{
    size_t hash = 5381;
    // The cast makes bytes from 0x80 up add the same amount whether char is signed or not; "a"
    // gives 5381 * 33 + 97 = 177670.
    for (const char byte : text)
        hash = hash * 33 + static_cast<unsigned char>(byte);
    return hash;
}
}
