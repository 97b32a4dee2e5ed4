#pragma once
// The steps of the one-pass encoder, which the generator's per-class code strings together: each
// class measures its body (recording its nested messages' sizes in the order it writes them) and
// writes it at a position it takes and returns. Kept in a local, the position stays in a register,
// where a member would be reloaded after every byte stored (a byte store may change any object).

#include "Game/Msg/Wire/MessageLayout.h"
#include "Managed/ClassLibrary/Collections.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace msg::wire::body
{
// Every List<reference> instance has one layout; only Add differs by element class.
using ReferenceList = tavrec::vm::corlib::List<StringRef>;
using WordList = tavrec::vm::corlib::List<uint32_t>;

template <class T>
T& At(TavrecObjectHeader* instance, uint32_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(instance) + offset);
}

inline uint32_t VarintSize(uint64_t value)
{
    // Seven bits a byte, without a loop: 1 for 0 to 127, 10 for 2^63 and above.
    uint32_t bits = 64 - static_cast<uint32_t>(std::countl_zero(value | 1));
    return (bits * 9 + 64) / 64;
}

// Most texts are ASCII and short: four UTF-16 units a word decide it, and they take the short
// inline paths below.
inline bool IsAscii(const TavrecString* text)
{
    const int32_t length = text->length;
    uint64_t any = 0;
    int32_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        uint64_t units;
        std::memcpy(&units, text->chars + i, sizeof units);
        any |= units;
    }
    for (; i < length; ++i)
        any |= text->chars[i];
    return (any & 0xFF80FF80FF80FF80ull) == 0;
}

// The UTF-8 length of a text; a lone surrogate counts as the three bytes of U+FFFD.
uint32_t Utf8SizeBeyondAscii(const TavrecString* text);
inline uint32_t Utf8Size(const TavrecString* text)
{
    return IsAscii(text) ? static_cast<uint32_t>(text->length) : Utf8SizeBeyondAscii(text);
}

// A text's size with its key and length. Its UTF-8 length is recorded in writing order: the writer
// needs no second pass to know it, nor whether the text is ASCII (then the two lengths are equal).
inline uint64_t AddText(uint32_t keyLength, const TavrecString* text, std::vector<uint32_t>& measuredSizes)
{
    uint32_t bytes = Utf8Size(text);
    measuredSizes.push_back(bytes);
    return keyLength + VarintSize(bytes) + bytes;
}

// A nested message's size, recorded in writing order, added with its key and length; false for
// an absent element or a body too large, which the streaming encoder handles.
inline bool AddNested(uint32_t keyLength, TavrecObjectHeader* nested, MeasureFunction measure, std::vector<uint32_t>& measuredSizes,
                      uint64_t& size)
{
    if (nested == nullptr)
        return false;
    size_t slot = measuredSizes.size();
    measuredSizes.push_back(0);
    uint64_t nestedSize = 0;
    if (!measure(nested, measuredSizes, nestedSize) || nestedSize > UINT32_MAX)
        return false;
    measuredSizes[slot] = static_cast<uint32_t>(nestedSize);
    size += keyLength + VarintSize(nestedSize) + nestedSize;
    return true;
}

inline uint8_t* PutVarint(uint8_t* out, uint64_t value)
{
    for (; value >= 0x80; value >>= 7)
        *out++ = static_cast<uint8_t>(value | 0x80);
    *out++ = static_cast<uint8_t>(value);
    return out;
}

inline uint8_t* PutSigned(uint8_t* out, int32_t value)
{
    return PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(value)));
}

inline uint8_t* PutFloat(uint8_t* out, float value)
{
    static_assert(std::endian::native == std::endian::little, "floats are copied as the wire orders them");
    std::memcpy(out, &value, 4);
    return out + 4;
}

// The UTF-8 bytes of a text that is not ASCII; a lone surrogate becomes U+FFFD.
uint8_t* PutUtf8BeyondAscii(uint8_t* out, const TavrecString* text);
// The measured UTF-8 length, then the bytes.
inline uint8_t* PutText(uint8_t* out, uint32_t bytes, const TavrecString* text)
{
    out = PutVarint(out, bytes);
    const int32_t length = text->length; // a local: a byte store could change the text's length
    if (bytes != static_cast<uint32_t>(length))
        return PutUtf8BeyondAscii(out, text);
    // Four ASCII units a word, narrowed to four bytes.
    static_assert(std::endian::native == std::endian::little, "units are narrowed in memory order");
    int32_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        uint64_t units;
        std::memcpy(&units, text->chars + i, sizeof units);
        const uint32_t bytes4 = static_cast<uint32_t>((units & 0xFF) | (units >> 8 & 0xFF00) | (units >> 16 & 0xFF0000) |
                                                      (units >> 24 & 0xFF000000));
        std::memcpy(out + i, &bytes4, sizeof bytes4);
    }
    for (; i < length; ++i)
        out[i] = static_cast<uint8_t>(text->chars[i]);
    return out + length;
}
}
