/*
 * Turns UTF-8 into 16-bit units and manages the units a buffer owns. FromUTF8 and assignment take
 * the same path: release the old units, allocate new ones, fill them and set the length last,
 * since AllocateOwned sets only the pointer and the ownership flag. An empty source stops after
 * the release, so nothing is allocated for it.
 */
#include "Runtime/Text/UTF16String.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "libtavrec/api/RuntimeApi.h"

#include <cstring>

namespace
{
constexpr uint16_t kReplacementCharacter = 0xFFFD;
}

bool Utf8ToUtf16(const char* bytes, size_t byteCount, uint16_t* output, int32_t& unitCount)
{
    const auto* cursor = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* const end = cursor + byteCount;
    uint16_t* out = output;
    bool wellFormed = true;
    while (cursor < end)
    {
        const uint8_t lead = *cursor++;
        if (lead < 0x80)
        {
            *out++ = lead;
            continue;
        }
        // The sequence's length and the range its second byte must lie in (which rules out overlong
        // forms, surrogates and values above U+10FFFF), per the table of well-formed sequences.
        int trailing = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        uint32_t codePoint = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            trailing = 1, codePoint = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            trailing = 2, codePoint = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            trailing = 3, codePoint = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
        {
            *out++ = kReplacementCharacter;
            wellFormed = false;
            continue;
        }
        bool complete = true;
        for (int i = 0; i < trailing; ++i)
        {
            // Only the first trailing byte has a narrowed range: E0 80 fails at once because 80
            // lies below A0, while later bytes accept 80 to BF.
            const uint8_t lower = i == 0 ? low : 0x80;
            const uint8_t upper = i == 0 ? high : 0xBF;
            if (cursor == end || *cursor < lower || *cursor > upper)
            {
                // The bytes taken so far are one maximal ill-formed part; the byte that broke it
                // starts afresh.
                complete = false;
                break;
            }
            // Each trailing byte adds six bits: for E2 82 AC the value goes from 2 to 0x82 and
            // then to 0x20AC.
            codePoint = (codePoint << 6) | (*cursor++ & 0x3F);
        }
        if (!complete)
        {
            *out++ = kReplacementCharacter;
            wellFormed = false;
            continue;
        }
        // 0xD7C0 is 0xD800 less 0x40, which removes the 0x10000 offset in the same addition:
        // U+1F600 gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 | 0x200 = 0xDE00.
        if (codePoint < 0x10000)
            *out++ = uint16_t(codePoint);
        else
        {
            *out++ = uint16_t(0xD7C0 + (codePoint >> 10));
            *out++ = uint16_t(0xDC00 | (codePoint & 0x3FF));
        }
    }
    unitCount = int32_t(out - output);
    return wellFormed;
}

UTF16String::UTF16String(const UTF16String& other)
{
    *this = other;
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this test a self-assignment would free the very units it is about to copy.
    if (this == &other)
        return *this;
    FreeOwned();
    if (other.length > 0 && other.data != nullptr)
    {
        // The copy owns its units even when the source only borrows, so it may outlive the script
        // string.
        uint16_t* units = AllocateOwned(size_t(other.length));
        std::memcpy(units, other.data, size_t(other.length) * sizeof(uint16_t));
        length = other.length;
    }
    return *this;
}

bool UTF16String::FromUTF8(const char* text)
{
    FreeOwned();
    const size_t byteCount = text != nullptr ? std::strlen(text) : 0;
    if (byteCount == 0)
        return false;
    // One unit per byte is the upper bound, so non-ASCII text leaves spare room; length counts the
    // units written.
    uint16_t* units = AllocateOwned(byteCount);
    Utf8ToUtf16(text, byteCount, units, length);
    return true;
}

void UTF16String::FreeOwnedUnits()
{
    FreeLabelled(const_cast<uint16_t*>(data), kMemUTF16String);
}

bool UTF16String::operator==(const UTF16String& other) const
{
    if (length != other.length)
        return false;
    return other.data == nullptr || length == 0 || std::memcmp(data, other.data, size_t(length) * sizeof(uint16_t)) == 0;
}

uint16_t* UTF16String::AllocateOwned(size_t count)
{
    auto* units = static_cast<uint16_t*>(
        AllocLabelledWithOptions(count * sizeof(uint16_t), 16, kMemUTF16String, kAllocateOptionNone, __FILE__, __LINE__));
    data = units;
    owns = true;
    return units;
}
