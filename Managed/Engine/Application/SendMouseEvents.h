#pragma once
// OvrinEngine.SendMouseEvents and HitInfo (SendMouseEvents.tav).

#include "Managed/Engine/Application/SendMouseEvents.tav.h"
#include "Managed/Engine/EngineAssembly.h"

// The hit's bodies are inline, so callers compile through them: the generated header includes
// this file last.
namespace ovrinengine
{
inline void HitInfo::SendMessage(StringRef name)
{
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}
inline bool HitInfo::CompareBody(HitInfo lhs, HitInfo rhs)
{
    return Object::op_Equality(lhs.target, rhs.target) && Object::op_Equality(lhs.camera, rhs.camera);
}
inline bool HitInfo::op_ImplicitBody(HitInfo exists)
{
    return Object::op_Implicit(exists.target) && Object::op_Implicit(exists.camera);
}
}
