/*
 * Turns UTF-16 units into UTF-8 bytes and back, one code point at a time, and measures and copies
 * raw unit strings. Towards bytes, AppendUtf16 joins surrogate pairs and hands whatever is not
 * ASCII to AppendCodePoint; towards units, ToUtf16 loops over DecodeCodePoint and ToUnits. Nothing
 * is kept between calls: the text, cursor or buffer passed in carries all the state.
 */
#include "libtavrec/utils/Utf8.h"

#include <cstdlib>
#include <cstring>

namespace tavrec::utils
{
static bool IsHighSurrogate(uint32_t unit)
{
    return (unit & 0xFC00) == 0xD800;
}

std::string Utf8::FromUtf16(const char16_t* units, int64_t count)
{
    std::string text;
    if (count > 0)
        text.reserve(static_cast<size_t>(count));
    AppendUtf16(text, units, count);
    return text;
}

void Utf8::AppendUtf16(std::string& text, const char16_t* units, int64_t count)
{
    for (int64_t i = 0; count == -1 || i < count; ++i)
    {
        // A run of ASCII, most text, goes in one append rather than a byte at a time.
        int64_t end = i;
        while ((count == -1 || end < count) && units[end] != 0 && units[end] < 0x80)
            ++end;
        if (end > i)
        {
            const size_t at = text.size();
            text.resize(at + static_cast<size_t>(end - i));
            char* out = text.data() + at;
            for (int64_t k = i; k < end; ++k)
                *out++ = static_cast<char>(units[k]);
            // The loop's own ++i then lands on end, the first unit not copied.
            i = end - 1;
            continue;
        }
        const uint32_t unit = units[i];
        if (unit == 0)
            break;
        uint32_t codePoint = unit;
        // With count -1, reading units[i + 1] stays in bounds because units[i] is known not to be
        // the terminator.
        const bool hasNext = (count == -1 || i + 1 < count) && units[i + 1] != 0;
        if (IsHighSurrogate(unit) && hasNext)
        {
            // Signed, because next may lie below 0xDC00. The pair 0xD83D 0xDE00 gives 0x3D * 1024
            // + 0x200 + 0x10000 = 0x1F600.
            const int32_t next = units[i + 1];
            codePoint = static_cast<uint32_t>((static_cast<int32_t>(unit) - 0xD800) * 1024 + (next - 0xDC00) +
                                              0x10000);
            ++i;
        }
        AppendCodePoint(text, codePoint);
    }
}

void Utf8::AppendCodePoint(std::string& text, uint32_t codePoint)
{
    auto put = [&text](uint32_t byte)
    { text.push_back(static_cast<char>(static_cast<unsigned char>(byte))); };
    if (codePoint < 0x80)
    {
        put(codePoint);
    }
    else if (codePoint < 0x800)
    {
        put(0xC0 | codePoint >> 6);
        put(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint <= 0xFFFF)
    {
        // The top four bits, then two groups of six: U+20AC becomes 0xE2 0x82 0xAC.
        put(0xE0 | codePoint >> 12);
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
    else
    {
        put(0xF0 | codePoint >> 18);
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

uint32_t Utf8::DecodeCodePoint(const char*& cursor, const char* end)
{
    // Holds a copy of the pointer. The first byte is read unconditionally, so cursor must be
    // before end.
    const auto byteAt = [cursor](size_t index)
    { return static_cast<uint32_t>(static_cast<unsigned char>(cursor[index])); };
    const uint32_t lead = byteAt(0);
    size_t length = 1;
    uint32_t codePoint = lead;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    if (length > static_cast<size_t>(end - cursor))
        length = 1;
    else if (length == 2)
        codePoint = (lead & 0x1F) << 6 | (byteAt(1) & 0x3F);
    else if (length == 3)
        codePoint = (lead & 0x0F) << 12 | (byteAt(1) & 0x3F) << 6 | (byteAt(2) & 0x3F);
    else if (length == 4)
        codePoint =
            (lead & 0x07) << 18 | (byteAt(1) & 0x3F) << 12 | (byteAt(2) & 0x3F) << 6 | (byteAt(3) & 0x3F);
    cursor += length;
    return codePoint;
}

std::u16string Utf8::ToUtf16(const char* bytes, size_t length)
{
    std::u16string units;
    // Enough for any input: a sequence gives at most one unit per byte, and two units only from
    // four bytes.
    units.reserve(length);
    const char* cursor = bytes;
    const char* const end = bytes + length;
    while (cursor < end)
    {
        char16_t pair[2];
        units.append(pair, ToUnits(DecodeCodePoint(cursor, end), pair));
    }
    return units;
}

int Utf8::ToUnits(uint32_t codePoint, char16_t units[2])
{
    if (codePoint < 0x10000)
    {
        units[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    // 0xD7C0 is 0xD800 - (0x10000 >> 10), which takes off the 0x10000 in the same addition.
    // U+1F600 gives 0x7D + 0xD7C0 = 0xD83D, then 0x200 | 0xDC00 = 0xDE00.
    units[0] = static_cast<char16_t>((codePoint >> 10) + 0xD7C0);
    units[1] = static_cast<char16_t>((codePoint & 0x3FF) | 0xDC00);
    return 2;
}

size_t Utf16::Length(const char16_t* units)
{
    size_t length = 0;
    while (units[length] != 0)
        ++length;
    return length;
}

char16_t* Utf16::Duplicate(const char16_t* units, size_t length)
{
    auto* copy = static_cast<char16_t*>(malloc((length + 1) * sizeof(char16_t)));
    if (copy == nullptr)
        return nullptr;
    // With length 0 units is not touched, so it may be null.
    if (length != 0)
        memcpy(copy, units, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}
}
