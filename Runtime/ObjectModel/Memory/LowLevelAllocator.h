#pragma once
// The raw memory source of the heap allocators: the system heap behind a 16-byte prefix that
// records the size. No pointer from here is the start of a system heap block.

#include <cstddef>

void* LowLevelMalloc(size_t size);
void* LowLevelCalloc(size_t count, size_t size);
void* LowLevelRealloc(void* pointer, size_t size);
void LowLevelFree(void* pointer);

struct LowLevelAllocator
{
    static const size_t kPrefixSize = 16;

    static void* Malloc(size_t size) { return LowLevelMalloc(size); }
    static void* Realloc(void* pointer, size_t size) { return LowLevelRealloc(pointer, size); }
    static void Free(void* pointer) { LowLevelFree(pointer); }
    // The size recorded in the prefix's first word. Inline: every release of a heap block reads it.
    static size_t GetSize(const void* pointer)
    {
        return *reinterpret_cast<const size_t*>(static_cast<const char*>(pointer) - kPrefixSize);
    }
};
