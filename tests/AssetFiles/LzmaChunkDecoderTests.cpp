// The chunked LZMA decoder against our encoder and independent encoders and decoders.

#include "Platform/System/SanitizerBuild.h"
#include "Runtime/AssetFiles/WebStream/LzmaAllocation.h"
#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"
#include "WebStreamTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace webstreamtest;
using streamwriter::LzmaOptions;
using streamwriter::LzmaSizeForm;

namespace
{
// Decodes a whole body fed in pieces of chunk bytes (0: at once); fails the test on errors.
Bytes DecodeInPieces(const Bytes& body, size_t chunk, uint32_t levelBodySize = 0)
{
    LzmaChunkDecoder decoder;
    const std::string error = decoder.Begin(body.data(), static_cast<uint32_t>(body.size()), levelBodySize);
    EXPECT_EQ("", error);
    Bytes out;
    auto store = [&out](const uint8_t* bytes, uint32_t count)
    {
        out.insert(out.end(), bytes, bytes + count);
        return true;
    };
    const size_t step = chunk == 0 ? body.size() : chunk;
    for (size_t at = kLzmaHeaderSize; at < body.size(); at += step)
        EXPECT_TRUE(decoder.Decode(body.data() + at, std::min(step, body.size() - at), store));
    EXPECT_EQ(decoder.ExpectedSize(), decoder.DecodedSize());
    return out;
}

std::string BeginError(const Bytes& header, uint32_t levelBodySize = 0)
{
    LzmaChunkDecoder decoder;
    return decoder.Begin(header.data(), static_cast<uint32_t>(header.size()), levelBodySize);
}
}

TEST(LzmaChunkDecoder, OutputDoesNotDependOnChunking)
{
    const Bytes data = MakeBytes(600000, 3);
    for (LzmaSizeForm form : {LzmaSizeForm::Stated, LzmaSizeForm::UnknownWithEndMarker})
    {
        LzmaOptions options;
        options.sizeForm = form;
        const Bytes body = streamwriter::LzmaCompress(data, options);
        const uint32_t levelSize = form == LzmaSizeForm::Stated ? 0 : static_cast<uint32_t>(data.size());
        for (size_t chunk : {size_t(1), size_t(1000), size_t(0)})
            EXPECT_EQ(data, DecodeInPieces(body, chunk, levelSize)) << "chunk " << chunk;
    }
}

TEST(LzmaChunkDecoder, BodiesFromIndependentEncoders)
{
    ovrintest::TemporaryFolder folder;
    const Bytes data = MakeBytes(300000, 5);
    ASSERT_TRUE(WriteFile(folder.File("data"), data));
    // xz and Python write an unknown size and an end marker, lzma_alone the real size.
    const struct
    {
        const char* name;
        std::string command;
    } encoders[] = {
        {"xz", "xz --format=lzma -c " + folder.File("data") + " > " + folder.File("xz.lzma")},
        {"python",
         "python3 -c \"import lzma,sys;open(sys.argv[2],'wb').write(lzma.compress(open(sys.argv[1],'rb')"
         ".read(),format=lzma.FORMAT_ALONE))\" " +
             folder.File("data") + " " + folder.File("python.lzma")},
        {"lzma_alone",
         "lzma_alone e " + folder.File("data") + " " + folder.File("lzma_alone.lzma") + " >/dev/null"},
    };
    for (const auto& encoder : encoders)
    {
        SCOPED_TRACE(encoder.name);
        ASSERT_TRUE(RunCommand(encoder.command));
        const Bytes body = ReadFile(folder.File(std::string(encoder.name) + ".lzma"));
        for (size_t chunk : {size_t(1000), size_t(0)})
            EXPECT_EQ(data, DecodeInPieces(body, chunk, static_cast<uint32_t>(data.size())));
    }
}

