/*
 * Packs and unpacks message fields at any bit position in one growing buffer. Writes reserve room,
 * then put bits at the write offset; reads check the unread bits, then advance the read offset.
 * Both rest on one rule: the bits after the write offset in a started byte are zero, so the next
 * write can be or-ed in.
 */
#include "Platform/NetKit/NetKitBitStream.h"

#include <algorithm>
#include <cstring>

NetKitBitStream::NetKitBitStream(const uint8_t* data, uint32_t byteCount)
{
    SetData(data, byteCount);
}

void NetKitBitStream::Reset()
{
    // Old bytes stay in the buffer; a write at a byte boundary assigns its byte rather than
    // or-ing, so they do not leak into new data.
    m_WriteOffset = 0;
    m_ReadOffset = 0;
}

void NetKitBitStream::SetData(const uint8_t* data, uint32_t byteCount)
{
    Reset();
    // Runs after Reset, so growing has no old content to copy.
    ReserveBits(byteCount * 8);
    if (byteCount > 0)
        std::memcpy(m_Data, data, byteCount);
    m_WriteOffset = byteCount * 8;
}

void NetKitBitStream::Grow(uint64_t neededBytes)
{
    // At least doubles, so many small writes cause few copies: needing 257 bytes with room for 256
    // gives 512.
    const uint32_t capacity = uint32_t(std::max<uint64_t>(neededBytes, uint64_t(m_CapacityBytes) * 2));
    std::vector<uint8_t> grown(capacity, 0);
    // Copies before the swap, because m_Data may point into the old heap block, which is freed
    // when this returns. Only bytes holding written bits are copied; the rest start at zero.
    std::memcpy(grown.data(), m_Data, (m_WriteOffset + 7) / 8);
    m_Heap.swap(grown);
    m_Data = m_Heap.data();
    m_CapacityBytes = capacity;
}

// count must be 1 to 32: a count of 0 would end in a shift by 64, which C++ leaves undefined. Five
// bytes at most are gathered, since 7 bits of shift and 32 of value make 39.
bool NetKitBitStream::ReadHighFirst(uint32_t& value, uint32_t count)
{
    if (count > GetNumberOfUnreadBits())
        return false;
    const uint32_t shift = m_ReadOffset & 7;
    const uint8_t* source = m_Data + m_ReadOffset / 8;
    // Only the bytes that hold the bits are read, so nothing past the data is.
    const uint32_t bytes = (shift + count + 7) / 8;
    // The bytes are lined up at the top of the word, the bits already read are shifted out, and
    // the wanted ones moved to the bottom. With shift 6 and count 3, two bytes are loaded, then
    // moved left by 6 and right by 61.
    uint64_t word = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        word |= uint64_t(source[i]) << (56 - 8 * i);
    value = uint32_t((word << shift) >> (64 - count));
    m_ReadOffset += count;
    return true;
}

void NetKitBitStream::WriteBits(const uint8_t* input, uint32_t bitCount)
{
    ReserveBits(bitCount);
    // Whole bytes at a byte boundary are the bytes themselves.
    if ((m_WriteOffset & 7) == 0 && bitCount >= 8)
    {
        const uint32_t bytes = bitCount / 8;
        std::memcpy(m_Data + m_WriteOffset / 8, input, bytes);
        input += bytes;
        m_WriteOffset += bytes * 8;
        bitCount -= bytes * 8;
    }
    // Example: the 3 bits of value 5 at bit 6 of a byte. The byte becomes 0xA0; its top two bits
    // (10) fill the started byte and the last one (1) opens the next as 0x80.
    while (bitCount > 0)
    {
        const uint32_t taken = std::min<uint32_t>(bitCount, 8);
        uint8_t byte = *input++;
        if (taken < 8)
            byte = uint8_t(byte << (8 - taken)); // the lowest bits of a last partial byte, moved up
        const uint32_t shift = m_WriteOffset & 7;
        uint8_t* target = m_Data + m_WriteOffset / 8;
        // Bits after the write position are always zero, so a started byte is or-ed into and a
        // fresh one assigned.
        if (shift == 0)
        {
            *target = byte;
        }
        else
        {
            *target = uint8_t(*target | (byte >> shift));
            if (taken > 8 - shift)
                target[1] = uint8_t(byte << (8 - shift));
        }
        m_WriteOffset += taken;
        bitCount -= taken;
    }
}

