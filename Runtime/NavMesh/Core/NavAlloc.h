#pragma once
// Every allocation of the navigation core: the navigation label, 16-byte aligned, null on exhaustion.

#include <cstddef>
#include <new>
#include <utility>

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

inline void* dtAlloc(size_t size)
{
    return AllocLabelledWithOptions(size, 16, kMemNavigation, kAllocateOptionMayFail, __FILE__, __LINE__);
}
inline void dtFree(void* pointer)
{
    FreeLabelled(pointer, kMemNavigation);
}
template <class T, class... Arguments> T* dtNew(Arguments&&... arguments)
{
    void* memory = dtAlloc(sizeof(T));
    return memory != nullptr ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}
template <class T> void dtDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    dtFree(object);
}