TEST(LzmaChunkDecoder, IndependentDecodersReadOurBodies)
{
    ovrintest::TemporaryFolder folder;
    const Bytes data = MakeBytes(300000, 9);
    for (LzmaSizeForm form : {LzmaSizeForm::Stated, LzmaSizeForm::UnknownWithEndMarker})
    {
        LzmaOptions options;
        options.sizeForm = form;
        ASSERT_TRUE(WriteFile(folder.File("body.lzma"), streamwriter::LzmaCompress(data, options)));
        const std::string decoders[] = {
            "xz --format=lzma -dc " + folder.File("body.lzma") + " > " + folder.File("out"),
            "python3 -c \"import lzma,sys;open(sys.argv[2],'wb').write(lzma.decompress(open(sys.argv[1],'rb')"
            ".read(),format=lzma.FORMAT_ALONE))\" " +
                folder.File("body.lzma") + " " + folder.File("out"),
            "lzma_alone d " + folder.File("body.lzma") + " " + folder.File("out") + " >/dev/null",
        };
        for (const std::string& command : decoders)
        {
            std::remove(folder.File("out").c_str());
            ASSERT_TRUE(RunCommand(command)) << command;
            EXPECT_EQ(data, ReadFile(folder.File("out"))) << command;
        }
    }
}

TEST(LzmaChunkDecoder, HeaderMessages)
{
    Bytes valid = streamwriter::LzmaCompress(MakeBytes(1000, 1), LzmaOptions{});
    EXPECT_EQ("Invalid Ovrin Web File (LZMA header to short, got 12, needed 13).",
              BeginError(Bytes(valid.begin(), valid.begin() + 12)));

    Bytes badProperties = valid;
    badProperties[0] = 0xE1; // lc/lp/pb beyond 9 * 5 * 5
    EXPECT_EQ(
        "Invalid Ovrin Web File (Couldn't Decode LZMA Header, Error 4, props: e1" +
            [&]
            {
                char hex[9];
                std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", valid[1], valid[2], valid[3], valid[4]);
                return std::string(hex);
            }() +
            ")",
        BeginError(badProperties));

    Bytes unknown = valid;
    std::fill(unknown.begin() + 5, unknown.begin() + 13, 0xFF);
    EXPECT_EQ("Invalid Ovrin Web File (LZMA body of unknown size).", BeginError(unknown));
    EXPECT_EQ("", BeginError(unknown, 1000));

    // A stated size beyond what the stream header's levels promise is refused.
    EXPECT_EQ("Invalid Ovrin Web File (LZMA body size 1000 exceeds the stream's 999 bytes).",
              BeginError(valid, 999));
}

TEST(LzmaChunkDecoder, OnlyTheLowWordOfTheStatedSizeCounts)
{
    const Bytes data = MakeBytes(1000, 1);
    const Bytes valid = streamwriter::LzmaCompress(data, LzmaOptions{});
    for (uint8_t high : {uint8_t(1), uint8_t(0xFF)})
    {
        Bytes body = valid;
        std::fill(body.begin() + 9, body.begin() + 13, high);
        EXPECT_EQ(data, DecodeInPieces(body, 0, 1000)) << int(high);
    }
}

TEST(LzmaChunkDecoder, HugeDictionaryIsNotAllocated)
{
    // A dictionary of nearly 4 GiB for a small body decodes with a dictionary of the cached size.
    const Bytes data = MakeBytes(5000, 2);
    Bytes body = streamwriter::LzmaCompress(data, LzmaOptions{});
    std::fill(body.begin() + 1, body.begin() + 5, 0xFF);
    {
        LzmaChunkDecoder decoder;
        ASSERT_EQ("", decoder.Begin(body.data(), static_cast<uint32_t>(body.size()), 0));
        EXPECT_TRUE(IsCachedLzmaDictionaryInUse()); // cut to exactly the cached size
    }
    EXPECT_FALSE(IsCachedLzmaDictionaryInUse());
    EXPECT_EQ(data, DecodeInPieces(body, 0));
}

