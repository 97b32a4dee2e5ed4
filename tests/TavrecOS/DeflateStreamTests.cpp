#include "libtavrec/icalls/DeflateStream.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace DeflateStream = tavrec::icalls::DeflateStream;

namespace
{
using Bytes = std::vector<uint8_t>;

// Text-like bytes that compress, with a stretch of noise that does not.
Bytes SampleData(size_t size)
{
    Bytes data(size);
    std::mt19937 random(19);
    const char* words[] = {"tavrec ", "deflate ", "stream ", "of ", "bytes ", "\n"};
    size_t i = 0;
    while (i < size)
    {
        const char* word = words[random() % 6];
        for (const char* c = word; *c != '\0' && i < size; ++c)
            data[i++] = uint8_t(*c);
        if (i > size / 2 && i < size / 2 + 3000)
            for (int k = 0; k < 50 && i < size; ++k)
                data[i++] = uint8_t(random());
    }
    return data;
}

// The managed side of a stream: a source handing out compressed bytes in chunks, or a sink.
struct Peer
{
    Bytes data;
    size_t position = 0;
    size_t chunk = DeflateStream::kBufferSize;
    int calls = 0;
    std::vector<int32_t> lengths;
    bool failWrites = false;
};

int32_t ReadFromPeer(uint8_t* buffer, int32_t length, intptr_t handle)
{
    auto* peer = reinterpret_cast<Peer*>(handle);
    ++peer->calls;
    const size_t count = std::min({size_t(length), peer->chunk, peer->data.size() - peer->position});
    std::copy_n(peer->data.begin() + long(peer->position), count, buffer);
    peer->position += count;
    return int32_t(count);
}

int32_t WriteToPeer(uint8_t* buffer, int32_t length, intptr_t handle)
{
    auto* peer = reinterpret_cast<Peer*>(handle);
    ++peer->calls;
    peer->lengths.push_back(length);
    if (peer->failWrites)
        return -1;
    peer->data.insert(peer->data.end(), buffer, buffer + length);
    return length;
}

Bytes Compress(const Bytes& input, bool gzip, size_t chunk)
{
    Peer sink;
    DeflateStream::ZStream* stream = DeflateStream::CreateZStream(true, gzip, &WriteToPeer, intptr_t(&sink));
    EXPECT_NE(stream, nullptr);
    for (size_t i = 0; i < input.size(); i += chunk)
    {
        const int32_t length = int32_t(std::min(chunk, input.size() - i));
        EXPECT_EQ(DeflateStream::WriteZStream(stream, input.data() + i, length), length);
    }
    EXPECT_EQ(DeflateStream::CloseZStream(stream), 0);
    return sink.data;
}

// Reads with requests of chunk bytes while the source hands out chunk bytes at a time.
Bytes Decompress(const Bytes& compressed, bool gzip, size_t chunk, int32_t* lastStatus = nullptr)
{
    Peer source;
    source.data = compressed;
    source.chunk = chunk;
    DeflateStream::ZStream* stream = DeflateStream::CreateZStream(false, gzip, &ReadFromPeer, intptr_t(&source));
    EXPECT_NE(stream, nullptr);
    Bytes output;
    Bytes buffer(chunk);
    int32_t got;
    while ((got = DeflateStream::ReadZStream(stream, buffer.data(), int32_t(chunk))) > 0)
        output.insert(output.end(), buffer.begin(), buffer.begin() + got);
    if (lastStatus != nullptr)
        *lastStatus = got;
    // Past the end, every read gives 0.
    if (got == 0)
    {
        EXPECT_EQ(DeflateStream::ReadZStream(stream, buffer.data(), int32_t(chunk)), 0);
    }
    EXPECT_EQ(DeflateStream::CloseZStream(stream), 0);
    return output;
}

// Runs a shell filter over the bytes (binary output, so not through the text helper).
Bytes RunFilter(const std::string& command, const Bytes& input)
{
    const ovrintest::TemporaryFolder folder;
    std::ofstream(folder.File("in"), std::ios::binary).write(reinterpret_cast<const char*>(input.data()), long(input.size()));
    const std::string line = command + " < '" + folder.File("in") + "' > '" + folder.File("out") + "'";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    std::ifstream result(folder.File("out"), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
}

std::vector<size_t> ChunkSizes()
{
    std::vector<size_t> sizes;
    for (size_t size = 1; size <= 40; ++size)
        sizes.push_back(size);
    for (size_t size : {63, 64, 65, 511, 1000, 4095, 4096, 4097, 9000, 70000})
        sizes.push_back(size);
    return sizes;
}
}

TEST(DeflateStream, ReadsWhatGzipWroteInEveryChunkSize)
{
    const Bytes data = SampleData(20000);
    const Bytes gzipped = RunFilter("gzip -c -6", data);
    const Bytes raw = RunFilter("python3 -c \"import sys,zlib; c=zlib.compressobj(6, zlib.DEFLATED, -15); "
                                "sys.stdout.buffer.write(c.compress(sys.stdin.buffer.read())+c.flush())\"",
                                data);
    for (size_t chunk : ChunkSizes())
    {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Decompress(gzipped, true, chunk), data);
        EXPECT_EQ(Decompress(raw, false, chunk), data);
    }
}

