// The native halves of OvrinEngine.Animator and AnimationInfo: name hashing, triggers (a refused
// write reports its message and returns), a layer's current state, Play's jump request, the
// controller, stepping it by hand, and a clip by its instance ID.

#include "Managed/Engine/Animation/AnimationClip.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cstring>
#include <string>

namespace AnimatorBindings
{
using Managed = ovrinengine::Animator;
using ManagedStateInfo = ovrinengine::AnimatorStateInfo;
static_assert(sizeof(ManagedStateInfo) == sizeof(::Animator::StateInfo), "the engine fills the managed record whole");

::Animator& Component(Managed* self)
{
    return Self<::Animator>(self);
}

// The hash of the name's UTF-8 bytes up to the first zero byte; 0 for a null name.
int32_t NameHash(TavrecString* name)
{
    return name == nullptr ? 0 : int32_t(::Animator::StringToHash(Text(name).c_str()));
}

int32_t StringToHash(TavrecString* name)
{
    return NameHash(name);
}

// The animator is checked before the name is read.
template <int32_t (::Animator::*Write)(int32_t)>
void WriteTrigger(Managed* self, TavrecString* name)
{
    ::Animator& animator = Component(self);
    const int32_t status = (animator.*Write)(NameHash(name));
    if (status != ::Animator::kParameterWritten)
        ::Animator::ReportParameterError(status, name != nullptr ? Text(name) : std::string());
}

ManagedStateInfo GetCurrentAnimatorStateInfo(Managed* self, int32_t layerIndex)
{
    ::Animator::StateInfo info; // zero unless the layer has a current state
    Component(self).GetAnimatorStateInfo(layerIndex, info);
    ManagedStateInfo result;
    std::memcpy(static_cast<void*>(&result), &info, sizeof(result));
    return result;
}

void Play(Managed* self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    Component(self).GotoState(layer, stateNameHash, normalizedTime, 0, 0);
}

ovrinengine::RuntimeAnimatorController* get_runtimeAnimatorController(Managed* self)
{
    return ManagedAs<ovrinengine::RuntimeAnimatorController>(
        ObjectToScriptingWrapper(Component(self).GetRuntimeAnimatorController()));
}

void Update(Managed* self, float deltaTime)
{
    Component(self).Update(deltaTime);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::StringToHash>(&StringToHash),
    Bind<Managed::Calls::SetTriggerString>(&WriteTrigger<&::Animator::SetTrigger>),
    Bind<Managed::Calls::ResetTriggerString>(&WriteTrigger<&::Animator::ResetTrigger>),
    Bind<Managed::Calls::GetCurrentAnimatorStateInfo>(&GetCurrentAnimatorStateInfo),
    Bind<Managed::Calls::Play>(&Play),
    Bind<Managed::Calls::get_runtimeAnimatorController>(&get_runtimeAnimatorController),
    Bind<Managed::Calls::Update>(&Update),
};
} // namespace AnimatorBindings

namespace AnimationInfoBindings
{
ovrinengine::AnimationClip* ClipInstanceToScriptingObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ManagedAs<ovrinengine::AnimationClip>(ObjectToScriptingWrapper(PPtr<AnimationClip>(instanceID).Resolve()));
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::AnimationInfo::Calls::ClipInstanceToScriptingObject>(&ClipInstanceToScriptingObject),
};
} // namespace AnimationInfoBindings
