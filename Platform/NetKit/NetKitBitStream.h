#pragma once
// The kit's bit stream. Fields follow each other bit by bit with no padding, the most significant
// bit of a byte first. Numbers go in network byte order (most significant byte first). An N-bit
// write takes the value's bytes in memory order; a last partial byte gives only its N mod 8 lowest
// bits, the highest of them first. Every read fails, leaving its output untouched and the read
// position where it was, when the stream holds fewer bits than it needs.
//
// The first 256 bytes live inside the stream, so a small message needs no heap memory.

#include "Platform/NetKit/NetKitAddress.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class NetKitBitStream
{
public:
    NetKitBitStream() = default;
    // A stream to read: a copy of the bytes, all of their bits.
    NetKitBitStream(const uint8_t* data, uint32_t byteCount);
    NetKitBitStream(const NetKitBitStream&) = delete;
    NetKitBitStream& operator=(const NetKitBitStream&) = delete;

    // Empties the stream (write and read positions 0); keeps its memory.
    void Reset();
    // Replaces the content with a copy of the bytes; reading starts at bit 0.
    void SetData(const uint8_t* data, uint32_t byteCount);
    // The same with only the first bitCount bits of the bytes, in the stream's own form.
    void SetBits(const uint8_t* data, uint32_t bitCount)
    {
        SetData(data, (bitCount + 7) / 8);
        m_WriteOffset = bitCount;
    }
    // Bits in the stream's own form (as GetData holds them: most significant first, a last
    // partial byte's bits at its top), not right-aligned.
    void WriteStreamBits(const uint8_t* data, uint32_t bitCount)
    {
        WriteBits(data, bitCount / 8 * 8);
        if (bitCount % 8 != 0)
        {
            const uint8_t last = uint8_t(data[bitCount / 8] >> (8 - bitCount % 8));
            WriteBits(&last, bitCount % 8);
        }
    }
    // Fails, moving nothing, when fewer bits are left.
    bool ReadStreamBits(uint8_t* output, uint32_t bitCount)
    {
        if (GetNumberOfUnreadBits() < bitCount)
            return false;
        ReadBits(output, bitCount / 8 * 8);
        if (bitCount % 8 != 0)
        {
            uint8_t last = 0;
            ReadBits(&last, bitCount % 8);
            output[bitCount / 8] = uint8_t(last << (8 - bitCount % 8));
        }
        return true;
    }

    void WriteBit(bool value) { WriteHighFirst(value ? 1 : 0, 1); }

    // A run of short writes with the room for all of them taken at once and no branch per write:
    // the bits are those of the same writes one by one. Nothing else may write to the stream while
    // it lives; the stream's length moves when it ends.
    class Appender
    {
    public:
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;
        ~Appender() { m_Stream.m_WriteOffset = uint32_t(m_Out - m_Stream.m_Data) * 8 + m_PendingBits; }
        // The low count bits of value (1 to 56; no bits above them set), most significant first.
        void Write(uint64_t value, uint32_t count)
        {
            m_Pending = (m_Pending << count) | value;
            m_PendingBits += count;
            // Whole bytes go out; the started one is stored too, its bits after the last zero.
            const uint64_t stored = __builtin_bswap64(m_Pending << (64 - m_PendingBits));
            std::memcpy(m_Out, &stored, 8);
            m_Out += m_PendingBits / 8;
            m_PendingBits %= 8;
        }

    private:
        friend class NetKitBitStream;
        Appender(NetKitBitStream& stream, uint32_t maxBits);
        NetKitBitStream& m_Stream;
        uint8_t* m_Out = nullptr;
        uint64_t m_Pending = 0;
        uint32_t m_PendingBits = 0;
    };
    // For writes of at most maxBits in all.
    Appender Append(uint32_t maxBits) { return Appender(*this, maxBits); }
    // The right-aligned write of bitCount bits from the bytes at input (see the header's note).
    void WriteBits(const uint8_t* input, uint32_t bitCount);
    // A block of bytes copied unchanged, shifted when the stream is not at a byte boundary.
    void WriteBytes(const void* input, uint32_t byteCount) { WriteBits(static_cast<const uint8_t*>(input), byteCount * 8); }
    // Integers and floats in network byte order.
    template <typename T> void Write(T value);
    // The system address's inverted form: the four stored address bytes with every bit inverted,
    // then the port in network byte order (48 bits).
    void Write(const NetKitSystemAddress& address);

    bool ReadBit(bool& value);
    // Reads bitCount bits into the bytes at output as the right-aligned write put them; the unused
    // high bits of a last partial byte are zero.
    bool ReadBits(uint8_t* output, uint32_t bitCount);
    bool ReadBytes(void* output, uint32_t byteCount) { return ReadBits(static_cast<uint8_t*>(output), byteCount * 8); }
    template <typename T> bool Read(T& value);
    // The system index of an address read is the unassigned one.
    bool Read(NetKitSystemAddress& address);
    // Skips bits; fails (moving nothing) when fewer are left.
    bool IgnoreBits(uint32_t bitCount);

    // The kit's string form: the UTF-8 byte count as a uint32 in network byte order, then the
    // bytes as they are, from the current bit position (no compression, no terminator).
    void WriteString(const char* utf8, uint32_t byteCount);
    // Reads one string into output (at most capacity bytes; a longer one is cut there and the rest
    // skipped), its length in *length. Fails, moving nothing, when the count or the bytes it
    // announces are not all in the stream.
    bool ReadString(char* output, uint32_t capacity, uint32_t* length);
    // The same into a string, whole; the count is checked against the stream before any memory is
    // taken.
    bool ReadString(std::string& output);

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetNumberOfBitsUsed() const { return m_WriteOffset; }
    uint32_t GetNumberOfBytesUsed() const { return (m_WriteOffset + 7) / 8; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }
    // Moves the read position; a position past the written bits is clamped to their end.
    void SetReadOffset(uint32_t bitOffset) { m_ReadOffset = bitOffset < m_WriteOffset ? bitOffset : m_WriteOffset; }
    uint32_t GetNumberOfUnreadBits() const { return m_WriteOffset - m_ReadOffset; }

private:
    void ReserveBits(uint32_t extraBits)
    {
        // One spare byte: an unaligned write may touch the byte after its last bit.
        const uint64_t neededBytes = (uint64_t(m_WriteOffset) + extraBits + 7) / 8 + 1;
        if (neededBytes > m_CapacityBytes)
            Grow(neededBytes);
    }
    void Grow(uint64_t neededBytes);
    // The low count bits of value (1 to 32), most significant first: the integer writes' and
    // reads' fast form of the right-aligned write of network-order bytes.
    void WriteHighFirst(uint32_t value, uint32_t count);
    bool ReadHighFirst(uint32_t& value, uint32_t count);
    template <typename T> static auto BitsOf(T value);

    static constexpr uint32_t kInlineBytes = 256;
    uint8_t m_Inline[kInlineBytes] = {};
    std::vector<uint8_t> m_Heap;
    uint8_t* m_Data = m_Inline;
    uint32_t m_CapacityBytes = kInlineBytes;
    uint32_t m_WriteOffset = 0;
    uint32_t m_ReadOffset = 0;
};

