// The kit's bit stream against a reference writer that spells each field out bit by bit.
#include "Platform/NetKit/NetKitBitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The conventions written the slow way: one bool per bit, most significant bit of a byte first.
struct ReferenceBits
{
    // One entry per bit in stream order, so appending needs no thought about byte boundaries;
    // packing happens only in Bytes.
    std::vector<bool> bits;

    void Bit(bool value) { bits.push_back(value); }
    // The right-aligned N-bit write: bytes in memory order, a last partial byte's lowest bits.
    void RightAligned(const uint8_t* bytes, uint32_t bitCount)
    {
        // Twelve bits of A5 3C give all of A5 (10100101) and then the low four bits of 3C (1100).
        // The bits taken from a partial byte are still written highest first. A count of zero
        // writes nothing.
        for (uint32_t index = 0; bitCount > 0; ++index)
        {
            const uint32_t taken = bitCount < 8 ? bitCount : 8;
            // The index is signed so that the loop can end below zero; an unsigned one would wrap
            // and never stop.
            for (int bit = int(taken) - 1; bit >= 0; --bit)
                bits.push_back((bytes[index] >> bit) & 1);
            bitCount -= taken;
        }
    }
    // Works on the value by shifting, so the host's byte order plays no part, unlike RightAligned,
    // which reads memory. byteCount may be at most 8, as a larger shift of a 64-bit value is
    // undefined.
    void BigEndian(uint64_t value, int byteCount)
    {
        for (int bit = byteCount * 8 - 1; bit >= 0; --bit)
            bits.push_back((value >> bit) & 1);
    }
    std::vector<uint8_t> Bytes() const
    {
        // Rounds up and starts from zero: 9 bits need (9 + 7) / 8 = 2 bytes, and bit 8 becomes
        // 0x80 of the second. The padding is therefore zero, and a stream compared with it must
        // keep its own padding zero as well.
        std::vector<uint8_t> bytes((bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i])
                bytes[i / 8] |= uint8_t(0x80 >> (i % 8));
        return bytes;
    }
};

std::vector<uint8_t> StreamBytes(const NetKitBitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

NetKitSystemAddress LoopbackAddress(uint16_t port)
{
    NetKitSystemAddress address;
    // EXPECT does not leave the function, so a failed parse is reported and the address is still
    // returned to the caller.
    EXPECT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", port, address));
    return address;
}
} // namespace

TEST(NetKitBitStream, WritesTheConventionsExactBytes)
{
    struct Case
    {
        const char* name;
        void (*write)(NetKitBitStream&);
        std::vector<uint8_t> bytes;
        // Checked apart from the bytes, because padding hides the length: 0x80 could be one bit or
        // eight.
        uint32_t bits;
    };
    const Case cases[] = {
        {"int32 in network order", [](NetKitBitStream& s) { s.Write<int32_t>(0x01020304); }, {0x01, 0x02, 0x03, 0x04}, 32},
        {"uint16 in network order", [](NetKitBitStream& s) { s.Write<uint16_t>(0xABCD); }, {0xAB, 0xCD}, 16},
        {"uint64 in network order", [](NetKitBitStream& s) { s.Write<uint64_t>(0x0102030405060708ull); },
         {1, 2, 3, 4, 5, 6, 7, 8}, 64},
        {"float as its IEEE bits", [](NetKitBitStream& s) { s.Write<float>(1.0f); }, {0x3F, 0x80, 0x00, 0x00}, 32},
        {"a true bit is the byte's top bit", [](NetKitBitStream& s) { s.WriteBit(true); }, {0x80}, 1},
        {"a byte after a bit shifts across", [](NetKitBitStream& s) { s.WriteBit(true); s.Write<uint8_t>(0xFF); },
         {0xFF, 0x80}, 9},
        {"10 bits of 0x0345: low byte whole, then the high byte's 2 lowest bits",
         [](NetKitBitStream& s) { const uint16_t v = 0x0345; s.WriteBits(reinterpret_cast<const uint8_t*>(&v), 10); },
         {0x45, 0xC0}, 10},
        {"4 bits of 0x0B", [](NetKitBitStream& s) { const uint8_t v = 0x0B; s.WriteBits(&v, 4); }, {0xB0}, 4},
        {"the inverted address form", [](NetKitBitStream& s) { s.Write(LoopbackAddress(5000)); },
         {0x80, 0xFF, 0xFF, 0xFE, 0x13, 0x88}, 48},
        {"a byte block after three bits", [](NetKitBitStream& s) {
             // The bits 010, then F0 0F, regroup as 01011110 00000001 111, which is 5E 01 and E0
             // after padding: 3 + 16 = 19 bits.
             s.WriteBit(false); s.WriteBit(true); s.WriteBit(false);
             const uint8_t block[] = {0xF0, 0x0F};
             s.WriteBytes(block, 2);
         }, {0x5E, 0x01, 0xE0}, 19},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream stream;
        c.write(stream);
        EXPECT_EQ(StreamBytes(stream), c.bytes) << c.name;
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.name;
    }
}

