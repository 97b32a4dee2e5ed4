#include "Runtime/ObjectModel/Utilities/IndexFreeList.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

IndexFreeList::IndexFreeList() : m_NextFree(kMemDynamicArray), m_Head(1)
{
    m_NextFree.PushBack(2);
}

int32_t IndexFreeList::Allocate()
{
    int32_t index = m_Head;
    if (static_cast<uint32_t>(index) == m_NextFree.Size() && !m_NextFree.PushBack(index + 1))
        return 0;
    m_Head = m_NextFree[static_cast<uint32_t>(index)];
    return index;
}

void IndexFreeList::Release(int32_t index)
{
    // Index 0 and anything beyond the list was never handed out; writing there would corrupt the
    // chain of free indices (or memory).
    if (index <= 0 || static_cast<uint32_t>(index) >= m_NextFree.Size())
    {
        ErrorString(FormatLogMessage("IndexFreeList: released index %d was never allocated", index).c_str());
        return;
    }
    m_NextFree[static_cast<uint32_t>(index)] = m_Head;
    m_Head = index;
}
