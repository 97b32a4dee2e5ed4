/*
 * Allocations write the size at the system block's start and return the address past the prefix;
 * reallocation and release step back by the same distance first.
 */
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void* FromSystemBlock(void* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    *static_cast<size_t*>(block) = size;
    return static_cast<char*>(block) + LowLevelAllocator::kPrefixSize;
}

void* ToSystemBlock(const void* pointer)
{
    return const_cast<char*>(static_cast<const char*>(pointer)) - LowLevelAllocator::kPrefixSize;
}

bool TooLarge(size_t size)
{
    // Subtracting avoids the wrap of a sum: SIZE_MAX - 15 plus 16 would ask malloc for 0 bytes.
    return size > SIZE_MAX - LowLevelAllocator::kPrefixSize;
}
}

void* LowLevelMalloc(size_t size)
{
    if (TooLarge(size))
        return nullptr;
    return FromSystemBlock(malloc(size + LowLevelAllocator::kPrefixSize), size);
}

void* LowLevelCalloc(size_t count, size_t size)
{
    // The zero test guards the division; a zero product still gets a block, of the prefix alone.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* pointer = LowLevelMalloc(count * size);
    if (pointer != nullptr)
        memset(pointer, 0, count * size);
    return pointer;
}

void* LowLevelRealloc(void* pointer, size_t size)
{
    if (pointer == nullptr)
        return LowLevelMalloc(size);
    if (TooLarge(size))
        return nullptr;
    // When realloc fails, the old block and its recorded size stay valid and still belong to the
    // caller.
    return FromSystemBlock(realloc(ToSystemBlock(pointer), size + LowLevelAllocator::kPrefixSize), size);
}

void LowLevelFree(void* pointer)
{
    if (pointer != nullptr)
        free(ToSystemBlock(pointer));
}
