#include "libtavrec/icalls/Base64.h"

#include <array>
#include <cstddef>

namespace tavrec::icalls
{
namespace
{
constexpr uint8_t kInvalid = 0x80;
constexpr int32_t kTableSize = 123; // units up to 'z'

constexpr std::array<uint8_t, kTableSize> MakeDecodeTable()
{
    std::array<uint8_t, kTableSize> table{};
    for (uint8_t& entry : table)
        entry = kInvalid;
    for (int i = 0; i < 26; ++i)
    {
        table['A' + i] = uint8_t(i);
        table['a' + i] = uint8_t(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table['0' + i] = uint8_t(52 + i);
    table['+'] = 62;
    table['/'] = 63;
    table['='] = 0;
    return table;
}
constexpr std::array<uint8_t, kTableSize> kDecodeTable = MakeDecodeTable();

// The C library's space class over the units this decoder accepts at all.
bool IsWhiteSpace(char16_t unit)
{
    return unit == ' ' || (unit >= '\t' && unit <= '\r');
}
}

const char* Base64ErrorMessage(Base64Error error)
{
    switch (error)
    {
    case Base64Error::InvalidCharacter:
        return "Invalid character found.";
    case Base64Error::InvalidLength:
        return "Invalid length.";
    case Base64Error::InvalidFormat:
        return "Invalid format.";
    case Base64Error::None:
        break;
    }
    return "";
}

Base64Error DecodeBase64(const char16_t* units, int32_t count, bool allowWhiteSpaceOnly, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    int32_t whiteSpace = 0;
    char16_t last = 0, secondToLast = 0, thirdToLast = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t unit = units[i];
        if (unit >= kTableSize)
            return Base64Error::InvalidCharacter;
        if (IsWhiteSpace(unit))
        {
            ++whiteSpace;
            continue;
        }
        thirdToLast = secondToLast;
        secondToLast = last;
        last = unit;
    }
    const int32_t significant = count - whiteSpace;
    if (significant == 0 && allowWhiteSpaceOnly)
        return Base64Error::None;
    if (significant == 0 || significant % 4 != 0)
        return Base64Error::InvalidLength;
    if (thirdToLast == '=')
        return Base64Error::InvalidFormat;

    size_t length = size_t(significant) / 4 * 3;
    length -= (last == '=') + (last == '=' && secondToLast == '=');
    bytes.reserve(length);
    char16_t group[4];
    int filled = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (IsWhiteSpace(units[i]))
            continue;
        group[filled++] = units[i];
        if (filled < 4)
            continue;
        filled = 0;
        uint8_t value[4];
        for (int k = 0; k < 4; ++k)
        {
            value[k] = kDecodeTable[group[k]];
            if ((value[k] & kInvalid) != 0)
            {
                bytes.clear();
                return Base64Error::InvalidCharacter;
            }
        }
        // Padding inside the text (not only in the last group) is refused rather than decoded
        // into more bytes than were counted.
        const bool lastGroup = bytes.size() + 3 >= length;
        if ((group[0] == '=' || group[1] == '=' || (group[2] == '=' && group[3] != '=')) ||
            (!lastGroup && (group[2] == '=' || group[3] == '=')))
        {
            bytes.clear();
            return Base64Error::InvalidFormat;
        }
        bytes.push_back(uint8_t(value[0] << 2 | value[1] >> 4));
        if (group[2] != '=')
            bytes.push_back(uint8_t(value[1] << 4 | value[2] >> 2));
        if (group[3] != '=')
            bytes.push_back(uint8_t(value[2] << 6 | value[3]));
    }
    return Base64Error::None;
}
}
