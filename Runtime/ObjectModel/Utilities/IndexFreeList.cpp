#include "Runtime/ObjectModel/Utilities/IndexFreeList.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

IndexFreeList::IndexFreeList() : m_NextFree{2}, m_Head(1) {}

int32_t IndexFreeList::Allocate()
{
    int32_t index = m_Head;
    if (static_cast<size_t>(index) == m_NextFree.size())
        m_NextFree.push_back(index + 1);
    m_Head = m_NextFree[static_cast<size_t>(index)];
    return index;
}

void IndexFreeList::Release(int32_t index)
{
    // Index 0 and anything beyond the list was never handed out; writing there would corrupt the
    // chain of free indices (or memory).
    if (index <= 0 || static_cast<size_t>(index) >= m_NextFree.size())
    {
        ErrorString(FormatLogMessage("IndexFreeList: released index %d was never allocated", index).c_str());
        return;
    }
    m_NextFree[static_cast<size_t>(index)] = m_Head;
    m_Head = index;
}