TEST(DeflateStream, GzipReadsWhatItWroteInEveryChunkSize)
{
    const Bytes data = SampleData(20000);
    for (size_t chunk : ChunkSizes())
    {
        SCOPED_TRACE(chunk);
        const Bytes gzipped = Compress(data, true, chunk);
        ASSERT_GE(gzipped.size(), 18u);
        EXPECT_EQ(gzipped[0], 0x1f);
        EXPECT_EQ(gzipped[1], 0x8b);
        EXPECT_EQ(Decompress(gzipped, true, 4096), data);
        if (chunk <= 3 || chunk >= 4096)
        {
            EXPECT_EQ(RunFilter("gzip -dc", gzipped), data);
        }
        const Bytes raw = Compress(data, false, chunk);
        EXPECT_NE(raw[0], 0x1f);
        EXPECT_EQ(Decompress(raw, false, chunk), data);
    }
}

TEST(DeflateStream, OutputStillHeldWhenTheSourceEndsIsDelivered)
{
    // A long run is a few bytes of input: zlib takes them all while the copy is still pending.
    const Bytes run(100000, 'a');
    const Bytes raw = RunFilter("python3 -c \"import sys,zlib; c=zlib.compressobj(9, zlib.DEFLATED, -15); "
                                "sys.stdout.buffer.write(c.compress(sys.stdin.buffer.read())+c.flush())\"",
                                run);
    ASSERT_LT(raw.size(), 1000u);
    for (size_t chunk : {size_t(1000), size_t(4096), size_t(257), size_t(1)})
        EXPECT_EQ(Decompress(raw, false, chunk).size(), run.size()) << chunk;
}

TEST(DeflateStream, CorruptOrTruncatedInputIsAStatusNotACrash)
{
    const Bytes data = SampleData(5000);
    Bytes corrupt = RunFilter("gzip -c", data);
    int32_t status = 0;
    // A damaged header.
    corrupt[2] = 0x77;
    Decompress(corrupt, true, 100, &status);
    EXPECT_EQ(status, -3);
    // Noise in place of deflate data.
    Bytes noise(3000);
    std::mt19937 random(5);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    status = 0;
    Decompress(noise, false, 512, &status);
    EXPECT_LT(status, 0);
    // An error stays an error, also once the source has nothing more to give (a raw block of the
    // reserved type 3 is the one byte of this stream).
    Peer oneBadByte;
    oneBadByte.data = {0x07};
    DeflateStream::ZStream* stream = DeflateStream::CreateZStream(false, false, &ReadFromPeer, intptr_t(&oneBadByte));
    uint8_t buffer[64];
    constexpr int32_t kDataError = -3;
    EXPECT_EQ(DeflateStream::ReadZStream(stream, buffer, int32_t(sizeof(buffer))), kDataError);
    EXPECT_EQ(DeflateStream::ReadZStream(stream, buffer, int32_t(sizeof(buffer))), kDataError);
    EXPECT_EQ(DeflateStream::CloseZStream(stream), 0);
    // A cut stream gives what it holds, then the end.
    const Bytes whole = RunFilter("gzip -c", data);
    const Bytes cut(whole.begin(), whole.begin() + long(whole.size() / 2));
    const Bytes partial = Decompress(cut, true, 64, &status);
    EXPECT_EQ(status, 0);
    EXPECT_LT(partial.size(), data.size());
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), data.begin()));
}

