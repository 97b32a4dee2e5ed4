// The bodies of OvrinEngine.AnimationCurve: each forwards to its internal call.

#include "Managed/Engine/Animation/AnimationCurve.h"

namespace ovrinengine
{
void AnimationCurve::CtorBody(ArrayRef<Keyframe> keys)
{
    Init(keys);
}

void AnimationCurve::CtorBody()
{
    Init(nullptr);
}

void AnimationCurve::FinalizeBody()
{
    Cleanup();
}

void AnimationCurve::Init(ArrayRef<Keyframe> keys)
{
    Calls::Init::Call(this, keys);
}

void AnimationCurve::Cleanup()
{
    Calls::Cleanup::Call(this);
}

float AnimationCurve::Evaluate(float time)
{
    return Calls::Evaluate::Call(this, time);
}

ArrayRef<Keyframe> AnimationCurve::get_keys()
{
    return GetKeys();
}

ArrayRef<Keyframe> AnimationCurve::GetKeys()
{
    return Calls::GetKeys::Call(this);
}

int32_t AnimationCurve::AddKey(Keyframe key)
{
    return AddKey_Internal(key);
}

int32_t AnimationCurve::AddKey_Internal(Keyframe key)
{
    return INTERNAL_CALL_AddKey_Internal(this, key);
}

int32_t AnimationCurve::INTERNAL_CALL_AddKey_InternalBody(Ref<AnimationCurve> self, Keyframe& key)
{
    return Calls::INTERNAL_CALL_AddKey_Internal::Call(self, &key);
}
}
