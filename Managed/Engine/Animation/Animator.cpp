// The bodies of OvrinEngine.Animator: the overloads fill in their defaults and forward to the
// internal call of the full parameter list.

#include "Managed/Engine/Animation/Animator.h"

namespace ovrinengine
{
namespace
{
constexpr int32_t kAnyLayer = -1;
constexpr float kNoStartTime = -std::numeric_limits<float>::infinity();
}

int32_t Animator::StringToHashBody(StringRef name)
{
    return Calls::StringToHash::Call(name);
}
void Animator::SetTrigger(StringRef name)
{
    SetTriggerString(name);
}
void Animator::ResetTrigger(StringRef name)
{
    ResetTriggerString(name);
}
void Animator::SetTriggerString(StringRef name)
{
    Calls::SetTriggerString::Call(this, name);
}
void Animator::ResetTriggerString(StringRef name)
{
    Calls::ResetTriggerString::Call(this, name);
}
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    return Calls::GetCurrentAnimatorStateInfo::Call(this, layerIndex);
}
void Animator::Play(StringRef stateName)
{
    Play(StringToHash(stateName), kAnyLayer, kNoStartTime);
}
void Animator::Play(StringRef stateName, int32_t layer)
{
    Play(StringToHash(stateName), layer, kNoStartTime);
}
void Animator::Play(StringRef stateName, int32_t layer, float normalizedTime)
{
    Play(StringToHash(stateName), layer, normalizedTime);
}
void Animator::Play(int32_t stateNameHash)
{
    Play(stateNameHash, kAnyLayer, kNoStartTime);
}
void Animator::Play(int32_t stateNameHash, int32_t layer)
{
    Play(stateNameHash, layer, kNoStartTime);
}
void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    Calls::Play::Call(this, stateNameHash, layer, normalizedTime);
}
Ref<RuntimeAnimatorController> Animator::get_runtimeAnimatorController()
{
    return Calls::get_runtimeAnimatorController::Call(this);
}
void Animator::Update(float deltaTime)
{
    Calls::Update::Call(this, deltaTime);
}
}
