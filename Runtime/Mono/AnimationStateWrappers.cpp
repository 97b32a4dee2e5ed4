/*
 * Pairs a native animation state with one managed wrapper through the handle stored in the state.
 * The first request creates both, later ones return the handle's target, and release cuts the link
 * from both sides.
 */
#include "Runtime/Mono/AnimationStateWrappers.h"

#include "Managed/Engine/Animation/AnimationState.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Mono/AnimationEventDelivery.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/api/RuntimeApi.h"

namespace
{
ovrinengine::AnimationState* HandleTarget(uintptr_t handle)
{
    return static_cast<ovrinengine::AnimationState*>(
        ToManagedObject(ScriptingGCHandleGetTarget(static_cast<uint32_t>(handle))));
}
}

ScriptingObject* AnimationStateToScriptingWrapper(AnimationState* state)
{
    if (state == nullptr || !IsScriptingRuntimeStarted())
        return nullptr;
    if (state->GetScriptHandle() != 0)
        return ToScriptingObject(HandleTarget(state->GetScriptHandle()));
    TavrecClass* klass = ScriptingFindEngineClass("AnimationState", false);
    if (klass == nullptr)
        return nullptr;
    // Made without its constructor, as the engine's handles are: the state is its only field.
    auto* wrapper = static_cast<ovrinengine::AnimationState*>(tavrec::api::ObjectAllocate(klass));
    wrapper->m_Ptr = state;
    // Storing the handle makes the next request find this wrapper instead of allocating a second
    // one.
    state->SetScriptHandle(ScriptingGCHandleNew(ToScriptingObject(wrapper)));
    return ToScriptingObject(wrapper);
}

void ReleaseAnimationStateWrapper(AnimationState& state)
{
    // Comes before the early return, so event records drop the state even when it has no wrapper
    // or the runtime is not running.
    ForgetDeliveredState(state);
    const uintptr_t handle = state.GetScriptHandle();
    state.SetScriptHandle(0);
    if (handle == 0 || !IsScriptingRuntimeStarted())
        return;
    // The target must be fetched before the handle is freed below.
    if (ovrinengine::AnimationState* wrapper = HandleTarget(handle))
        wrapper->m_Ptr = nullptr;
    ScriptingGCHandleFree(static_cast<uint32_t>(handle));
}
