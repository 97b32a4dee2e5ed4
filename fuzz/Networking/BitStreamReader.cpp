// Reads of every kind over any bytes: the input's first byte says how many operation bytes follow;
// the rest is the stream. Each read must answer what a bit-by-bit reference reader finds, fail
// exactly when too few bits are left, and then leave the read position where it was.
#include "Platform/NetKit/NetKitBitStream.h"
#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/Networking/NetworkViewID.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct ReferenceReader
{
    const uint8_t* data;
    uint32_t bitCount;
    uint32_t position = 0;

    uint32_t Left() const { return bitCount - position; }
    uint32_t Bits(uint32_t count) // at most 32, most significant first
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; ++i, ++position)
            value = (value << 1) | ((data[position / 8] >> (7 - position % 8)) & 1);
        return value;
    }
    // The right-aligned read: little-endian bytes of the value, a last partial byte's low bits.
    uint32_t Field(uint32_t count)
    {
        uint32_t value = 0;
        for (uint32_t byte = 0; count > 0; ++byte)
        {
            const uint32_t taken = count < 8 ? count : 8;
            value |= Bits(taken) << (byte * 8);
            count -= taken;
        }
        return value;
    }
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckViewID(NetKitBitStream& stream, ReferenceReader& reference)
{
    NetworkViewID id(7, 7, 7);
    const uint32_t before = stream.GetReadOffset();
    const bool read = id.Read(stream);
    if (reference.Left() < 16)
    {
        Check(!read && id == NetworkViewID() && stream.GetReadOffset() == before);
        return;
    }
    const ReferenceReader start = reference;
    const bool longForm = reference.Bits(1);
    const bool widest = longForm && reference.Bits(1);
    if (longForm && reference.Left() < (widest ? 62u : 30u))
    {
        Check(!read && id == NetworkViewID() && stream.GetReadOffset() == before);
        reference = start;
        return;
    }
    const bool allocated = reference.Bits(1);
    NetworkViewID expected(0, 0, allocated ? NetworkViewID::kAllocatedID : NetworkViewID::kSceneID);
    if (!widest)
    {
        if (allocated)
            expected.m_ID = reference.Field(longForm ? 29 : 14);
        else
        {
            expected.m_LevelPrefix = reference.Field(longForm ? 15 : 4);
            expected.m_ID = reference.Field(longForm ? 14 : 10);
        }
    }
    Check(read && id == expected && stream.GetReadOffset() == reference.position);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    const size_t opCount = input[0] % 64;
    if (size < 1 + opCount)
        return 0;
    const uint8_t* ops = input + 1;
    const uint8_t* data = input + 1 + opCount;
    const uint32_t dataSize = uint32_t(size - 1 - opCount);
    // An exact-size copy, so a read past the data is one past a heap block.
    std::vector<uint8_t> exact(data, data + dataSize);
    NetKitBitStream stream(exact.data(), dataSize);
    ReferenceReader reference{exact.data(), dataSize * 8};

    for (size_t i = 0; i < opCount; ++i)
    {
        const uint8_t op = ops[i];
        const uint32_t before = stream.GetReadOffset();
        Check(before == reference.position);
        switch (op % 8)
        {
        case 0:
        {
            bool bit = false;
            const bool read = stream.ReadBit(bit);
            Check(read == (reference.Left() >= 1));
            if (read)
                Check(bit == (reference.Bits(1) != 0));
            break;
        }
        case 1:
        {
            // 1 to 32 bits, right-aligned.
            const uint32_t count = 1 + (op / 8) % 32;
            uint8_t bytes[4] = {};
            const bool read = stream.ReadBits(bytes, count);
            Check(read == (reference.Left() >= count));
            if (read)
            {
                uint32_t value = 0;
                std::memcpy(&value, bytes, 4);
                Check(value == reference.Field(count));
            }
            break;
        }
        case 2:
        {
            uint32_t value = 0xA5A5A5A5;
            const bool read = stream.Read(value);
            Check(read == (reference.Left() >= 32));
            Check(read ? value == reference.Bits(32) : value == 0xA5A5A5A5);
            break;
        }
        case 3:
        {
            uint16_t value = 0;
            const bool read = stream.Read(value);
            Check(read == (reference.Left() >= 16));
            if (read)
                Check(value == reference.Bits(16));
            break;
        }
        case 4:
        {
            NetKitSystemAddress address;
            const bool read = stream.Read(address);
            Check(read == (reference.Left() >= 48));
            if (read)
            {
                uint8_t stored[4];
                for (uint8_t& byte : stored)
                    byte = uint8_t(~reference.Bits(8));
                uint32_t expected = 0;
                std::memcpy(&expected, stored, 4);
                Check(address.binaryAddress == expected && address.port == reference.Bits(16));
            }
            else
            {
                Check(address.IsUnassigned());
            }
            break;
        }
        case 5:
        {
            // A block of up to 31 bytes from any bit position.
            const uint32_t count = (op / 8) % 32;
            uint8_t block[32];
            const bool read = stream.ReadBytes(block, count);
            Check(read == (reference.Left() >= count * 8));
            if (read)
                for (uint32_t byte = 0; byte < count; ++byte)
                    Check(block[byte] == reference.Bits(8));
            break;
        }
        case 6: CheckViewID(stream, reference); break;
        case 7:
        {
            const uint32_t count = op / 8;
            const bool skipped = stream.IgnoreBits(count);
            Check(skipped == (reference.Left() >= count));
            if (skipped)
                reference.position += count;
            break;
        }
        }
        if (stream.GetReadOffset() != reference.position)
            Check(stream.GetReadOffset() == before && reference.position == before);
    }

    // What is left, unpacked as state in both modes against a baseline cut from the input.
    const uint32_t rest = stream.GetReadOffset();
    for (bool delta : {false, true})
    {
        stream.SetReadOffset(rest);
        std::vector<uint8_t> newState;
        const uint32_t baselineSize = dataSize < 23 ? dataSize : 23;
        BitstreamPacker packer(stream, delta ? &newState : nullptr, exact.data(), baselineSize, true);
        bool flag = false;
        char byte = 0;
        int32_t number = 0;
        float real = 0;
        NetworkViewID view;
        Vector3f position(0, 0, 0);
        Quaternionf rotation(0, 0, 0, 0);
        packer.Serialize(flag);
        packer.Serialize(byte);
        packer.Serialize(number);
        packer.Serialize(real, kNetworkPositionThreshold);
        packer.Serialize(view);
        packer.Serialize(position, kNetworkPositionThreshold);
        packer.Serialize(rotation, kNetworkRotationThreshold);
        Check(stream.GetReadOffset() <= stream.GetNumberOfBitsUsed());
    }
    return 0;
}
