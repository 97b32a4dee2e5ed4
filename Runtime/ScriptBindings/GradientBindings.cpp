// The native halves of OvrinEngine.Gradient: the record its wrapper owns.

#include "Managed/Engine/Rendering/Gradient.h"
#include "Managed/Engine/OwnedNative.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace GradientBindings
{
using ovrinengine::Gradient;

// The managed constructor passes itself; any other caller passing null gets an exception.
void Init(Gradient* self)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    ovrinengine::CreateOwnedNative(self->m_Ptr);
}

// The pointer is taken atomically: the finalizer thread and an earlier release free it once.
void Cleanup(Gradient* self)
{
    if (self != nullptr)
        ovrinengine::ReleaseOwnedNative(self->m_Ptr);
}

const ScriptBindingList s_Bindings{
    Bind<Gradient::Calls::Init>(&Init),
    Bind<Gradient::Calls::Cleanup>(&Cleanup),
};
}
