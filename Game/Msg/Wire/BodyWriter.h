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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Most texts are ASCII and short. Units are tested and narrowed in blocks of eight (four without
// SSE2); a text of one to two blocks is covered by its first and last block, which overlap, so it
// takes no loop, and one of fewer than four units by its first, middle and last unit.
namespace ascii
{
inline uint64_t Load4(const char16_t* units)
{
    uint64_t word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

// Four ASCII units in memory order, as four bytes.
inline void Narrow4(uint8_t* out, const char16_t* units)
{
    static_assert(std::endian::native == std::endian::little, "units are narrowed in memory order");
    const uint64_t word = Load4(units);
    const uint32_t bytes = static_cast<uint32_t>((word & 0xFF) | (word >> 8 & 0xFF00) | (word >> 16 & 0xFF0000) | (word >> 24 & 0xFF000000));
    std::memcpy(out, &bytes, sizeof bytes);
}

#if defined(__SSE2__)
constexpr int32_t kBlock = 8;
inline __m128i LoadBlock(const char16_t* units)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
}
inline bool BlockIsAscii(__m128i units)
{
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<int16_t>(0xFF80)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
}
inline void NarrowBlock(uint8_t* out, const char16_t* units)
{
    const __m128i block = LoadBlock(units);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block, block));
}
#else
constexpr int32_t kBlock = 4;
inline uint64_t LoadBlock(const char16_t* units)
{
    return Load4(units);
}
inline bool BlockIsAscii(uint64_t units)
{
    return (units & 0xFF80FF80FF80FF80ull) == 0;
}
inline void NarrowBlock(uint8_t* out, const char16_t* units)
{
    Narrow4(out, units);
}
#endif
}

inline bool IsAscii(const char16_t* units, int32_t length)
{
    using namespace ascii;
    if (length < 4)
        return length == 0 || ((units[0] | units[length >> 1] | units[length - 1]) & 0xFF80) == 0;
    if (length < kBlock)
        return ((Load4(units) | Load4(units + length - 4)) & 0xFF80FF80FF80FF80ull) == 0;
    auto any = LoadBlock(units + length - kBlock);
    for (int32_t i = 0; i < length - kBlock; i += kBlock)
        any |= LoadBlock(units + i);
    return BlockIsAscii(any);
}

// The bytes of units that are all ASCII.
inline void NarrowAscii(uint8_t* out, const char16_t* units, int32_t length)
{
    using namespace ascii;
    if (length < 4)
    {
        if (length > 0)
        {
            out[0] = static_cast<uint8_t>(units[0]);
            out[length >> 1] = static_cast<uint8_t>(units[length >> 1]);
            out[length - 1] = static_cast<uint8_t>(units[length - 1]);
        }
        return;
    }
    if (length < kBlock)
    {
        Narrow4(out, units);
        Narrow4(out + length - 4, units + length - 4);
        return;
    }
    for (int32_t i = 0; i < length - kBlock; i += kBlock)
        NarrowBlock(out + i, units + i);
    NarrowBlock(out + length - kBlock, units + length - kBlock);
}

inline bool IsAscii(const TavrecString* text)
{
    return IsAscii(text->chars, text->length);
}

// The UTF-8 length of a text; a lone surrogate counts as the three bytes of U+FFFD.
uint32_t Utf8SizeBeyondAscii(const TavrecString* text);
inline uint32_t Utf8Size(const TavrecString* text)
{
    return IsAscii(text) ? static_cast<uint32_t>(text->length) : Utf8SizeBeyondAscii(text);
}

// The sizes the measure records in writing order (nested messages' and texts'), which the writer
// takes in the same order. Recording one is a test and a store: the buffer grows out of line, and
// is kept for the thread's next body.
class MeasuredSizes
{
public:
    void Clear() { m_Next = m_Begin; }
    void Add(uint32_t size)
    {
        if (m_Next == m_End) [[unlikely]]
            Grow();
        *m_Next++ = size;
    }
    // A place for a size known later (a nested message's, whose own sizes follow it).
    size_t Reserve()
    {
        Add(0);
        return static_cast<size_t>(m_Next - m_Begin) - 1;
    }
    void Set(size_t slot, uint32_t size) { m_Begin[slot] = size; }
    const uint32_t* Data() const { return m_Begin; }

private:
    void Grow();

    std::vector<uint32_t> m_Storage;
    uint32_t* m_Begin = nullptr;
    uint32_t* m_Next = nullptr;
    uint32_t* m_End = nullptr;
};

// A text's size with its key and length. Its UTF-8 length is recorded: the writer needs no second
// pass to know it, nor whether the text is ASCII (then the two lengths are equal).
inline uint64_t AddText(uint32_t keyLength, const TavrecString* text, MeasuredSizes& measuredSizes)
{
    uint32_t bytes = Utf8Size(text);
    measuredSizes.Add(bytes);
    return keyLength + VarintSize(bytes) + bytes;
}

// A nested message's size, recorded before its own, added with its key and length; false for an
// absent element or a body too large, which the streaming encoder handles.
inline bool AddNested(uint32_t keyLength, TavrecObjectHeader* nested, MeasureFunction measure, MeasuredSizes& measuredSizes,
                      uint64_t& size)
{
    if (nested == nullptr)
        return false;
    const size_t slot = measuredSizes.Reserve();
    uint64_t nestedSize = 0;
    if (!measure(nested, measuredSizes, nestedSize) || nestedSize > UINT32_MAX)
        return false;
    measuredSizes.Set(slot, static_cast<uint32_t>(nestedSize));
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
    NarrowAscii(out, text->chars, length);
    return out + length;
}
}