TEST(DeflateStream, ArgumentsAndCallbacks)
{
    Peer sink;
    EXPECT_EQ(DeflateStream::CreateZStream(true, false, nullptr, 0), nullptr);
    DeflateStream::ZStream* stream = DeflateStream::CreateZStream(true, true, &WriteToPeer, intptr_t(&sink));
    ASSERT_NE(stream, nullptr);
    uint8_t byte = 0;
    EXPECT_EQ(DeflateStream::WriteZStream(nullptr, &byte, 1), DeflateStream::kBadArgument);
    EXPECT_EQ(DeflateStream::WriteZStream(stream, nullptr, 1), DeflateStream::kBadArgument);
    EXPECT_EQ(DeflateStream::WriteZStream(stream, &byte, -1), DeflateStream::kBadArgument);
    EXPECT_EQ(DeflateStream::ReadZStream(stream, &byte, 1), DeflateStream::kBadArgument);
    EXPECT_EQ(DeflateStream::WriteZStream(stream, &byte, 0), 0);
    // Never given input: closing writes nothing at all, not even a header.
    EXPECT_EQ(DeflateStream::CloseZStream(stream), 0);
    EXPECT_EQ(sink.calls, 0);
    EXPECT_EQ(DeflateStream::CloseZStream(nullptr), DeflateStream::kBadArgument);

    // Full buffers go out as they fill, each exactly one buffer long.
    Bytes noise(40000);
    std::mt19937 random(3);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    Peer full;
    stream = DeflateStream::CreateZStream(true, false, &WriteToPeer, intptr_t(&full));
    EXPECT_EQ(DeflateStream::WriteZStream(stream, noise.data(), int32_t(noise.size())), int32_t(noise.size()));
    ASSERT_FALSE(full.lengths.empty());
    for (int32_t length : full.lengths)
        EXPECT_EQ(length, DeflateStream::kBufferSize);
    const size_t beforeFlush = full.data.size();
    EXPECT_EQ(DeflateStream::FlushZStream(stream), 0);
    EXPECT_GT(full.data.size(), beforeFlush);
    EXPECT_EQ(DeflateStream::CloseZStream(stream), 0);
    EXPECT_EQ(Decompress(full.data, false, 333), noise);

    // A failing sink is reported.
    Peer failing;
    failing.failWrites = true;
    stream = DeflateStream::CreateZStream(true, false, &WriteToPeer, intptr_t(&failing));
    EXPECT_EQ(DeflateStream::WriteZStream(stream, noise.data(), int32_t(noise.size())), DeflateStream::kCallbackFailed);
    EXPECT_EQ(DeflateStream::CloseZStream(stream), DeflateStream::kCallbackFailed);

    // Flush on a decompressing stream does nothing; reading 0 bytes gives 0.
    Peer source;
    stream = DeflateStream::CreateZStream(false, false, &ReadFromPeer, intptr_t(&source));
    EXPECT_EQ(DeflateStream::FlushZStream(stream), 0);
    EXPECT_EQ(DeflateStream::ReadZStream(stream, &byte, 0), 0);
    EXPECT_EQ(source.calls, 0);
    EXPECT_EQ(DeflateStream::CloseZStream(stream), 0);

    EXPECT_EQ(DeflateStream::FindFunction("Flush"), reinterpret_cast<const void*>(&DeflateStream::FlushZStream));
    EXPECT_EQ(DeflateStream::FindFunction("Nothing"), nullptr);
}

// Flush with nothing left to flush is zlib's "no progress possible" (Z_BUF_ERROR), not an error:
// a second flush in a row succeeds and sends nothing.
TEST(DeflateStream, FlushWithNothingPendingSucceedsAndSendsNothing)
{
    const Bytes data = SampleData(10000);
    Peer sink;
    DeflateStream::ZStream* stream = DeflateStream::CreateZStream(true, true, &WriteToPeer, intptr_t(&sink));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(DeflateStream::WriteZStream(stream, data.data(), int32_t(data.size())), int32_t(data.size()));
    EXPECT_EQ(DeflateStream::FlushZStream(stream), 0);
    const int callsAfterFlush = sink.calls;
    EXPECT_EQ(DeflateStream::FlushZStream(stream), 0);
    EXPECT_EQ(sink.calls, callsAfterFlush);
    EXPECT_EQ(DeflateStream::CloseZStream(stream), 0);
    EXPECT_EQ(RunFilter("gzip -dc", sink.data), data);
}

// A write that fails leaves zlib no pointer into the caller's bytes: the flush and close that
// follow (the managed stream disposing after the error) must not read them from a buffer that is
// gone.
TEST(DeflateStream, AFailedWriteLeavesNoInputBehind)
{
    Peer failing;
    failing.failWrites = true;
    DeflateStream::ZStream* stream = DeflateStream::CreateZStream(true, false, &WriteToPeer, intptr_t(&failing));
    ASSERT_NE(stream, nullptr);
    {
        Bytes noise(200000); // far more than zlib takes before its first full buffer
        std::mt19937 random(7);
        for (uint8_t& byte : noise)
            byte = uint8_t(random());
        EXPECT_EQ(DeflateStream::WriteZStream(stream, noise.data(), int32_t(noise.size())), DeflateStream::kCallbackFailed);
    }
    // The sink recovers: what follows compresses nothing more of the failed write's bytes.
    failing.failWrites = false;
    EXPECT_EQ(DeflateStream::FlushZStream(stream), 0);
    EXPECT_EQ(DeflateStream::CloseZStream(stream), 0);
}
