// The bodies of OvrinEngine.AnimationState: each forwards to its internal call.

#include "Managed/Engine/Animation/AnimationState.h"

namespace ovrinengine
{
bool AnimationState::get_enabled()
{
    return Calls::get_enabled::Call(this);
}
void AnimationState::set_enabled(bool value)
{
    Calls::set_enabled::Call(this, value);
}
float AnimationState::get_weight()
{
    return Calls::get_weight::Call(this);
}
void AnimationState::set_weight(float value)
{
    Calls::set_weight::Call(this, value);
}
WrapMode AnimationState::get_wrapMode()
{
    return Calls::get_wrapMode::Call(this);
}
void AnimationState::set_wrapMode(WrapMode value)
{
    Calls::set_wrapMode::Call(this, value);
}
float AnimationState::get_time()
{
    return Calls::get_time::Call(this);
}
void AnimationState::set_time(float value)
{
    Calls::set_time::Call(this, value);
}
float AnimationState::get_normalizedTime()
{
    return Calls::get_normalizedTime::Call(this);
}
void AnimationState::set_normalizedTime(float value)
{
    Calls::set_normalizedTime::Call(this, value);
}
float AnimationState::get_speed()
{
    return Calls::get_speed::Call(this);
}
void AnimationState::set_speed(float value)
{
    Calls::set_speed::Call(this, value);
}
float AnimationState::get_normalizedSpeed()
{
    return Calls::get_normalizedSpeed::Call(this);
}
void AnimationState::set_normalizedSpeed(float value)
{
    Calls::set_normalizedSpeed::Call(this, value);
}
float AnimationState::get_length()
{
    return Calls::get_length::Call(this);
}
int32_t AnimationState::get_layer()
{
    return Calls::get_layer::Call(this);
}
void AnimationState::set_layer(int32_t value)
{
    Calls::set_layer::Call(this, value);
}
Ref<AnimationClip> AnimationState::get_clip()
{
    return Calls::get_clip::Call(this);
}
void AnimationState::AddMixingTransform(Ref<Transform> mix)
{
    AddMixingTransform(mix, true);
}
void AnimationState::AddMixingTransform(Ref<Transform> mix, bool recursive)
{
    Calls::AddMixingTransform::Call(this, mix, recursive);
}
void AnimationState::RemoveMixingTransform(Ref<Transform> mix)
{
    Calls::RemoveMixingTransform::Call(this, mix);
}
StringRef AnimationState::get_name()
{
    return Calls::get_name::Call(this);
}
void AnimationState::set_name(StringRef value)
{
    Calls::set_name::Call(this, value);
}
AnimationBlendMode AnimationState::get_blendMode()
{
    return Calls::get_blendMode::Call(this);
}
void AnimationState::set_blendMode(AnimationBlendMode value)
{
    Calls::set_blendMode::Call(this, value);
}
}