TEST(NetKitBitStream, MatchesTheReferenceWriterAtEveryBitOffset)
{
    const uint32_t value32 = 0xDEADBEEF;
    const uint8_t odd[3] = {0xA5, 0x3C, 0x7F};
    // Eight leads cover each position within a byte, and widths 1 to 24 cover each partial length
    // of the three source bytes.
    for (uint32_t lead = 0; lead < 8; ++lead)
    {
        for (uint32_t width = 1; width <= 24; ++width)
        {
            NetKitBitStream stream;
            ReferenceBits reference;
            for (uint32_t i = 0; i < lead; ++i)
            {
                stream.WriteBit(i % 2 == 0);
                reference.Bit(i % 2 == 0);
            }
            stream.WriteBits(odd, width);
            reference.RightAligned(odd, width);
            // Whole values follow the odd-width run to show that the write position was left on
            // the right bit; a slip there would shift everything after it.
            stream.Write<uint32_t>(value32);
            reference.BigEndian(value32, 4);
            stream.Write<int16_t>(-2);
            // -2 as a 16-bit two's complement value is 0xFFFE.
            reference.BigEndian(0xFFFE, 2);
            ASSERT_EQ(StreamBytes(stream), reference.Bytes()) << "lead " << lead << " width " << width;

            // Reading back gives the same bits, with the unused high bits of the last byte zero.
            for (uint32_t i = 0; i < lead; ++i)
            {
                bool bit = false;
                ASSERT_TRUE(stream.ReadBit(bit));
                EXPECT_EQ(bit, i % 2 == 0);
            }
            // Filled with a non-zero pattern, so that high bits the read fails to clear show up in
            // the comparison.
            uint8_t back[3] = {0xEE, 0xEE, 0xEE};
            ASSERT_TRUE(stream.ReadBits(back, width));
            for (uint32_t byte = 0; byte < (width + 7) / 8; ++byte)
            {
                // Bits that fall in this byte: for width 13, byte 0 holds 8 and byte 1 holds 5, so
                // 0x3C is expected back as 0x3C & 0x1F = 0x1C. The loop bound keeps byte * 8 below
                // width, so the subtraction cannot wrap.
                const uint32_t bitsHere = width - byte * 8 >= 8 ? 8 : width - byte * 8;
                EXPECT_EQ(back[byte], uint8_t(odd[byte] & ((1u << bitsHere) - 1))) << "lead " << lead << " width " << width;
            }
            uint32_t read32 = 0;
            int16_t read16 = 0;
            ASSERT_TRUE(stream.Read(read32));
            ASSERT_TRUE(stream.Read(read16));
            EXPECT_EQ(read32, value32);
            EXPECT_EQ(read16, -2);
            // Nothing left over means the reads took exactly lead + width + 48 bits.
            EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
        }
    }
}