TEST(LzmaChunkDecoder, DictionaryGrowsWithTheOutputAndWrapsOnlyAtItsStatedSize)
{
    // A short body that promises a gigabyte with a 4 GiB dictionary holds a dictionary of its own size.
    const Bytes small = MakeBytes(5000, 7);
    LzmaOptions endMarked;
    endMarked.sizeForm = LzmaSizeForm::UnknownWithEndMarker;
    Bytes body = streamwriter::LzmaCompress(small, endMarked);
    std::fill(body.begin() + 1, body.begin() + 5, 0xFF);
    LzmaChunkDecoder decoder;
    ASSERT_EQ("", decoder.Begin(body.data(), static_cast<uint32_t>(body.size()), 1u << 30));
    EXPECT_TRUE(decoder.Decode(body.data() + kLzmaHeaderSize, body.size() - kLzmaHeaderSize,
                               [](const uint8_t*, uint32_t) { return true; }));
    EXPECT_EQ(small.size(), decoder.DecodedSize());
    EXPECT_LE(decoder.DictionaryCapacity(), size_t(65536));
    EXPECT_LT(decoder.DictionaryCapacity(), 2 * small.size()); // grown with the output, not started large

    // Bodies longer than their dictionary: it grows to the stated size, then wraps.
    const Bytes data = MakeBytes(700000, 8);
    for (uint32_t dictionary : {65536u, 1u << 18})
    {
        LzmaOptions options;
        options.dictionarySize = dictionary;
        const Bytes coded = streamwriter::LzmaCompress(data, options);
        for (size_t chunk : {size_t(777), size_t(0)})
            EXPECT_EQ(data, DecodeInPieces(coded, chunk)) << dictionary << " in pieces of " << chunk;
    }
}

TEST(LzmaChunkDecoder, InputPastTheExpectedSizeIsIgnored)
{
    const Bytes data = MakeBytes(70000, 4);
    Bytes body = streamwriter::LzmaCompress(data, LzmaOptions{});
    const Bytes garbage = MakeBytes(5000, 99);
    body.insert(body.end(), garbage.begin(), garbage.end());
    for (size_t chunk : {size_t(1), size_t(0)})
        EXPECT_EQ(data, DecodeInPieces(body, chunk));
}

TEST(LzmaChunkDecoder, CorruptDataFailsAndARefusedStepStops)
{
    const Bytes data = MakeBytes(400000, 6);
    Bytes body = streamwriter::LzmaCompress(data, LzmaOptions{});
    Bytes corrupt = body;
    corrupt[13] = 0xFF; // the range coder's first byte must be 0
    LzmaChunkDecoder decoder;
    ASSERT_EQ("", decoder.Begin(corrupt.data(), static_cast<uint32_t>(corrupt.size()), 0));
    auto keep = [](const uint8_t*, uint32_t) { return true; };
    EXPECT_FALSE(decoder.Decode(corrupt.data() + 13, corrupt.size() - 13, keep));

    LzmaChunkDecoder refusing;
    ASSERT_EQ("", refusing.Begin(body.data(), static_cast<uint32_t>(body.size()), 0));
    EXPECT_FALSE(
        refusing.Decode(body.data() + 13, body.size() - 13, [](const uint8_t*, uint32_t) { return false; }));
    EXPECT_EQ(0u, refusing.DecodedSize());
}

// The fuzz build compiles the packaged decoder without the address checks, so the steps check what
// they hand it: a length one past an exact block is reported, though the decoder, stopping at the
// stated size, never reads that far.
TEST(LzmaChunkDecoderDeathTest, InputRunningPastItsBlockIsReported)
{
#if !defined(OVRIN_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer reports it";
#else
    const Bytes body = streamwriter::LzmaCompress(MakeBytes(5000, 7), LzmaOptions{});
    // glibc's block (not the engine's), of exactly the body's size.
    uint8_t* exact = static_cast<uint8_t*>(std::malloc(body.size()));
    std::memcpy(exact, body.data(), body.size());
    LzmaChunkDecoder decoder;
    ASSERT_EQ("", decoder.Begin(exact, static_cast<uint32_t>(body.size()), 0));
    auto keep = [](const uint8_t*, uint32_t) { return true; };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(decoder.Decode(exact + kLzmaHeaderSize, body.size() - kLzmaHeaderSize + 1, keep),
                 "heap-buffer-overflow");
    EXPECT_TRUE(decoder.Decode(exact + kLzmaHeaderSize, body.size() - kLzmaHeaderSize, keep));
    EXPECT_EQ(decoder.ExpectedSize(), decoder.DecodedSize());
    std::free(exact);
#endif
}

