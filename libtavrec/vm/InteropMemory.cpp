/*
 * Hands both families of marshalling blocks to the C heap and keeps each thread's last errno in a
 * thread-static slot obtained from Thread. The slot number is shared by all threads through one
 * atomic, where -1 means not registered yet. InitializeSlot therefore has to run before StoreErrno
 * can record anything.
 */
#include "libtavrec/vm/InteropMemory.h"

#include "libtavrec/vm/Threads.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace tavrec::vm
{
void* MarshalAlloc::Allocate(size_t size)
{
    return std::malloc(size);
}

void* MarshalAlloc::Reallocate(void* block, size_t size)
{
    return std::realloc(block, size);
}

void MarshalAlloc::Free(void* block)
{
    std::free(block);
}

void* MarshalAlloc::AllocateHGlobal(size_t size)
{
    return std::malloc(size);
}

void* MarshalAlloc::ReallocateHGlobal(void* block, size_t size)
{
    return std::realloc(block, size);
}

void MarshalAlloc::FreeHGlobal(void* block)
{
    std::free(block);
}

namespace
{
std::atomic<int32_t> s_LastErrorSlot{-1};
}

void LastError::InitializeSlot()
{
    if (s_LastErrorSlot.load() == -1)
        s_LastErrorSlot.store(Thread::RegisterStaticSlot(sizeof(int32_t)));
}

int32_t* LastError::StoreErrno()
{
    // Read before anything else, because a later library call on this thread could overwrite
    // errno.
    const int error = errno;
    const int32_t slot = s_LastErrorSlot.load(std::memory_order_relaxed);
    if (slot < 0)
        return nullptr;
    auto* value = static_cast<int32_t*>(Thread::GetStaticData(slot));
    *value = error;
    return value;
}

int32_t LastError::Get()
{
    const int32_t slot = s_LastErrorSlot.load(std::memory_order_relaxed);
    return slot < 0 ? 0 : *static_cast<int32_t*>(Thread::GetStaticData(slot));
}
}