TEST(NetKitBitStream, AnAppendersRunIsTheSameBitsAsTheWritesOneByOne)
{
    // Fields of 1 to 56 bits; the run starts at every bit offset, over a reused stream's stale
    // bytes, and crosses the inline bytes into the heap.
    std::vector<std::pair<uint64_t, uint32_t>> fields;
    // A fixed seed gives the same fields on every run, so a failure can be repeated.
    uint64_t seed = 0x9E3779B97F4A7C15u;
    for (uint32_t i = 0; i < 120; ++i)
    {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The top six bits give 0 to 63; the remainder and the added 1 bring that to 1 to 56. For
        // example, 60 becomes 60 % 56 + 1 = 5.
        const uint32_t count = 1 + uint32_t(seed >> 58) % 56;
        // The value is cut to its own width, so no field carries bits beyond its count. The shift
        // stays defined because count is at most 56.
        fields.emplace_back((seed >> 3) & ((uint64_t(1) << count) - 1), count);
    }
    for (uint32_t lead = 0; lead < 8; ++lead)
    {
        NetKitBitStream stream;
        // Leaves ones behind in the buffer. A writer that only sets bits and never clears them
        // would let these show through after the Reset, while the reference starts from zeros.
        for (uint32_t i = 0; i < 400; ++i)
            stream.Write<uint8_t>(0xFF);
        stream.Reset();
        ReferenceBits reference;
        for (uint32_t i = 0; i < lead; ++i)
        {
            stream.WriteBit(i % 2 == 0);
            reference.Bit(i % 2 == 0);
        }
        uint32_t total = 0;
        // Append is given the size of the whole run up front, so the widths are summed before any
        // field is written.
        for (const auto& field : fields)
            total += field.second;
        {
            // The inner block ends the appender's life before the stream is written to directly
            // again.
            NetKitBitStream::Appender out = stream.Append(total);
            for (const auto& [value, count] : fields)
                out.Write(value, count);
        }
        // A field goes out as a number, highest bit first, not as right-aligned memory bytes:
        // value 5 in 3 bits is 101.
        for (const auto& [value, count] : fields)
            for (int bit = int(count) - 1; bit >= 0; --bit)
                reference.Bit((value >> bit) & 1);
        stream.Write<uint16_t>(0xBEEF);
        reference.BigEndian(0xBEEF, 2);
        ASSERT_EQ(stream.GetNumberOfBitsUsed(), lead + total + 16) << "lead " << lead;
        ASSERT_EQ(StreamBytes(stream), reference.Bytes()) << "lead " << lead;
    }
}

TEST(NetKitBitStream, ReadsPastTheEndFailWithoutMoving)
{
    const uint8_t data[] = {0x12, 0x34, 0x56};
    struct Case
    {
        const char* name;
        uint32_t skippedBits;
        // Answers true when something went wrong: the read succeeded, or, in the rows that check
        // it, the output variable lost its starting value. The expected answer is therefore false
        // in each row.
        bool (*read)(NetKitBitStream&);
    };
    const Case cases[] = {
        {"int32 from 24 bits", 0, [](NetKitBitStream& s) { int32_t v = 7; return s.Read(v) || v != 7; }},
        {"uint16 from 9 bits", 15, [](NetKitBitStream& s) { uint16_t v = 7; return s.Read(v) || v != 7; }},
        {"a bit at the end", 24, [](NetKitBitStream& s) { bool v = true; return s.ReadBit(v) || !v; }},
        {"an address from 24 bits", 0, [](NetKitBitStream& s) {
             NetKitSystemAddress a; return s.Read(a) || !a.IsUnassigned(); }},
        {"a block of 4 bytes", 0, [](NetKitBitStream& s) { uint8_t b[4] = {}; return s.ReadBytes(b, 4); }},
        {"skipping 25 bits", 0, [](NetKitBitStream& s) { return s.IgnoreBits(25); }},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream stream(data, sizeof data);
        // Sets how much is left of the 24 bits: skipping 15 leaves 9, too few for a uint16, and
        // skipping 24 leaves none.
        ASSERT_TRUE(stream.IgnoreBits(c.skippedBits));
        EXPECT_FALSE(c.read(stream)) << c.name;
        // A failed read must not consume the bits that were there, so the offset stays where the
        // skip left it.
        EXPECT_EQ(stream.GetReadOffset(), c.skippedBits) << c.name;
    }
}

