// Side by side, to read as ratios: items passed from one thread to another through the command
// ring against the same items through a lock-free single-producer single-consumer queue of records
// of the item's size, pushed and popped in batches of the ring's publish size (goal: at most 1.5
// times the queue's time per item), with a plain memcpy of the bytes for scale. Both sides copy each
// item in on one thread and out on the other; a queue of bytes would count its per-byte bookkeeping
// against itself.

#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace
{
const uint32_t kCapacity = 1 << 20;
const int kItemsPerPublish = 16;

template <uint32_t kItemSize>
struct Record
{
    uint8_t bytes[kItemSize];
};

// The ring's capacity in records. The peer allocates with glibc, not through the engine's allocator.
template <uint32_t kItemSize>
struct PeerQueue
{
    boost::lockfree::spsc_queue<Record<kItemSize>, boost::lockfree::capacity<kCapacity / kItemSize>> queue;
    static void* operator new(size_t size) { return std::malloc(size); }
    static void operator delete(void* pointer) { std::free(pointer); }
};

// Each side reads its items from a batch of kItemsPerPublish records and writes them into another;
// both know the item's size as the device's command writers do.
template <uint32_t itemSize>
double RingSeconds(CommandRingBuffer& ring, int items, const uint8_t* source, uint8_t* destination)
{
    return SecondsOf([&] {
        std::thread writer([&] {
            for (int i = 0; i < items; ++i)
            {
                memcpy(ring.GetWriteDataPointer(itemSize, 4), source + (i % kItemsPerPublish) * itemSize, itemSize);
                if (i % kItemsPerPublish == kItemsPerPublish - 1)
                    ring.WriteSubmitData();
            }
            ring.WriteSubmitData();
        });
        for (int i = 0; i < items; ++i)
        {
            memcpy(destination + (i % kItemsPerPublish) * itemSize, ring.GetReadDataPointer(itemSize, 4), itemSize);
            ring.MarkReadBoundary();
            if (i % kItemsPerPublish == kItemsPerPublish - 1)
                ring.ReadReleaseSegment();
        }
        ring.ReadReleaseSegment();
        writer.join();
    });
}

template <uint32_t kItemSize>
__attribute__((noinline)) double QueueSeconds(PeerQueue<kItemSize>& peer, int items, const uint8_t* source,
                                              uint8_t* destination)
{
    const auto* in = reinterpret_cast<const Record<kItemSize>*>(source);
    auto* out = reinterpret_cast<Record<kItemSize>*>(destination);
    return SecondsOf([&] {
        std::thread writer([&] {
            for (int i = 0; i < items; i += kItemsPerPublish)
            {
                const size_t batch = static_cast<size_t>(std::min(kItemsPerPublish, items - i));
                for (size_t done = 0; done < batch;)
                    done += peer.queue.push(in + done, batch - done);
            }
        });
        for (int i = 0; i < items;)
        {
            const size_t wanted = static_cast<size_t>(std::min(kItemsPerPublish, items - i));
            i += static_cast<int>(peer.queue.pop(out, wanted));
        }
        writer.join();
    });
}

template <uint32_t kItemSize>
void CommandRingThroughput(benchmark::State& state)
{
    const int items = static_cast<int>((64u << 20) / kItemSize / 8);
    std::vector<uint8_t> source(kItemSize * kItemsPerPublish, 0x5A);
    std::vector<uint8_t> destination(kItemSize * kItemsPerPublish);
    CommandRingBuffer ring;
    ring.CreateStorage(kRingThreaded, kCapacity);
    auto* peer = new PeerQueue<kItemSize>;
    double ours = 0, queue = 0, copy = 0;
    for (auto _ : state)
    {
        ours += RingSeconds<kItemSize>(ring, items, source.data(), destination.data());
        queue += QueueSeconds(*peer, items, source.data(), destination.data());
        copy += SecondsOf([&] {
            for (int i = 0; i < items; ++i)
            {
                memcpy(destination.data(), source.data(), kItemSize);
                benchmark::ClobberMemory();
            }
        });
        benchmark::DoNotOptimize(destination.data());
    }
    delete peer;
    const double total = static_cast<double>(items) * static_cast<double>(state.iterations());
    ReportRatio(state, ours, queue, total, 1.5);
    state.counters["memcpy_ns"] = copy * 1e9 / total;
}

void BM_CommandRingThroughput(benchmark::State& state)
{
    if (state.range(0) == 64)
        CommandRingThroughput<64>(state);
    else
        CommandRingThroughput<4096>(state);
}
BENCHMARK(BM_CommandRingThroughput)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
