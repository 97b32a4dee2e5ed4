#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, uint32_t size,
                                         std::vector<ThreadedDisplayList*> calledLists)
    : m_Data(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size),
      m_CalledLists(std::move(calledLists))
{
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

void ThreadedDisplayList::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

bool ThreadedDisplayList::ApplyPatchesFromStream(CommandRingBuffer&)
{
    return true;
}