TEST(NetKitBitStream, GrowsPastItsInlineBytesAndKeepsThem)
{
    NetKitBitStream stream;
    // This one bit pushes the words off byte boundaries, so growth happens with a partly filled
    // byte at the end.
    stream.WriteBit(true);
    // The product wraps at 32 bits, and since the multiplier is odd, the thousand values all
    // differ; a lost or swapped word cannot go unnoticed.
    for (uint32_t i = 0; i < 1000; ++i)
        stream.Write<uint32_t>(i * 2654435761u);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 32000u);
    bool first = false;
    ASSERT_TRUE(stream.ReadBit(first));
    EXPECT_TRUE(first);
    for (uint32_t i = 0; i < 1000; ++i)
    {
        uint32_t value = 0;
        ASSERT_TRUE(stream.Read(value));
        ASSERT_EQ(value, i * 2654435761u) << i;
    }
    stream.Reset();
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    // Written after the Reset of a grown stream: it must land at bit 0, with none of the earlier
    // words counted.
    stream.Write<uint8_t>(0x42);
    EXPECT_EQ(StreamBytes(stream), std::vector<uint8_t>{0x42});
}

TEST(NetKitAddress, TextFormsAndHostParsing)
{
    EXPECT_EQ(NetKitSystemAddress::Unassigned().ToString(), "UNASSIGNED_SYSTEM_ADDRESS");
    EXPECT_EQ(LoopbackAddress(7777).ToString(), "127.0.0.1:7777");
    EXPECT_EQ(LoopbackAddress(7777).ToString(false), "127.0.0.1");
    EXPECT_EQ(NetKitGUID{}.ToString(), "UNASSIGNED_RAKNET_GUID");
    EXPECT_EQ(NetKitGUID{1234567890123ull}.ToString(), "1234567890123");

    struct Case
    {
        const char* text;
        bool parsed;
        const char* asText;
    };
    // Text without a port takes the 25000 passed in. A port above 65535 is refused rather than
    // wrapped, and a colon with nothing after it is an error, not a request for the default.
    // Failures must leave the address unassigned.
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1:25000"},
        {"10.1.2.3:80", true, "10.1.2.3:80"},
        {"localhost", true, "127.0.0.1:25000"},
        {"localhost:9", true, "127.0.0.1:9"},
        {"10.1.2.3:70000", false, ""},
        {"10.1.2.3:", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        NetKitSystemAddress address;
        EXPECT_EQ(NetKitParseHostText(c.text, 25000, address), c.parsed) << c.text;
        if (c.parsed)
            EXPECT_EQ(address.ToString(), c.asText) << c.text;
        else
            EXPECT_TRUE(address.IsUnassigned()) << c.text;
    }
    // Equality ignores the kit's system index.
    NetKitSystemAddress indexed = LoopbackAddress(1);
    // An address that differs only in this index must still compare equal, while a different port
    // must not.
    indexed.systemIndex = 3;
    EXPECT_EQ(indexed, LoopbackAddress(1));
    EXPECT_NE(LoopbackAddress(2), LoopbackAddress(1));
}

TEST(NetKitBitStream, StringsAreACountedByteRunCutAtTheReadersCapacity)
{
    NetKitBitStream stream;
    stream.WriteBit(true); // off a byte boundary
    stream.WriteString("hello", 5);
    stream.WriteString("abcdefgh", 8);
    stream.Write(int32_t(7));
    // Each string costs a 32-bit count plus 8 bits per character, with no terminator and no
    // alignment: 33 + 40 + 32 + 64 + 32 = 201 bits.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 32 + 40 + 32 + 64 + 32);
    bool bit = false;
    ASSERT_TRUE(stream.ReadBit(bit));
    char text[8] = {};
    uint32_t length = 0;
    ASSERT_TRUE(stream.ReadString(text, sizeof(text), &length));
    EXPECT_EQ(std::string(text, length), "hello");
    // A longer string is cut at the capacity, the rest skipped.
    ASSERT_TRUE(stream.ReadString(text, 3, &length));
    EXPECT_EQ(std::string(text, length), "abc");
    int32_t after = 0;
    ASSERT_TRUE(stream.Read(after));
    EXPECT_EQ(after, 7);

    // A count past the end of the stream fails and moves nothing.
    NetKitBitStream shortStream;
    // The count promises 100 bytes and only 2 follow. The offset has to return to 0, so the count
    // already read is given back too.
    shortStream.Write(uint32_t(100));
    shortStream.WriteBytes("xy", 2);
    EXPECT_FALSE(shortStream.ReadString(text, sizeof(text), &length));
    EXPECT_EQ(shortStream.GetReadOffset(), 0u);
}
