#pragma once
// Packed bit vectors: items of a fixed bit width stored one after another from bit 0 of byte 0
// upward, with no gaps. Three forms share the stored type name "PackedBitVector": unsigned
// integers, floats quantised over [start, start + range], and rotations in 32-bit groups. Readers
// of stored data take only the items whose bits lie inside "m_Data", whatever "m_NumItems" says.

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstdint>
#include <vector>

inline constexpr uint32_t kMaxPackedBitSize = 32;

// Bits of the stream: appends or takes items LSB first.
void AppendPackedBits(std::vector<uint8_t>& data, uint64_t& bitPosition, uint32_t value, uint32_t bitCount);
// The bitCount (at most 32) bits at bitPosition of the byteCount bytes at data; the caller keeps
// them inside.
uint32_t ReadPackedBits(const uint8_t* data, size_t byteCount, uint64_t bitPosition, uint32_t bitCount);
// Items of bitSize bits whose bits lie whole in byteCount bytes (every item when bitSize is 0).
uint32_t PackedItemsWithinBytes(uint32_t itemCount, size_t byteCount, uint32_t bitSize);

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    // Bit size: the fewest bits that hold the largest value.
    void Pack(const uint32_t* values, uint32_t count);
    // The items inside "m_Data" (none for a bit size above 32).
    uint32_t GetReadableItemCount() const;
    // Reads min(count, readable items) items into out; answers how many.
    uint32_t Unpack(uint32_t* out, uint32_t count) const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        transfer.Align();
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    void Pack(const float* values, uint32_t count, uint32_t bitSize);
    uint32_t GetReadableItemCount() const;
    // Reads items first, first + 1 ... (at most count, none past the readable ones); answers how many.
    uint32_t Unpack(float* out, uint32_t count, uint64_t first = 0) const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Range);
        TRANSFER(m_Start);
        TRANSFER(m_Data);
        transfer.Align();
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

// One 32-bit group per rotation: 3 header bits naming the largest component (bit 2: it is
// negative), then the other three with 9, 10 and 10 bits (9 for the one after the omitted one).
struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;

    void Pack(const Quaternionf* values, uint32_t count);
    uint32_t GetReadableItemCount() const;
    uint32_t Unpack(Quaternionf* out, uint32_t count) const;

    static uint32_t PackQuaternion(const Quaternionf& q);
    static Quaternionf UnpackQuaternion(uint32_t group);

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        transfer.Align();
    }
};
