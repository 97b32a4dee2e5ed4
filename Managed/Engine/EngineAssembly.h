#pragma once
// The managed engine API, assembly "OvrinEngine", declared in EngineAssembly.tav and the wrappers'
// .tav files: the classes scripts derive from and the objects they yield. Native halves are
// internal calls, each declared in its class's calls file (InternalCall.h) and registered by the
// engine's bindings (Runtime/ScriptBindings).

#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

// The members declared inline (the generated header includes this file last): the component's
// shortcuts and the transform's value-type twins, which scripts call every frame, so that a call is
// the internal call itself.
namespace ovrinengine
{
inline Ref<GameObject> Component::get_gameObject()
{
    // A component keeps its game object from attachment to destruction, and a game object keeps
    // one wrapper while it lives: while both wrappers are bound, the one found before is the
    // answer, without a call into the engine. Otherwise the engine is asked again (it loads, or
    // answers null for a component not attached).
    // Addresses, not the engine object's equality: the wrappers' bindings are tested just after.
    Ref<GameObject> cached = m_CachedGameObject;
    if (cached.Get() != nullptr && m_OvrinRuntimeReferenceData.cachedPtr.Get() != nullptr &&
        cached->m_OvrinRuntimeReferenceData.cachedPtr.Get() != nullptr) [[likely]]
        return cached;
    return FindGameObject();
}
inline Ref<Transform> Component::InternalGetTransform()
{
    return Calls::InternalGetTransform::Call(this);
}
inline Ref<Transform> Component::get_transform()
{
    return InternalGetTransform();
}
inline Vector3 Transform::get_position()
{
    Vector3 value{};
    INTERNAL_get_position(value);
    return value;
}
inline void Transform::set_position(Vector3 value)
{
    INTERNAL_set_position(value);
}
inline void Transform::INTERNAL_get_position(Vector3& value)
{
    Calls::INTERNAL_get_position::Call(this, &value);
}
inline void Transform::INTERNAL_set_position(Vector3& value)
{
    Calls::INTERNAL_set_position::Call(this, &value);
}
inline Vector3 Transform::get_localPosition()
{
    Vector3 value{};
    INTERNAL_get_localPosition(value);
    return value;
}
inline void Transform::set_localPosition(Vector3 value)
{
    INTERNAL_set_localPosition(value);
}
inline void Transform::INTERNAL_get_localPosition(Vector3& value)
{
    Calls::INTERNAL_get_localPosition::Call(this, &value);
}
inline void Transform::INTERNAL_set_localPosition(Vector3& value)
{
    Calls::INTERNAL_set_localPosition::Call(this, &value);
}
inline Vector3 Transform::get_localScale()
{
    Vector3 value{};
    INTERNAL_get_localScale(value);
    return value;
}
inline void Transform::set_localScale(Vector3 value)
{
    INTERNAL_set_localScale(value);
}
inline void Transform::INTERNAL_get_localScale(Vector3& value)
{
    Calls::INTERNAL_get_localScale::Call(this, &value);
}
inline void Transform::INTERNAL_set_localScale(Vector3& value)
{
    Calls::INTERNAL_set_localScale::Call(this, &value);
}
inline Quaternion Transform::get_rotation()
{
    Quaternion value{};
    INTERNAL_get_rotation(value);
    return value;
}
inline void Transform::set_rotation(Quaternion value)
{
    INTERNAL_set_rotation(value);
}
inline void Transform::INTERNAL_get_rotation(Quaternion& value)
{
    Calls::INTERNAL_get_rotation::Call(this, &value);
}
inline void Transform::INTERNAL_set_rotation(Quaternion& value)
{
    Calls::INTERNAL_set_rotation::Call(this, &value);
}
inline Quaternion Transform::get_localRotation()
{
    Quaternion value{};
    INTERNAL_get_localRotation(value);
    return value;
}
inline void Transform::set_localRotation(Quaternion value)
{
    INTERNAL_set_localRotation(value);
}
inline void Transform::INTERNAL_get_localRotation(Quaternion& value)
{
    Calls::INTERNAL_get_localRotation::Call(this, &value);
}
inline void Transform::INTERNAL_set_localRotation(Quaternion& value)
{
    Calls::INTERNAL_set_localRotation::Call(this, &value);
}
}