inline NetKitBitStream::Appender::Appender(NetKitBitStream& stream, uint32_t maxBits) : m_Stream(stream)
{
    // Room for an eight-byte store at the last byte any write reaches.
    stream.ReserveBits(maxBits + 64);
    m_Out = stream.m_Data + stream.m_WriteOffset / 8;
    m_PendingBits = stream.m_WriteOffset % 8;
    if (m_PendingBits != 0)
        m_Pending = m_Out[0] >> (8 - m_PendingBits);
}

namespace NetKitByteOrder
{
// The value's bytes in network order (most significant first) on this little-endian machine.
template <typename T> inline void ToNetwork(T value, uint8_t (&bytes)[sizeof(T)])
{
    static_assert(std::is_arithmetic_v<T>);
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
}
template <typename T> inline T FromNetwork(const uint8_t (&bytes)[sizeof(T)])
{
    uint8_t host[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        host[i] = bytes[sizeof(T) - 1 - i];
    T value;
    std::memcpy(&value, host, sizeof(T));
    return value;
}
} // namespace NetKitByteOrder

// The value's bits as an unsigned integer of its size.
template <typename T> auto NetKitBitStream::BitsOf(T value)
{
    static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                 std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    Bits bits;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

inline void NetKitBitStream::WriteHighFirst(uint32_t value, uint32_t count)
{
    ReserveBits(count);
    const uint32_t shift = m_WriteOffset & 7;
    uint8_t* target = m_Data + m_WriteOffset / 8;
    // The bits from the top of a 64-bit word, moved down by the bits the current byte holds. Bits
    // after the write position are always zero, so a started byte is or-ed into and a fresh one
    // assigned.
    const uint64_t word = (uint64_t(value) << (64 - count)) >> shift;
    target[0] = uint8_t(shift == 0 ? word >> 56 : target[0] | (word >> 56));
    const uint32_t bytes = (shift + count + 7) / 8;
    for (uint32_t i = 1; i < bytes; ++i)
        target[i] = uint8_t(word >> (56 - 8 * i));
    m_WriteOffset += count;
}

template <typename T> void NetKitBitStream::Write(T value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        WriteBit(value);
    }
    else
    {
        const auto bits = BitsOf(value);
        if constexpr (sizeof(T) == 8)
        {
            WriteHighFirst(uint32_t(bits >> 32), 32);
            WriteHighFirst(uint32_t(bits), 32);
        }
        else
        {
            WriteHighFirst(uint32_t(bits), sizeof(T) * 8);
        }
    }
}

template <typename T> bool NetKitBitStream::Read(T& value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        return ReadBit(value);
    }
    else
    {
        decltype(BitsOf(value)) bits = 0;
        if (GetNumberOfUnreadBits() < sizeof(T) * 8)
            return false;
        if constexpr (sizeof(T) == 8)
        {
            uint32_t high = 0, low = 0;
            ReadHighFirst(high, 32);
            ReadHighFirst(low, 32);
            bits = (uint64_t(high) << 32) | low;
        }
        else
        {
            uint32_t read = 0;
            ReadHighFirst(read, sizeof(T) * 8);
            bits = decltype(bits)(read);
        }
        std::memcpy(&value, &bits, sizeof(T));
        return true;
    }
}
