// The native halves of OvrinEngine.AsyncOperation.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace AsyncOperationBindings
{
// One without a native operation is done; a null one raises, as for every native-record class.
bool get_isDone(ovrinengine::AsyncOperation* self)
{
    if (self == nullptr)
        ScriptingThrowNullReferenceFormat("GetRef");
    return self->m_Ptr.Get() == nullptr || self->m_Ptr->IsDone();
}

const ScriptBindingList s_Bindings{Bind<ovrinengine::AsyncOperation::Calls::get_isDone>(&get_isDone)};
}
