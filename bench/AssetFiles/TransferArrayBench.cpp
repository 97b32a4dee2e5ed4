// Array transfers against a plain memcpy of the same bytes: plain arrays move as one block, so
// writing and reading them should cost close to the copy itself; arrays of structs go value by value.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "tools/ContentWriter/SampleTypes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Serializes into the caller's buffer, then returns the bytes by value, so the caller holds a copy
// independent of that buffer. CompleteWriting has to come before the return, when the writer is
// finished with the buffer.
template <class Element>
std::vector<uint8_t> WriteArray(std::vector<Element>& values, std::vector<uint8_t>& buffer)
{
    MemoryCacheWriter cacher(buffer);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(cacher);
    transfer.Transfer(values, "values");
    transfer.GetCachedWriter().CompleteWriting();
    return buffer;
}

// The inverse of WriteArray, with the same element type and flags of 0. The bytes must stay alive
// until End, because the reader works over them directly.
template <class Element>
void ReadArray(const std::vector<uint8_t>& bytes, std::vector<Element>& values)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    transfer.Transfer(values, "values");
    transfer.GetCachedReader().End();
}

void BM_MemcpyFloats(benchmark::State& state)
{
    std::vector<float> source(size_t(state.range(0)), 1.5f);
    std::vector<float> target(source.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(float));
        // Marks the target as used and memory as observed, so the compiler cannot drop the
        // repeated copy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * int64_t(sizeof(float)));
}

void BM_WriteFloatArray(benchmark::State& state)
{
    std::vector<float> values(size_t(state.range(0)), 1.5f);
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so later iterations can write without growing the buffer
        // again.
        buffer.clear();
        benchmark::DoNotOptimize(WriteArray(values, buffer).data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * int64_t(sizeof(float)));
}

void BM_ReadFloatArray(benchmark::State& state)
{
    std::vector<float> values(size_t(state.range(0)), 1.5f);
    std::vector<uint8_t> buffer;
    const std::vector<uint8_t> bytes = WriteArray(values, buffer);
    // Declared outside the loop so that its storage can be reused between iterations.
    std::vector<float> read;
    for (auto _ : state)
    {
        ReadArray(bytes, read);
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * int64_t(sizeof(float)));
}

void BM_ReadVector3Array(benchmark::State& state)
{
    // Dividing by 3 keeps the payload close to the float runs: 1,024 gives 341 structs, or 1,023
    // values.
    std::vector<samplecontent::Vector3> values(size_t(state.range(0)) / 3, {1, 2, 3});
    std::vector<uint8_t> buffer;
    const std::vector<uint8_t> bytes = WriteArray(values, buffer);
    std::vector<samplecontent::Vector3> read;
    for (auto _ : state)
    {
        ReadArray(bytes, read);
        benchmark::DoNotOptimize(read.data());
    }
    // Counts from values.size(), since the division may have rounded the requested size down.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(values.size() * sizeof(samplecontent::Vector3)));
}
}

// The sizes are element counts, so the float runs go from 4 KiB to 4 MiB.
BENCHMARK(BM_MemcpyFloats)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_WriteFloatArray)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_ReadFloatArray)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_ReadVector3Array)->Range(1 << 10, 1 << 20);
