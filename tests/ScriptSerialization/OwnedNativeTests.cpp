// The native half a managed wrapper owns is released exactly once, whichever of an explicit
// release and the finalizer thread comes first, also when both come at once.

#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/OwnedNative.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> s_Deleted{0};

// Its destructor counts and takes a while, so that two releases overlap when both read the
// pointer before either clears it.
struct CountedNative
{
    ~CountedNative()
    {
        volatile int spin = 0;
        for (int i = 0; i < 2000; ++i)
            spin = i;
        s_Deleted.fetch_add(1);
    }
};

TEST(OwnedNatives, TwoReleasesAtOnceDeleteTheNativeOnce)
{
    constexpr int kRounds = 3000;
    tavrec::vm::NativePtr<CountedNative> pointer;
    std::barrier start(2);
    auto release = [&] {
        for (int round = 0; round < kRounds; ++round)
        {
            start.arrive_and_wait();
            ovrinengine::ReleaseOwnedNative(pointer);
            start.arrive_and_wait();
        }
    };
    s_Deleted = 0;
    std::thread other([&] {
        for (int round = 0; round < kRounds; ++round)
        {
            start.arrive_and_wait();
            ovrinengine::ReleaseOwnedNative(pointer);
            start.arrive_and_wait();
            // One side makes the next round's native while the other waits at the first barrier.
            ovrinengine::CreateOwnedNative(pointer);
        }
    });
    ovrinengine::CreateOwnedNative(pointer);
    release();
    other.join();
    ovrinengine::ReleaseOwnedNative(pointer);
    EXPECT_EQ(s_Deleted.load(), kRounds + 1);
    EXPECT_EQ(pointer.Get(), nullptr);
}

// Wrappers made into a managed array (collections while they are made, as under collector stress,
// keep them), then kept only in native memory, where the collector does not look: a collection
// queues them for the finalizer thread, and the test releases the same wrappers explicitly while
// it runs. Nothing allocates until the releases are done, so their memory stays (it goes with the
// collection after their finalizers). A second delete of a style frees its name and its block
// twice.
template <class Wrapper>
void RaceExplicitReleasesWithTheFinalizerThread()
{
    constexpr int kRounds = 20;
    constexpr int kWrappers = 500;
    auto keep = tavrec::vm::ArrayOf<tavrec::vm::Ref<Wrapper>>::New(kWrappers);
    std::vector<Wrapper*> hidden(kWrappers); // managed-pointer-lint: allowed (hidden from the collector on purpose)
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < kWrappers; ++i)
            keep->Data()[i] = tavrec::vm::New<Wrapper>();
        for (int i = 0; i < kWrappers; ++i)
        {
            hidden[i] = keep->Data()[i].Get();
            keep->Data()[i] = nullptr;
        }
        tavrec::gc::Collect(0);
        for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
            (*it)->FinalizeBody();
        for (Wrapper* wrapper : hidden)
            ASSERT_EQ(wrapper->m_Ptr.Get(), nullptr);
        tavrec::gc::WaitForPendingFinalizers();
    }
}

TEST(OwnedNatives, StylesReleasedExplicitlyWhileTheFinalizerThreadRunsAreDeletedOnce)
{
    RaceExplicitReleasesWithTheFinalizerThread<ovrinengine::GUIStyle>();
}

TEST(OwnedNatives, RectOffsetsReleasedExplicitlyWhileTheFinalizerThreadRunsAreDeletedOnce)
{
    RaceExplicitReleasesWithTheFinalizerThread<ovrinengine::RectOffset>();
}

// Two attached threads release the same styles at once, as the fuzz target's release and a
// finalizer can.
TEST(OwnedNatives, TwoThreadsReleasingTheSameStylesDeleteEachOnce)
{
    constexpr int kStyles = 2000;
    auto keep = tavrec::vm::ArrayOf<tavrec::vm::Ref<ovrinengine::GUIStyle>>::New(kStyles);
    for (int i = 0; i < kStyles; ++i)
        keep->Data()[i] = tavrec::vm::New<ovrinengine::GUIStyle>();
    std::barrier start(2);
    auto release = [&](bool attach) {
        if (attach)
            tavrec::vm::Thread::AttachCurrent();
        for (int i = 0; i < kStyles; ++i)
        {
            if (i % 100 == 0)
                start.arrive_and_wait();
            keep->Data()[i]->FinalizeBody();
        }
        if (attach)
            tavrec::vm::Thread::Detach(tavrec::vm::Thread::Current());
    };
    std::thread other(release, true);
    release(false);
    other.join();
    for (int i = 0; i < kStyles; ++i)
        EXPECT_EQ(keep->Data()[i]->m_Ptr.Get(), nullptr);
}
}
