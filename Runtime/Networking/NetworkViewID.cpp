/*
 * Packs a view ID into 16 or 32 bits and reads it back. The writer puts a form bit, a second form
 * bit in the long form, a type bit and then the fields, and the reader takes them in the same
 * order, so the two must change together.
 */
#include "Runtime/Networking/NetworkViewID.h"

#include "Platform/NetKit/NetKitBitStream.h"

#include <cstdio>
#include <cstring>

namespace
{
// An N-bit field goes as the low N bits of the value's little-endian bytes.
void WriteViewIDField(NetKitBitStream& stream, uint32_t value, uint32_t bitCount)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    stream.WriteBits(bytes, bitCount);
}

uint32_t ReadViewIDField(NetKitBitStream& stream, uint32_t bitCount)
{
    // A field narrower than 32 bits does not fill all four bytes; the zeros keep the rest from
    // adding to the value.
    uint8_t bytes[4] = {};
    stream.ReadBits(bytes, bitCount);
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}
} // namespace

bool NetworkViewID::FitsCompactForm() const
{
    if (m_Type == kSceneID)
        return m_ID < 16384 && m_LevelPrefix < 32768;
    return m_ID < kAllocatedIDLimit;
}

bool NetworkViewID::Write(NetKitBitStream& stream) const
{
    if (!FitsCompactForm())
        return false;
    const bool scene = m_Type == kSceneID;
    // Both forms fill whole bytes: short is 1 + 1 + 4 + 10 or 1 + 1 + 14 = 16 bits, long is 2 + 1
    // + 15 + 14 or 2 + 1 + 29 = 32. Scene ID 1023 with prefix 15 goes short; ID 1024 or prefix 16
    // needs the long form.
    const bool shortForm = scene ? m_ID < 1024 && m_LevelPrefix <= 15 : m_ID < 16384;
    if (shortForm)
    {
        stream.WriteBit(false);
    }
    else
    {
        stream.WriteBit(true);
        stream.WriteBit(false);
    }
    stream.WriteBit(!scene);
    if (scene)
    {
        WriteViewIDField(stream, m_LevelPrefix, shortForm ? 4 : 15);
        WriteViewIDField(stream, m_ID, shortForm ? 10 : 14);
    }
    else
    {
        WriteViewIDField(stream, m_ID, shortForm ? 14 : 29);
    }
    return true;
}

bool NetworkViewID::Read(NetKitBitStream& stream)
{
    *this = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    const uint32_t start = stream.GetReadOffset();
    bool longForm = false;
    stream.ReadBit(longForm);
    bool widest = false;
    if (longForm)
    {
        stream.ReadBit(widest);
        // Two bits are read by now, so 30 of 32 must remain, or 62 of 64.
        if (stream.GetNumberOfUnreadBits() < (widest ? 62u : 30u))
        {
            stream.SetReadOffset(start);
            return false;
        }
    }
    bool allocated = false;
    stream.ReadBit(allocated);
    m_Type = allocated ? kAllocatedID : kSceneID;
    if (widest)
        return true;
    if (allocated)
    {
        m_ID = ReadViewIDField(stream, longForm ? 29 : 14);
    }
    else
    {
        m_LevelPrefix = ReadViewIDField(stream, longForm ? 15 : 4);
        m_ID = ReadViewIDField(stream, longForm ? 14 : 10);
    }
    return true;
}

std::string NetworkViewID::ToString() const
{
    char text[64];
    if (m_Type == kSceneID)
        std::snprintf(text, sizeof text, "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(text, sizeof text, "AllocatedID: %u", m_ID);
    return text;
}
