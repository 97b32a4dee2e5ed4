// Side by side, to read as ratios: items passed from one thread to another through the command
// ring against the same bytes through a lock-free single-producer single-consumer byte queue (goal:
// at most 1.5 times the queue's time per item), with a plain memcpy of the bytes for scale.

#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace
{
const uint32_t kCapacity = 1 << 20;
const int kItemsPerPublish = 16;

// The peer allocates with glibc, not through the engine's allocator.
struct PeerQueue
{
    boost::lockfree::spsc_queue<uint8_t, boost::lockfree::capacity<kCapacity>> queue;
    static void* operator new(size_t size) { return std::malloc(size); }
    static void operator delete(void* pointer) { std::free(pointer); }
};

double RingSeconds(CommandRingBuffer& ring, uint32_t itemSize, int items, const uint8_t* source,
                   uint8_t* destination)
{
    return SecondsOf([&] {
        std::thread writer([&] {
            for (int i = 0; i < items; ++i)
            {
                memcpy(ring.GetWriteDataPointer(itemSize, 4), source, itemSize);
                if (i % kItemsPerPublish == kItemsPerPublish - 1)
                    ring.WriteSubmitData();
            }
            ring.WriteSubmitData();
        });
        for (int i = 0; i < items; ++i)
        {
            memcpy(destination, ring.GetReadDataPointer(itemSize, 4), itemSize);
            ring.MarkReadBoundary();
            if (i % kItemsPerPublish == kItemsPerPublish - 1)
                ring.ReadReleaseSegment();
        }
        ring.ReadReleaseSegment();
        writer.join();
    });
}

__attribute__((noinline)) double QueueSeconds(PeerQueue& peer, uint32_t itemSize, int items, const uint8_t* source,
                                              uint8_t* destination)
{
    return SecondsOf([&] {
        std::thread writer([&] {
            for (int i = 0; i < items; ++i)
                for (uint32_t done = 0; done < itemSize;)
                    done += static_cast<uint32_t>(peer.queue.push(source + done, itemSize - done));
        });
        for (int i = 0; i < items; ++i)
            for (uint32_t done = 0; done < itemSize;)
                done += static_cast<uint32_t>(peer.queue.pop(destination + done, itemSize - done));
        writer.join();
    });
}

void BM_CommandRingThroughput(benchmark::State& state)
{
    const uint32_t itemSize = static_cast<uint32_t>(state.range(0));
    const int items = static_cast<int>((64u << 20) / itemSize / 8);
    std::vector<uint8_t> source(itemSize, 0x5A);
    std::vector<uint8_t> destination(itemSize);
    CommandRingBuffer ring;
    ring.CreateStorage(kRingThreaded, kCapacity);
    PeerQueue* peer = new PeerQueue;
    double ours = 0, queue = 0, copy = 0;
    for (auto _ : state)
    {
        ours += RingSeconds(ring, itemSize, items, source.data(), destination.data());
        queue += QueueSeconds(*peer, itemSize, items, source.data(), destination.data());
        copy += SecondsOf([&] {
            for (int i = 0; i < items; ++i)
            {
                memcpy(destination.data(), source.data(), itemSize);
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
BENCHMARK(BM_CommandRingThroughput)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
