#include "Runtime/AssetFiles/WebStream/LzmaAllocation.h"

#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

#include <cstring>
#include <new>

namespace
{
void* AllocateAligned(size_t size)
{
    return ::operator new(size, std::align_val_t(16), std::nothrow);
}

void FreeAligned(void* pointer)
{
    ::operator delete(pointer, std::align_val_t(16));
}

// One buffer lent to one stream at a time. Never destroyed: the runtime's clean-up at exit, which
// frees the buffer, may run after the static destructors.
struct CachedBuffer
{
    Mutex mutex;
    void* buffer = nullptr;
    size_t capacity = 0;
    bool inUse = false;

    // The buffer, grown to size first when smaller; null when it is lent out or cannot be had.
    void* Take(size_t size)
    {
        MutexLock lock(mutex);
        if (inUse)
            return nullptr;
        if (capacity < size)
        {
            FreeAligned(buffer);
            buffer = AllocateAligned(size);
            capacity = buffer != nullptr ? size : 0;
        }
        inUse = buffer != nullptr;
        return buffer;
    }
    // The lent buffer grown to size (a larger one with its first used bytes when it is smaller),
    // still lent; null when it cannot be had (the buffer stays). False first when the pointer is
    // not this buffer.
    bool Grow(void* pointer, size_t used, size_t size, void** grown)
    {
        MutexLock lock(mutex);
        if (pointer != buffer)
            return false;
        if (capacity < size)
        {
            void* larger = AllocateAligned(size);
            if (larger != nullptr)
            {
                std::memcpy(larger, buffer, used);
                FreeAligned(buffer);
                buffer = larger;
                capacity = size;
            }
            *grown = larger;
        }
        else
            *grown = buffer;
        return true;
    }
    // False when the pointer is not this buffer.
    bool GiveBack(void* pointer)
    {
        MutexLock lock(mutex);
        if (pointer != buffer)
            return false;
        inUse = false;
        return true;
    }
    void Free()
    {
        MutexLock lock(mutex);
        if (inUse)
            return;
        FreeAligned(buffer);
        buffer = nullptr;
        capacity = 0;
    }
    bool IsInUse()
    {
        MutexLock lock(mutex);
        return inUse;
    }
};

CachedBuffer& Dictionary()
{
    static CachedBuffer& cache = *new CachedBuffer();
    return cache;
}

CachedBuffer& Probabilities()
{
    static CachedBuffer& cache = *new CachedBuffer();
    return cache;
}

void* TakeOrAllocate(CachedBuffer& cache, size_t size)
{
    void* buffer = cache.Take(size);
    return buffer != nullptr ? buffer : AllocateAligned(size);
}

void GiveBackOrFree(CachedBuffer& cache, void* pointer)
{
    if (pointer != nullptr && !cache.GiveBack(pointer))
        FreeAligned(pointer);
}
}

void* LzmaAllocForStreams(size_t size)
{
    return size <= kCachedLzmaDictionarySize ? TakeOrAllocate(Dictionary(), size) : AllocateAligned(size);
}

void* LzmaGrowForStreams(void* pointer, size_t used, size_t size)
{
    void* grown = nullptr;
    if (size <= kCachedLzmaDictionarySize && Dictionary().Grow(pointer, used, size, &grown))
        return grown;
    grown = AllocateAligned(size);
    if (grown == nullptr)
        return nullptr;
    std::memcpy(grown, pointer, used);
    LzmaFreeForStreams(pointer);
    return grown;
}

void LzmaFreeForStreams(void* pointer)
{
    GiveBackOrFree(Dictionary(), pointer);
}

void* LzmaAllocProbabilities(size_t size)
{
    return TakeOrAllocate(Probabilities(), size);
}

void LzmaFreeProbabilities(void* pointer)
{
    GiveBackOrFree(Probabilities(), pointer);
}

void FreeCachedLzmaDictionary()
{
    Dictionary().Free();
    Probabilities().Free();
}

[[maybe_unused]] const int s_CachedDictionaryEntry =
    AddRuntimeInitCleanupEntry(0, nullptr, &FreeCachedLzmaDictionary, 0);

bool IsCachedLzmaDictionaryInUse()
{
    return Dictionary().IsInUse();
}

bool IsCachedLzmaProbabilityTableInUse()
{
    return Probabilities().IsInUse();
}
