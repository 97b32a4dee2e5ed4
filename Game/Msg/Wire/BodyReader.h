#pragma once
// The decoder of bodies held in memory (a byte array, or the bytes of a memory stream), which the
// generator's per-class readers string together: a cursor over the bytes, advanced in place, and
// the steps each class's switch on the key byte takes. The rules are those of the stream decoder
// (MessageCoder.cpp), which stays for every other stream: the same reads (WireFormat.h), limits
// and texts, and the same position when a read fails.

#include "Game/Msg/Wire/BodyWriter.h"
#include "Game/Msg/Wire/WireFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace msg::wire::body
{
// A body read to the end of its bytes, not to a length of its own.
constexpr int64_t kWholeBody = -1;

class Reader
{
public:
    Reader(const uint8_t* data, int64_t position, int64_t length)
        : m_Data(data)
        , m_Position(position)
        , m_Length(length)
    {
    }

    int32_t ReadByte() { return m_Position < m_Length ? m_Data[m_Position++] : -1; }
    int32_t ReadByteOrFail()
    {
        if (m_Position >= m_Length)
            ThrowStreamEndedTooEarly();
        return m_Data[m_Position++];
    }
    int64_t Position() const { return m_Position; }
    int64_t Length() const { return m_Length; }
    // Past the end is allowed: the next read finds nothing, and the decoders test the position.
    void Skip(int64_t count) { m_Position += count; }

    // Most values are one byte, and most have five bytes left behind them: those read without a
    // test of the end a byte. The bytes read, the value and the failures are the generic read's.
    uint32_t ReadUInt32()
    {
        if (m_Length - m_Position < 5)
            return reads::UInt32(*this);
        const uint8_t* at = m_Data + m_Position;
        uint32_t value = at[0];
        if (value < 0x80)
        {
            m_Position += 1;
            return value;
        }
        value &= 0x7F;
        for (int32_t i = 1; i < 4; ++i)
        {
            value |= static_cast<uint32_t>(at[i] & 0x7F) << (7 * i);
            if (at[i] < 0x80)
            {
                m_Position += i + 1;
                return value;
            }
        }
        m_Position += 5;
        if (at[4] >= 0x10)
            ThrowLargeVarint32();
        return value | static_cast<uint32_t>(at[4]) << 28;
    }
    uint64_t ReadUInt64()
    {
        if (m_Position < m_Length && m_Data[m_Position] < 0x80)
            return m_Data[m_Position++];
        return reads::UInt64(*this);
    }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt64()); }
    bool ReadBool() { return reads::Bool(*this); }
    float ReadFloat()
    {
        if (m_Length - m_Position >= 4)
        {
            float value;
            std::memcpy(&value, m_Data + m_Position, 4);
            m_Position += 4;
            return value;
        }
        return reads::Float(*this);
    }
    TavrecString* ReadString();

    // The next key's first byte, or -1 where the body ends: at the end of the bytes for a whole
    // body, at its limit for a nested one, whose bytes must not end before it.
    int32_t NextKey(int64_t limit)
    {
        if (limit == kWholeBody)
            return ReadByte();
        if (m_Position >= limit)
            return -1;
        int32_t b = ReadByte();
        if (b < 0)
            ThrowEndOfStream();
        return b;
    }
    // A nested body's limit, from the length before it.
    int64_t BeginNested()
    {
        int64_t length = ReadUInt32();
        return length + m_Position;
    }
    // A nested body must end exactly at its limit.
    void EndNested(int64_t limit) const
    {
        if (m_Position != limit)
            ThrowReadPastLimit();
    }
    // How many more fields of the key follow the one whose value starts here, up to the body's
    // end, counted over keys and skipped values without reading them. Bytes that do not read as
    // keys and values end the count; the decode then fails where it meets them.
    int32_t CountMore(uint64_t key, int64_t limit) const
    {
        const int64_t end = limit == kWholeBody ? m_Length : std::min(limit, m_Length);
        int64_t at = m_Position;
        int32_t count = 0;
        for (uint64_t current = key;;)
        {
            uint64_t length = 0;
            switch (current & 7)
            {
            case 0: length = 1; while (at < end && m_Data[at] >= 0x80) ++at; break;
            case 1: length = 8; break;
            case 2: if (!PeekVarint(at, end, length)) return count; break;
            case 5: length = 4; break;
            default: return count;
            }
            if (length >= static_cast<uint64_t>(end - at))
                return count;
            at += static_cast<int64_t>(length);
            if (!PeekVarint(at, end, current))
                return count;
            count += current == key;
        }
    }
    // The key begun by firstByte that no one-byte case knows, as field << 3 | wire type: a field of
    // 16 and above, or one that the class skips. Field 0 fails.
    uint64_t ReadOtherKey(int32_t firstByte) { return reads::OtherKey(*this, static_cast<uint8_t>(firstByte)); }
    // Skips the value of a key no case knows; in a whole body, a value past the end means the
    // body was cut.
    void SkipOther(uint64_t key, int64_t limit) { reads::SkipUnknown(*this, key, limit == kWholeBody); }

private:
    [[noreturn]] static void ThrowReadPastLimit();
    // A varint at at, moved past; false where it is cut or longer than ten bytes.
    bool PeekVarint(int64_t& at, int64_t end, uint64_t& value) const
    {
        value = 0;
        for (int32_t shift = 0; shift < 70 && at < end; shift += 7)
        {
            const uint8_t b = m_Data[at++];
            value |= static_cast<uint64_t>(b & 0x7F) << (shift < 64 ? shift : 63);
            if (b < 0x80)
                return true;
        }
        return false;
    }

    const uint8_t* m_Data;
    int64_t m_Position;
    int64_t m_Length;
};


// A single nested message: into the one already there (a merge), else into a fresh one, stored
// only once it is whole, as the nested class's constructing form does.
inline void ReadMessage(Reader& in, TavrecObjectHeader* instance, uint32_t offset, TavrecObjectHeader* (*create)(),
                        ReadFunction read)
{
    TavrecObjectHeader* nested = At<TavrecObjectHeader*>(instance, offset);
    if (nested != nullptr)
    {
        read(in, nested, true);
        return;
    }
    nested = create();
    read(in, nested, true);
    At<TavrecObjectHeader*>(instance, offset) = nested;
}

// A list read from empty gets room for every element of its key the body holds, counted ahead, so
// it grows once instead of doubling its way there.
template <class L>
void ReserveForKey(Reader& in, TavrecObjectHeader* list, uint64_t key, int64_t limit)
{
    auto* typed = static_cast<L*>(list);
    if (typed->Count() == 0) [[unlikely]]
        typed->SetInitialCapacity(1 + in.CountMore(key, limit));
}

// An absent list is made before the body is read, present in the result even when empty.
template <class L>
void EnsureList(TavrecObjectHeader* instance, uint32_t offset)
{
    if (At<TavrecObjectHeader*>(instance, offset) == nullptr)
        At<TavrecObjectHeader*>(instance, offset) = New<L>().Get();
}
}
