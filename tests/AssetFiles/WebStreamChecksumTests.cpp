// CRC-32 and SHA-1 against their published vectors and against zlib.

#include "Runtime/AssetFiles/WebStream/Checksums.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// Takes the running value through its three stages. Only the finalized value can be compared with
// published CRCs.
uint32_t Crc(const std::string& text)
{
    return CRC32Finalize(CRC32Update(CRC32InitialValue(), text.data(), text.size()));
}

std::string Sha1(const std::string& text)
{
    std::string out;
    ComputeSHA1HexString(out, text.data(), text.size());
    return out;
}
}

TEST(WebStreamChecksums, Crc32PublishedVectors)
{
    EXPECT_EQ(0xFFFFFFFFu, CRC32InitialValue());
    EXPECT_EQ(0u, Crc(""));
    EXPECT_EQ(0xCBF43926u, Crc("123456789"));
    EXPECT_EQ(0x414FA339u, Crc("The quick brown fox jumps over the lazy dog"));
}

TEST(WebStreamChecksums, Crc32MatchesZlibForEveryLengthAndSplitAndEmptyPieces)
{
    // The fixed seed gives the same bytes on each run, so a failing length and split can be
    // repeated.
    std::vector<uint8_t> data(4099);
    std::mt19937 random(7);
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(random());
    // The lengths lie below, at and above 8, and the longest, 4099, is no multiple of it, which
    // leaves odd bytes at the end.
    for (size_t length : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(63), size_t(4099)})
    {
        const uLong expected = crc32(0, data.data(), static_cast<uInt>(length));
        // The step is at least 1, so the loop ends. For length 9 it is 9 / 5 + 1 = 2, giving
        // splits 0, 2, 4, 6 and 8; split 0 makes the first piece empty.
        for (size_t split = 0; split <= length; split += length / 5 + 1)
        {
            uint32_t crc = CRC32Update(CRC32InitialValue(), data.data(), split);
            crc = CRC32Update(crc, nullptr, 0); // an empty piece leaves the running value alone
            crc = CRC32Update(crc, data.data() + split, length - split);
            EXPECT_EQ(expected, CRC32Finalize(crc)) << length << " split " << split;
        }
    }
}

TEST(WebStreamChecksums, Crc32OfConcatenationsAndSpansFromPrefixes)
{
    std::vector<uint8_t> data(300000);
    std::mt19937 random(9);
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(random());
    const auto crcOf = [&data](size_t begin, size_t end)
    { return CRC32Finalize(CRC32Update(CRC32InitialValue(), data.data() + begin, end - begin)); };
    // Ranges are half open, so {5, 5} is empty. The others cover the whole data, single bytes and
    // the very last byte.
    const struct
    {
        size_t begin, end;
    } spans[] = {{0, 0}, {0, 1}, {5, 5}, {0, 300000}, {1, 299999}, {4096, 4097}, {1000, 102400}, {299999, 300000}};
    for (const auto& span : spans)
    {
        SCOPED_TRACE(testing::Message() << span.begin << ".." << span.end);
        const uint32_t length = static_cast<uint32_t>(span.end - span.begin);
        EXPECT_EQ(crcOf(0, span.end), CRC32Concatenate(crcOf(0, span.begin), crcOf(span.begin, span.end), length));
        // The reverse of concatenation: from the CRCs of two prefixes and the span's length it
        // gets the span's own CRC without reading its bytes.
        EXPECT_EQ(crcOf(span.begin, span.end), CRC32OfSpan(crcOf(0, span.begin), crcOf(0, span.end), length));
        // From prefixes that start elsewhere than the sequence's first byte.
        EXPECT_EQ(crcOf(span.begin, span.end), CRC32OfSpan(crcOf(span.begin / 2, span.begin),
                                                           crcOf(span.begin / 2, span.end), length));
    }
    // The same span over and over, as the chain of a directory listing one range many times.
    uint32_t repeated = CRC32InitialValue();
    // Concatenation works on finalized values, so the chain starts from the CRC of nothing, which
    // is 0, while the running value starts unfinalized.
    uint32_t chained = CRC32Finalize(CRC32InitialValue());
    for (int i = 0; i < 5; ++i)
    {
        repeated = CRC32Update(repeated, data.data() + 10, 70000);
        chained = CRC32Concatenate(chained, crcOf(10, 70010), 70000);
    }
    EXPECT_EQ(CRC32Finalize(repeated), chained);
}

TEST(WebStreamChecksums, Sha1PublishedVectors)
{
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", Sha1(""));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Sha1("abc"));
    // These 56 bytes leave no room in a 64-byte block for the padding and length, so a second
    // block is needed.
    EXPECT_EQ("84983e441c3bd26ebaae4aa1f95129e5e54670f1",
              Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    // A million bytes are exactly 15625 blocks of 64, so the padding forms a block of its own.
    EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", Sha1(std::string(1000000, 'a')));
}
