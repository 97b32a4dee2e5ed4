#include "Runtime/AssetFiles/WebStream/LzmaAllocation.h"

#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

#include <new>

namespace
{
// Never destroyed: the runtime's clean-up at exit, which frees the buffer, may run after the static
// destructors.
struct CachedDictionary
{
    Mutex mutex;
    void* buffer = nullptr;
    bool inUse = false;
};

CachedDictionary& Cache()
{
    static CachedDictionary& cache = *new CachedDictionary();
    return cache;
}

void* AllocateAligned(size_t size)
{
    return ::operator new(size, std::align_val_t(16), std::nothrow);
}
}

void* LzmaAllocForStreams(size_t size)
{
    if (size == kCachedLzmaDictionarySize)
    {
        CachedDictionary& cache = Cache();
        MutexLock lock(cache.mutex);
        if (!cache.inUse)
        {
            if (cache.buffer == nullptr)
                cache.buffer = AllocateAligned(size);
            if (cache.buffer != nullptr)
            {
                cache.inUse = true;
                return cache.buffer;
            }
        }
    }
    return AllocateAligned(size);
}

void LzmaFreeForStreams(void* pointer)
{
    if (pointer == nullptr)
        return;
    CachedDictionary& cache = Cache();
    {
        MutexLock lock(cache.mutex);
        if (pointer == cache.buffer)
        {
            cache.inUse = false;
            return;
        }
    }
    ::operator delete(pointer, std::align_val_t(16));
}

void FreeCachedLzmaDictionary()
{
    CachedDictionary& cache = Cache();
    MutexLock lock(cache.mutex);
    if (cache.inUse)
        return;
    ::operator delete(cache.buffer, std::align_val_t(16));
    cache.buffer = nullptr;
}

[[maybe_unused]] const int s_CachedDictionaryEntry =
    AddRuntimeInitCleanupEntry(0, nullptr, &FreeCachedLzmaDictionary, 0);

bool IsCachedLzmaDictionaryInUse()
{
    CachedDictionary& cache = Cache();
    MutexLock lock(cache.mutex);
    return cache.inUse;
}
