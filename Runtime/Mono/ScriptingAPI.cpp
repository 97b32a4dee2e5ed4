#include "Runtime/Mono/ScriptingAPI.h"

#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include <vector>

static ScriptingObjectWrapperLayout* Layout(ScriptingObject* wrapper)
{
    return reinterpret_cast<ScriptingObjectWrapperLayout*>(wrapper);
}

int ScriptingObjectGetInstanceID(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? Layout(wrapper)->instanceID : 0;
}

Object* ScriptingObjectGetNativePointer(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? Layout(wrapper)->cachedPtr : nullptr;
}

void ScriptingObjectSetNativePointer(ScriptingObject* wrapper, Object* object)
{
    if (wrapper != nullptr)
        Layout(wrapper)->cachedPtr = object;
}

void ScriptingThrowNullReference(ScriptingObject* wrapper)
{
    throw ScriptingNullReference{wrapper};
}

// Until the script runtime's collector provides handles, a handle is an index into this table;
// the wrappers are then plain memory that nothing collects.
namespace
{
Mutex s_HandleMutex;
std::vector<ScriptingObject*> s_HandleTargets;
}

uint32_t ScriptingGCHandleNew(ScriptingObject* wrapper)
{
    MutexLock lock(s_HandleMutex);
    for (size_t i = 0; i < s_HandleTargets.size(); ++i)
    {
        if (s_HandleTargets[i] == nullptr)
        {
            s_HandleTargets[i] = wrapper;
            return static_cast<uint32_t>(i + 1);
        }
    }
    s_HandleTargets.push_back(wrapper);
    return static_cast<uint32_t>(s_HandleTargets.size());
}

ScriptingObject* ScriptingGCHandleGetTarget(uint32_t handle)
{
    MutexLock lock(s_HandleMutex);
    return handle != 0 && handle <= s_HandleTargets.size() ? s_HandleTargets[handle - 1] : nullptr;
}

void ScriptingGCHandleFree(uint32_t handle)
{
    MutexLock lock(s_HandleMutex);
    if (handle != 0 && handle <= s_HandleTargets.size())
        s_HandleTargets[handle - 1] = nullptr;
}

// Until the script runtime's own thread attach is linked into the engine, the record only
// identifies the calling thread and detaching has nothing to free.
struct ScriptingThread
{
    ThreadID nativeThread;
    void* domain;
};

ScriptingThread* ScriptingThreadAttach(void* domain)
{
    thread_local ScriptingThread record;
    record = ScriptingThread{CurrentThreadID(), domain};
    return &record;
}

void ScriptingThreadDetach(ScriptingThread*)
{
}
