// The bodies of OvrinEngine.AnimationEvent: each forwards to its internal call.

#include "Managed/Engine/Animation/AnimationEvent.h"

namespace ovrinengine
{
void AnimationEvent::CtorBody()
{
    m_OwnsData = 1;
    Create();
}

// A borrowed record belongs to its clip.
void AnimationEvent::FinalizeBody()
{
    if (m_OwnsData != 0)
        Destroy();
}

void AnimationEvent::Create()
{
    Calls::Create::Call(this);
}
void AnimationEvent::Destroy()
{
    Calls::Destroy::Call(this);
}
StringRef AnimationEvent::get_data()
{
    return Calls::get_data::Call(this);
}
void AnimationEvent::set_data(StringRef value)
{
    Calls::set_data::Call(this, value);
}
StringRef AnimationEvent::get_stringParameter()
{
    return Calls::get_stringParameter::Call(this);
}
void AnimationEvent::set_stringParameter(StringRef value)
{
    Calls::set_stringParameter::Call(this, value);
}
float AnimationEvent::get_floatParameter()
{
    return Calls::get_floatParameter::Call(this);
}
void AnimationEvent::set_floatParameter(float value)
{
    Calls::set_floatParameter::Call(this, value);
}
int32_t AnimationEvent::get_intParameter()
{
    return Calls::get_intParameter::Call(this);
}
void AnimationEvent::set_intParameter(int32_t value)
{
    Calls::set_intParameter::Call(this, value);
}
Ref<Object> AnimationEvent::get_objectReferenceParameter()
{
    return Calls::get_objectReferenceParameter::Call(this);
}
void AnimationEvent::set_objectReferenceParameter(Ref<Object> value)
{
    Calls::set_objectReferenceParameter::Call(this, value);
}
StringRef AnimationEvent::get_functionName()
{
    return Calls::get_functionName::Call(this);
}
void AnimationEvent::set_functionName(StringRef value)
{
    Calls::set_functionName::Call(this, value);
}
float AnimationEvent::get_time()
{
    return Calls::get_time::Call(this);
}
void AnimationEvent::set_time(float value)
{
    Calls::set_time::Call(this, value);
}
SendMessageOptions AnimationEvent::get_messageOptions()
{
    return Calls::get_messageOptions::Call(this);
}
void AnimationEvent::set_messageOptions(SendMessageOptions value)
{
    Calls::set_messageOptions::Call(this, value);
}
Ref<AnimationState> AnimationEvent::get_animationState()
{
    return Calls::get_animationState::Call(this);
}
}