bool NetKitBitStream::ReadBit(bool& value)
{
    uint32_t bit = 0;
    if (!ReadHighFirst(bit, 1))
        return false;
    value = bit != 0;
    return true;
}

bool NetKitBitStream::ReadBits(uint8_t* output, uint32_t bitCount)
{
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    if ((m_ReadOffset & 7) == 0 && bitCount >= 8)
    {
        const uint32_t bytes = bitCount / 8;
        std::memcpy(output, m_Data + m_ReadOffset / 8, bytes);
        output += bytes;
        m_ReadOffset += bytes * 8;
        bitCount -= bytes * 8;
    }
    while (bitCount > 0)
    {
        const uint32_t taken = std::min<uint32_t>(bitCount, 8);
        const uint32_t shift = m_ReadOffset & 7;
        const uint8_t* source = m_Data + m_ReadOffset / 8;
        // Only a read that crosses into the next byte looks at it, so nothing past the data is read.
        uint32_t window = uint32_t(source[0]) << 8;
        if (shift + taken > 8)
            window |= source[1];
        *output++ = uint8_t((window >> (16 - shift - taken)) & ((1u << taken) - 1));
        m_ReadOffset += taken;
        bitCount -= taken;
    }
    return true;
}

bool NetKitBitStream::IgnoreBits(uint32_t bitCount)
{
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    m_ReadOffset += bitCount;
    return true;
}

// "hi" goes out as 00 00 00 02 68 69, which is 48 bits.
void NetKitBitStream::WriteString(const char* utf8, uint32_t byteCount)
{
    Write(byteCount);
    WriteBytes(utf8, byteCount);
}

bool NetKitBitStream::ReadString(char* output, uint32_t capacity, uint32_t* length)
{
    // Kept because reading the count moves the position even when the bytes it announces turn out
    // to be missing.
    const uint32_t start = m_ReadOffset;
    uint32_t byteCount = 0;
    // The count comes from the sender: it must fit what the stream still holds.
    if (!Read(byteCount) || uint64_t(byteCount) * 8 > GetNumberOfUnreadBits())
    {
        m_ReadOffset = start;
        return false;
    }
    // With capacity 4 and a 10-byte string, 4 bytes are copied and the other 48 bits skipped, so
    // the next field is read from its right place. No terminator is added.
    const uint32_t kept = byteCount < capacity ? byteCount : capacity;
    ReadBytes(output, kept);
    m_ReadOffset += (byteCount - kept) * 8;
    *length = kept;
    return true;
}

bool NetKitBitStream::ReadString(std::string& output)
{
    const uint32_t start = m_ReadOffset;
    uint32_t byteCount = 0;
    if (!Read(byteCount) || uint64_t(byteCount) * 8 > GetNumberOfUnreadBits())
    {
        m_ReadOffset = start;
        return false;
    }
    output.resize(byteCount);
    ReadBytes(output.data(), byteCount);
    return true;
}

void NetKitBitStream::Write(const NetKitSystemAddress& address)
{
    uint8_t stored[4];
    std::memcpy(stored, &address.binaryAddress, 4);
    for (uint8_t& byte : stored)
        byte = uint8_t(~byte);
    WriteBits(stored, 32);
    Write<uint16_t>(address.port);
}

bool NetKitBitStream::Read(NetKitSystemAddress& address)
{
    // Checking all 48 bits at once means neither read below can fail halfway, so their results are
    // not tested.
    if (GetNumberOfUnreadBits() < 48)
        return false;
    uint8_t stored[4];
    ReadBits(stored, 32);
    for (uint8_t& byte : stored)
        byte = uint8_t(~byte);
    NetKitSystemAddress read;
    std::memcpy(&read.binaryAddress, stored, 4);
    Read<uint16_t>(read.port);
    read.systemIndex = NetKitSystemAddress::kUnassignedIndex;
    address = read;
    return true;
}
