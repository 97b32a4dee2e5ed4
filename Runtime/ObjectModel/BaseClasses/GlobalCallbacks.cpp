#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"

namespace
{
constinit GlobalCallbacks s_GlobalCallbacks;
}

void GlobalCallbackList::Register(GlobalCallback callback)
{
    for (GlobalCallback& slot : m_Slots)
    {
        if (slot == nullptr)
        {
            slot = callback;
            return;
        }
    }
}

void GlobalCallbackList::Unregister(GlobalCallback callback)
{
    for (GlobalCallback& slot : m_Slots)
    {
        if (slot == callback)
            slot = nullptr;
    }
}

void GlobalCallbackList::Invoke()
{
    for (GlobalCallback slot : m_Slots)
    {
        if (slot != nullptr)
            slot();
    }
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return s_GlobalCallbacks;
}
