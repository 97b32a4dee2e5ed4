#pragma once
// TEMPORARY: stands in for the memory manager until it lands on main.
// Delete this file (and its includes) once Runtime/ObjectModel/Memory exists.

#include <cstdlib>

typedef int MemoryLabel;
const MemoryLabel kMemDefault = 0;
const MemoryLabel kMemPoolAlloc = 61;
const MemoryLabel kMemBaseObject = 39;
const MemoryLabel kMemSTL = 54;
const MemoryLabel kMemTempAlloc = 78;

inline void* AllocLabelled(size_t size, MemoryLabel, int align, const char*, int)
{
    void* p = nullptr;
    if (posix_memalign(&p, align < 16 ? 16 : align, size ? size : 1) != 0)
        return nullptr;
    return p;
}
inline void FreeLabelled(void* p, MemoryLabel) { free(p); }
