// The native halves of OvrinEngine.AsyncOperation.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace AsyncOperationBindings
{
// A null object or one without an operation (never given one, or released) raises, as for every
// native-record class.
AsyncOperation& Operation(ovrinengine::AsyncOperation* self)
{
    if (self == nullptr || self->m_Ptr.Get() == nullptr)
        ScriptingThrowNullReferenceFormat("GetRef");
    return *self->m_Ptr.Get();
}

bool get_isDone(ovrinengine::AsyncOperation* self)
{
    return Operation(self).IsDone();
}

float get_progress(ovrinengine::AsyncOperation* self)
{
    return Operation(self).GetProgress();
}

// The finaliser's call: it runs on the collector's thread while the main thread may still use the
// operation (a coroutine waiting for it), so the reference goes on the main thread. Taken
// atomically, so an explicit release and the finaliser give it up once.
void InternalDestroy(ovrinengine::AsyncOperation* self)
{
    if (self != nullptr)
        ReleaseOnMainThread(self->m_Ptr.Take());
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::AsyncOperation::Calls::get_isDone>(&get_isDone),
    Bind<ovrinengine::AsyncOperation::Calls::get_progress>(&get_progress),
    Bind<ovrinengine::AsyncOperation::Calls::InternalDestroy>(&InternalDestroy),
};
}
