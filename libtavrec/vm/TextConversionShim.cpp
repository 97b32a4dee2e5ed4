#include "libtavrec/vm/TextConversionShim.h"

#include <cstdint>

namespace tavrec::vm::detail
{
namespace
{
uint32_t DecodeCodePoint(const unsigned char*& cursor, const unsigned char* end)
{
    uint32_t lead = *cursor;
    size_t continuation = 0;
    uint32_t codePoint = lead;
    if ((lead & 0xE0) == 0xC0)
    {
        continuation = 1;
        codePoint = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        continuation = 2;
        codePoint = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        continuation = 3;
        codePoint = lead & 0x07;
    }
    if (continuation == 0 || static_cast<size_t>(end - cursor) <= continuation)
    {
        ++cursor;
        return lead; // ASCII, a stray byte, or a sequence cut off by the end of the input
    }
    for (size_t i = 1; i <= continuation; ++i)
        codePoint = (codePoint << 6) | (cursor[i] & 0x3F);
    cursor += continuation + 1;
    return codePoint;
}

void AppendCodePoint(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp <= 0xFFFF)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}

std::u16string Utf8ToUtf16(const char* bytes, size_t length)
{
    std::u16string out;
    out.reserve(length);
    const auto* cursor = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = cursor + length;
    while (cursor < end)
    {
        uint32_t cp = DecodeCodePoint(cursor, end);
        if (cp >= 0x10000)
        {
            out += static_cast<char16_t>((cp >> 10) + 0xD7C0);
            out += static_cast<char16_t>((cp & 0x3FF) | 0xDC00);
        }
        else
            out += static_cast<char16_t>(cp);
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* units, size_t count)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t u = units[i];
        if ((u & 0xFC00) == 0xD800 && i + 1 < count)
        {
            uint32_t next = units[++i];
            AppendCodePoint(out, (u - 0xD800) * 1024 + (next - 0xDC00) + 0x10000);
        }
        else
            AppendCodePoint(out, u);
    }
    return out;
}
}
