// LZMA decoding of a 20 MB body against xz on the same body, and CRC-32 against zlib's.

#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"
#include "tools/StreamWriter/StreamWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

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
        std::atexit([] { std::remove(CompressedFile().c_str()); });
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

void Crc32(benchmark::State& state)
{
    const streamwriter::Bytes& body = Body();
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC32Finalize(CRC32Update(CRC32InitialValue(), body.data(), body.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(Crc32)->Unit(benchmark::kMillisecond);

void Crc32Zlib(benchmark::State& state)
{
    const streamwriter::Bytes& body = Body();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, body.data(), static_cast<uInt>(body.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(Crc32Zlib)->Unit(benchmark::kMillisecond);
}
