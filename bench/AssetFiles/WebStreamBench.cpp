// LZMA decoding of a 20 MB body against xz on the same body, a whole web stream into memory against
// xz, and CRC-32 against a table-driven one.

#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"
#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/StreamWriter/StreamWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace
{
constexpr size_t kBodySize = 20u << 20;

// Text-like content that compresses about as well as serialized assets do.
const streamwriter::Bytes& Body()
{
    static const streamwriter::Bytes body = []
    {
        streamwriter::Bytes bytes(kBodySize);
        std::mt19937 random(11);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>((random() % 8 == 0) ? random() : 'a' + (i / 64 + i % 7) % 26);
        return bytes;
    }();
    return body;
}

const streamwriter::Bytes& Compressed()
{
    static const streamwriter::Bytes compressed = []
    {
        streamwriter::LzmaOptions options;
        options.dictionarySize = 8u << 20;
        return streamwriter::LzmaCompress(Body(), options);
    }();
    return compressed;
}

// The LZMA body in a file for xz, removed at exit.
const std::string& CompressedFile()
{
    static const std::string path = []
    {
        std::string name = "/tmp/ovrin-bench-body-" + std::to_string(getpid()) + ".lzma";
        FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(Compressed().data(), 1, Compressed().size(), file);
        std::fclose(file);
        static const RemovedAtExit s_Removal{name};
        return name;
    }();
    return path;
}

double XzSeconds()
{
    const std::string command = "xz -d --format=lzma -c " + CompressedFile() + " > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DecodeLzmaBody(benchmark::State& state)
{
    const streamwriter::Bytes& compressed = Compressed();
    const size_t chunk = static_cast<size_t>(state.range(0));
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        LzmaChunkDecoder decoder;
        decoder.Begin(compressed.data(), static_cast<uint32_t>(compressed.size()), 0);
        size_t produced = 0;
        for (size_t at = kLzmaHeaderSize; at < compressed.size(); at += chunk)
            decoder.Decode(compressed.data() + at, std::min(chunk, compressed.size() - at),
                           [&produced](const uint8_t*, uint32_t count)
                           {
                               produced += count;
                               return true;
                           });
        benchmark::DoNotOptimize(produced);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
    // Above 1: faster than xz (which also pays for starting a process and writing a pipe).
    state.counters["speed_vs_xz"] = XzSeconds() / (seconds / double(state.iterations()));
}
BENCHMARK(DecodeLzmaBody)->Arg(131072)->Arg(1 << 30)->Unit(benchmark::kMillisecond);

void DecodeLzmaBodyWithXz(benchmark::State& state)
{
    CompressedFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(XzSeconds());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
BENCHMARK(DecodeLzmaBodyWithXz)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CRC-32 a user would write: one 256-entry table, one byte a step.
[[gnu::noinline]] uint32_t TableDrivenCrc32(const uint8_t* bytes, size_t count)
{
    static const auto table = []
    {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            entries[i] = value;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The engine's CRC-32 (zlib's, behind the running-register form) against the table-driven one: a
// checksum of another code. Both sides checksum the same piece of the body, small enough to stay
// in the cache, many times in turns, so the comparison reads the code and not the memory the
// machine's other work shares.
void BM_Crc32_VsTableDrivenCrc32(benchmark::State& state)
{
    const uint8_t* piece = Body().data();
    const size_t pieceSize = 64u << 10;
    if (CRC32Finalize(CRC32Update(CRC32InitialValue(), piece, pieceSize)) != TableDrivenCrc32(piece, pieceSize))
        state.SkipWithError("the two sides disagree on the checksum");
    PairedSideBySide(
        state, 200, double(pieceSize), 1.0,
        [&] { benchmark::DoNotOptimize(CRC32Finalize(CRC32Update(CRC32InitialValue(), piece, pieceSize))); },
        [&] { benchmark::DoNotOptimize(TableDrivenCrc32(piece, pieceSize)); });
}
BENCHMARK(BM_Crc32_VsTableDrivenCrc32);

// The CRC check of a raw stream whose directory lists one range over the whole body again and
// again, as a hostile download may, against zlib's crc32 over the body once. Arguments: body size,
// entries. The check reads the body once whatever the count; the goal allows the per-entry steps
// (about 150 ns each), which a small body cannot hide.
void BM_CheckCrcOfRepeatedRanges_VsOneCrcOfTheBody(benchmark::State& state)
{
    const uint32_t bodySize = uint32_t(state.range(0));
    const uint32_t entries = uint32_t(state.range(1));
    streamwriter::Bytes directory;
    streamwriter::AppendBigEndianU32(directory, entries);
    for (uint32_t i = 0; i < entries; ++i)
    {
        streamwriter::AppendCString(directory, "a");
        streamwriter::AppendBigEndianU32(directory, 0);
        streamwriter::AppendBigEndianU32(directory, bodySize);
    }
    streamwriter::Bytes body(Body().begin(), Body().begin() + long(bodySize));
    std::copy(directory.begin(), directory.end(), body.begin()); // the arguments leave room for it
    UncompressedFileStream stream;
    stream.SetExpectedSize(bodySize);
    stream.Write(body.data(), bodySize);
    stream.Finish();
    if (stream.GetFiles().size() != entries)
        state.SkipWithError("directory not read");
    stream.SetExpectedCRC(1); // never the CRC of these bytes: every check computes it in full
    PairedSideBySide(
        state, 5, double(bodySize), 2.0, [&] { stream.CheckCRC(); },
        [&] { benchmark::DoNotOptimize(crc32_z(0, body.data(), bodySize)); });
}
BENCHMARK(BM_CheckCrcOfRepeatedRanges_VsOneCrcOfTheBody)
    ->Args({1 << 20, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A whole compressed web stream (its directory and inner files) arriving in network-sized pieces
// and decoded into memory with its CRC checked, against xz decoding the same LZMA body. The goal
// is 0.9 of xz's throughput.
void BM_WebStreamIntoMemory_VsXz(benchmark::State& state)
{
    static const std::vector<streamwriter::InnerFile> files = []
    {
        const streamwriter::Bytes& body = Body();
        std::vector<streamwriter::InnerFile> inner;
        const size_t part = body.size() / 4;
        for (size_t i = 0; i < 4; ++i)
            inner.push_back({"CAB-file" + std::to_string(i), streamwriter::Bytes(body.begin() + long(i * part),
                                                                                  body.begin() + long((i + 1) * part))});
        return inner;
    }();
    static const streamwriter::Bytes compressed = []
    {
        streamwriter::LzmaOptions options;
        options.dictionarySize = 8u << 20;
        return streamwriter::LzmaCompress(streamwriter::BuildBody(files), options);
    }();
    static const std::string path = []
    {
        std::string name = "/tmp/ovrin-bench-stream-" + std::to_string(getpid()) + ".lzma";
        FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(compressed.data(), 1, compressed.size(), file);
        std::fclose(file);
        static const RemovedAtExit s_Removal{name};
        return name;
    }();
    uint32_t crc = CRC32InitialValue();
    for (const streamwriter::InnerFile& file : files)
        crc = CRC32Update(crc, file.bytes.data(), file.bytes.size());
    const size_t piece = 128u << 10;
    const std::string command = "xz --format=lzma -dc " + path + " > /dev/null";
    // A single run swings with the page faults of its fresh buffers and with what else the machine
    // runs, by up to twice its time: the runs are compared in pairs.
    PairedSideBySide(
        state, 3, double(kBodySize), 1.0 / 0.9,
        [&]
        {
            CompressedFileStreamMemory stream;
            stream.SetExpectedCRC(CRC32Finalize(crc));
            for (size_t at = 0; at < compressed.size(); at += piece)
                stream.Write(compressed.data() + at, uint32_t(std::min(piece, compressed.size() - at)));
            stream.Finish();
            if (!stream.GetErrorText().empty())
                state.SkipWithError(stream.GetErrorText().c_str());
        },
        [&]
        {
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("xz failed");
        });
}
BENCHMARK(BM_WebStreamIntoMemory_VsXz)->Unit(benchmark::kMillisecond)->UseRealTime();
}
