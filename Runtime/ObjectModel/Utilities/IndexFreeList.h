#pragma once
// Small integer IDs handed out and reused: 1, 2, 3 and so on, the most recently released first.
// 0 is never handed out, so it can stand for "none". Not thread-safe; the owner serialises use.

#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>

class IndexFreeList
{
public:
    IndexFreeList();

    // 0 when memory for a new index is exhausted (reported by the memory manager).
    int32_t Allocate();
    // Makes index available again. An index that was never handed out is refused with an error.
    void Release(int32_t index);

private:
    // For every index handed out so far, the next free index once it is released; the slot at
    // m_Head is the next to hand out, and the list grows by one when m_Head reaches its end.
    DynamicArray<int32_t> m_NextFree;
    int32_t m_Head;
};