TEST(LzmaChunkDecoder, CachedDictionaryServesOneStreamAtATime)
{
    void* first = LzmaAllocForStreams(kCachedLzmaDictionarySize);
    EXPECT_TRUE(IsCachedLzmaDictionaryInUse());
    void* second = LzmaAllocForStreams(kCachedLzmaDictionarySize);
    EXPECT_NE(first, second);
    LzmaFreeForStreams(second);
    LzmaFreeForStreams(first);
    EXPECT_FALSE(IsCachedLzmaDictionaryInUse());
    void* third = LzmaAllocForStreams(kCachedLzmaDictionarySize);
    EXPECT_EQ(first, third);
    LzmaFreeForStreams(third);
    LzmaFreeForStreams(nullptr);
    FreeCachedLzmaDictionary();
}

TEST(LzmaChunkDecoder, KeptDictionaryGrowsWithItsStreamAndServesTheNext)
{
    FreeCachedLzmaDictionary();
    // Fills the first used bytes, grows the block to size and checks that they stayed.
    const auto grow = [](void* block, size_t used, size_t size)
    {
        std::memset(block, int(used & 0xFF) ^ 0x5A, used);
        uint8_t* grown = static_cast<uint8_t*>(LzmaGrowForStreams(block, used, size));
        EXPECT_NE(nullptr, grown);
        if (grown != nullptr)
        {
            EXPECT_TRUE(std::all_of(grown, grown + used, [used](uint8_t byte) { return byte == (int(used & 0xFF) ^ 0x5A); }));
        }
        return grown;
    };
    uint8_t* grown = grow(LzmaAllocForStreams(4096), 4096, 16384);
    EXPECT_TRUE(IsCachedLzmaDictionaryInUse());
    LzmaFreeForStreams(grown);
    EXPECT_FALSE(IsCachedLzmaDictionaryInUse());

    // The next stream starts small in the grown buffer and grows within its room without moving.
    uint8_t* next = static_cast<uint8_t*>(LzmaAllocForStreams(4096));
    EXPECT_EQ(grown, next);
    EXPECT_EQ(next, LzmaGrowForStreams(next, 4096, 16384));

    // While it is lent, another stream's dictionary is a block of its own, grown by copying.
    void* other = LzmaAllocForStreams(4096);
    EXPECT_NE(static_cast<void*>(next), other);
    LzmaFreeForStreams(grow(other, 4096, 8192));
    EXPECT_TRUE(IsCachedLzmaDictionaryInUse());

    // Past the cached size the dictionary moves out, and the kept buffer is free again.
    uint8_t* large = grow(next, 16384, kCachedLzmaDictionarySize + 4096);
    EXPECT_FALSE(IsCachedLzmaDictionaryInUse());
    LzmaFreeForStreams(large);
    FreeCachedLzmaDictionary();
}

TEST(LzmaChunkDecoder, ProbabilityTableIsKeptBetweenStreamsAndStartsAfreshForEach)
{
    // Literal contexts from one (lc 0, lp 0) to the most (lc 8, lp 4: a 6 MB table), in an order
    // that reuses a table a larger stream left behind; each body is decoded twice in a row.
    ovrintest::TemporaryFolder folder;
    const Bytes data = MakeBytes(100000, 12);
    ASSERT_TRUE(WriteFile(folder.File("data"), data));
    const char* const contexts[] = {"-lc3 -lp0", "-lc8 -lp4", "-lc0 -lp0", "-lc4 -lp2", "-lc8 -lp4"};
    Bytes previous;
    for (const char* context : contexts)
    {
        SCOPED_TRACE(context);
        ASSERT_TRUE(RunCommand("lzma_alone e " + folder.File("data") + " " + folder.File("body.lzma") + " " +
                               context + " >/dev/null 2>&1"));
        const Bytes body = ReadFile(folder.File("body.lzma"));
        EXPECT_EQ(data, DecodeInPieces(body, 0));
        EXPECT_EQ(data, DecodeInPieces(body, 4096));
        EXPECT_FALSE(IsCachedLzmaProbabilityTableInUse());

        // While one stream holds the kept table, another decodes with a table of its own.
        if (!previous.empty())
        {
            LzmaChunkDecoder holder;
            ASSERT_EQ("", holder.Begin(previous.data(), static_cast<uint32_t>(previous.size()), 0));
            EXPECT_TRUE(IsCachedLzmaProbabilityTableInUse());
            EXPECT_EQ(data, DecodeInPieces(body, 1000));
        }
        EXPECT_FALSE(IsCachedLzmaProbabilityTableInUse());
        previous = body;
    }
}
