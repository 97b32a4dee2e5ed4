#include "tests/Support/FreshProcess.h"

#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using KeepFunction = void** (*)(size_t);

// A thread whose dynamic TLS block (the fixture's) sits at page offset 16, where the sanitizer's
// guess of a block's bounds once read the allocator's chunk header; it holds a block through its
// slot alone until it is released. A try whose block landed elsewhere ends at once.
class PlacedTLSThread
{
public:
    explicit PlacedTLSThread(KeepFunction keep)
    {
        m_Steering.reserve(100000);
        std::future<uintptr_t> offset = m_Offset.get_future();
        m_Thread = std::thread([this, keep, release = m_Release.get_future()] {
            SteerNextSmallBlockToPageOffset16();
            void** slot = keep(64);
            m_Offset.set_value(reinterpret_cast<uintptr_t>(slot) % 4096);
            release.wait();
            std::free(*slot);
        });
        m_Placed = offset.get() == 16;
        if (!m_Placed)
            Release();
    }

    ~PlacedTLSThread()
    {
        Release();
        for (void* block : m_Steering)
            std::free(block);
    }

    bool IsPlaced() const { return m_Placed; }

private:
    // The allocator hands a thread its small blocks at a steady stride: take them until the next
    // is the one glibc's malloc of the TLS block gets.
    void SteerNextSmallBlockToPageOffset16()
    {
        while (m_Steering.size() < m_Steering.capacity())
        {
            m_Steering.push_back(std::malloc(16));
            const size_t count = m_Steering.size();
            if (count < 3)
                continue;
            const intptr_t stride = reinterpret_cast<intptr_t>(m_Steering[count - 1]) -
                                    reinterpret_cast<intptr_t>(m_Steering[count - 2]);
            const intptr_t before = reinterpret_cast<intptr_t>(m_Steering[count - 2]) -
                                    reinterpret_cast<intptr_t>(m_Steering[count - 3]);
            if (stride == before && (reinterpret_cast<uintptr_t>(m_Steering.back()) + stride) % 4096 == 16)
                return;
        }
    }

    void Release()
    {
        if (!m_Thread.joinable())
            return;
        m_Release.set_value();
        m_Thread.join();
    }

    std::vector<void*> m_Steering;
    std::promise<uintptr_t> m_Offset;
    std::promise<void> m_Release;
    std::thread m_Thread;
    bool m_Placed = false;
};
}

TEST(LeakCheck, ScansAThreadWhoseDynamicTLSBlockSitsAtPageOffset16)
{
    ovrintest::ExpectInAFreshProcess([] {
        void* library = dlopen(OVRIN_DYNAMIC_TLS_FIXTURE, RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        auto keep = reinterpret_cast<KeepFunction>(dlsym(library, "KeepInDynamicTLS"));
        ASSERT_NE(keep, nullptr);
        std::unique_ptr<PlacedTLSThread> placed;
        for (int attempt = 0; attempt < 20 && (placed == nullptr || !placed->IsPlaced()); ++attempt)
            placed = std::make_unique<PlacedTLSThread>(keep);
        ASSERT_TRUE(placed->IsPlaced()) << "no thread's TLS block landed at page offset 16";
        // The check neither crashes nor reports the block the thread's slot holds.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    });
}
