// Fuzzes the deflate and gzip stream layer, which reads bytes from the network: decompressing
// gives what zlib itself decodes from the same bytes (all of it, or a prefix of it when zlib stops
// at an error, with the same status), and compressing the input in chunks, with flushes, gives a
// stream zlib decodes back to the input.
// Slow per input by nature (a few thousand a second): each input opens zlib's streams (their
// windows and tables set up anew): the layer and zlib each decode it, and the layer compresses it
// for zlib to decode back.
//
// Input: a mode byte (bit 0 gzip, bit 1 flush after each write), a byte choosing the size of the
// source's chunks and of the read requests, a byte choosing the write size; the rest is the data.

#include "libtavrec/icalls/DeflateStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace DeflateStream = tavrec::icalls::DeflateStream;

namespace
{
using Bytes = std::vector<uint8_t>;

// Output beyond this is not compared: a small input may expand a thousandfold.
constexpr size_t kOutputLimit = size_t{1} << 20;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// 1 to 4097 bytes, small sizes most often, and the buffer's size.
size_t SizeFrom(uint8_t choice)
{
    static const size_t kSizes[] = {1, 2, 3, 7, 64, 511, 4095, 4096, 4097};
    return choice < 128 ? size_t(choice % 31) + 1 : kSizes[choice % 9];
}

struct Decoded
{
    Bytes bytes;
    int status = 0; // 0: the data ended or was cut; else zlib's error
    bool complete = false;
};

int WindowBits(bool gzip)
{
    return gzip ? 31 : -15;
}

// zlib on its own, given every byte at once.
Decoded ReferenceInflate(const uint8_t* data, size_t size, bool gzip)
{
    Decoded decoded;
    z_stream z{};
    Require(inflateInit2(&z, WindowBits(gzip)) == Z_OK);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    uint8_t chunk[16384];
    while (decoded.bytes.size() < kOutputLimit)
    {
        z.next_out = chunk;
        z.avail_out = sizeof(chunk);
        const int status = inflate(&z, Z_NO_FLUSH);
        decoded.bytes.insert(decoded.bytes.end(), chunk, chunk + (sizeof(chunk) - z.avail_out));
        if (status == Z_STREAM_END)
        {
            decoded.complete = true;
            break;
        }
        if (status == Z_BUF_ERROR)
            break; // the input ended first
        if (status != Z_OK)
        {
            decoded.status = status;
            break;
        }
    }
    inflateEnd(&z);
    return decoded;
}

struct Source
{
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    size_t chunk;
};

int32_t ReadFromSource(uint8_t* buffer, int32_t length, intptr_t handle)
{
    auto* source = reinterpret_cast<Source*>(handle);
    Require(length == DeflateStream::kBufferSize);
    const size_t count = std::min({size_t(length), source->chunk, source->size - source->position});
    std::copy_n(source->data + source->position, count, buffer);
    source->position += count;
    return int32_t(count);
}

int32_t WriteToSink(uint8_t* buffer, int32_t length, intptr_t handle)
{
    Require(length > 0 && length <= DeflateStream::kBufferSize);
    auto* sink = reinterpret_cast<Bytes*>(handle);
    sink->insert(sink->end(), buffer, buffer + length);
    return length;
}

void CheckDecompression(const uint8_t* data, size_t size, bool gzip, size_t chunk)
{
    Source source{data, size, 0, chunk};
    DeflateStream::ZStream* stream = DeflateStream::CreateZStream(false, gzip, &ReadFromSource, intptr_t(&source));
    Require(stream != nullptr);
    Decoded ours;
    Bytes request(chunk);
    int32_t got;
    while (ours.bytes.size() < kOutputLimit && (got = DeflateStream::ReadZStream(stream, request.data(), int32_t(chunk))) > 0)
    {
        Require(size_t(got) <= chunk);
        ours.bytes.insert(ours.bytes.end(), request.begin(), request.begin() + got);
    }
    if (ours.bytes.size() < kOutputLimit)
    {
        ours.status = got;
        // Past the end every read gives 0; after an error the error stays.
        Require(DeflateStream::ReadZStream(stream, request.data(), int32_t(chunk)) == got);
    }
    Require(DeflateStream::CloseZStream(stream) == 0);

    const Decoded reference = ReferenceInflate(data, size, gzip);
    const size_t compared = std::min({ours.bytes.size(), reference.bytes.size(), kOutputLimit});
    Require(std::equal(ours.bytes.begin(), ours.bytes.begin() + long(compared), reference.bytes.begin()));
    if (ours.bytes.size() >= kOutputLimit || reference.bytes.size() >= kOutputLimit)
        return;
    Require(ours.status == reference.status);
    if (reference.status == 0)
        Require(ours.bytes.size() == reference.bytes.size());
    else
        Require(ours.bytes.size() <= reference.bytes.size()); // the failing read's bytes are not handed out
}

void CheckCompression(const uint8_t* data, size_t size, bool gzip, bool flushEachWrite, size_t writeSize)
{
    Bytes sink;
    DeflateStream::ZStream* stream = DeflateStream::CreateZStream(true, gzip, &WriteToSink, intptr_t(&sink));
    Require(stream != nullptr);
    for (size_t i = 0; i < size; i += writeSize)
    {
        const int32_t length = int32_t(std::min(writeSize, size - i));
        Require(DeflateStream::WriteZStream(stream, data + i, length) == length);
        if (flushEachWrite)
            Require(DeflateStream::FlushZStream(stream) == 0);
    }
    Require(DeflateStream::CloseZStream(stream) == 0);
    if (size == 0)
    {
        Require(sink.empty()); // a stream never given input writes nothing
        return;
    }
    const Decoded decoded = ReferenceInflate(sink.data(), sink.size(), gzip);
    Require(decoded.complete && decoded.status == 0 && decoded.bytes == Bytes(data, data + size));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool gzip = (data[0] & 1) != 0;
    const bool flushEachWrite = (data[0] & 2) != 0;
    const size_t readSize = SizeFrom(data[1]);
    const size_t writeSize = SizeFrom(data[2]);
    CheckDecompression(data + 3, size - 3, gzip, readSize);
    CheckCompression(data + 3, size - 3, gzip, flushEachWrite, writeSize);
    return 0;
}
