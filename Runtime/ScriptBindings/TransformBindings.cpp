// The native halves of OvrinEngine.Transform. Value types cross by pointer, laid out as the
// engine's (MathBindings pins the layouts).

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <bit>

namespace TransformBindings
{
using ovrinengine::Vector3;
using Managed = ovrinengine::Transform;

Vector3 ToManaged(const Vector3f& value)
{
    return std::bit_cast<Vector3>(value);
}
Vector3f ToEngine(const Vector3* value)
{
    return std::bit_cast<Vector3f>(*value);
}
Managed* WrapperOf(Transform* transform)
{
    return ManagedAs<Managed>(ObjectToScriptingWrapper(transform));
}

// Getter twins: the receiver first (a null or destroyed one raises), then the write.
template <auto Read> void Get(Managed* self, Vector3* value)
{
    const Vector3f read = (Self<Transform>(self).*Read)();
    *value = ToManaged(read);
}
template <auto Write> void Set(Managed* self, Vector3* value)
{
    Transform& transform = Self<Transform>(self);
    (transform.*Write)(ToEngine(value));
}
template <auto Convert> Vector3 Apply(Managed* self, Vector3* value)
{
    const Transform& transform = Self<Transform>(self);
    return ToManaged((transform.*Convert)(ToEngine(value)));
}

Managed* GetParentInternal(Managed* self)
{
    return WrapperOf(Self<Transform>(self).GetParent());
}

// A null or destroyed parent makes a root; the engine refuses cycles and changes during activation.
void SetParent(Managed* self, Managed* parent, ManagedBoolean worldPositionStays)
{
    Transform& transform = Self<Transform>(self);
    Transform* newParent = ScriptingWrapperTo<Transform>(Wrapper(parent));
    transform.SetParent(newParent, worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}

int32_t GetChildCount(Managed* self)
{
    return Self<Transform>(self).GetChildrenCount();
}

Managed* GetChild(Managed* self, int32_t index)
{
    const Transform& transform = Self<Transform>(self);
    if (index < 0 || index >= transform.GetChildrenCount())
        ScriptingThrowOvrinException("Transform child out of bounds");
    return WrapperOf(transform.GetChild(index));
}

bool GetHasChanged(Managed* self)
{
    return Self<Transform>(self).GetHasChanged();
}
void SetHasChanged(Managed* self, ManagedBoolean value)
{
    Self<Transform>(self).SetHasChanged(value);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::INTERNAL_get_position>(&Get<static_cast<Vector3f (Transform::*)() const>(&Transform::GetPosition)>),
    Bind<Managed::Calls::INTERNAL_set_position>(&Set<&Transform::SetPosition>),
    Bind<Managed::Calls::INTERNAL_get_localPosition>(
        &Get<static_cast<const Vector3f& (Transform::*)() const>(&Transform::GetLocalPosition)>),
    Bind<Managed::Calls::INTERNAL_set_localPosition>(&Set<&Transform::SetLocalPosition>),
    Bind<Managed::Calls::INTERNAL_get_localScale>(&Get<&Transform::GetLocalScale>),
    Bind<Managed::Calls::INTERNAL_set_localScale>(&Set<&Transform::SetLocalScale>),
    Bind<Managed::Calls::INTERNAL_get_lossyScale>(&Get<&Transform::GetLossyScale>),
    Bind<Managed::Calls::INTERNAL_CALL_TransformDirection>(&Apply<&Transform::TransformDirection>),
    Bind<Managed::Calls::INTERNAL_CALL_InverseTransformDirection>(&Apply<&Transform::InverseTransformDirection>),
    Bind<Managed::Calls::INTERNAL_CALL_TransformPoint>(&Apply<&Transform::TransformPoint>),
    Bind<Managed::Calls::INTERNAL_CALL_InverseTransformPoint>(&Apply<&Transform::InverseTransformPoint>),
    Bind<Managed::Calls::get_parentInternal>(&GetParentInternal),
    Bind<Managed::Calls::SetParent>(&SetParent),
    Bind<Managed::Calls::get_childCount>(&GetChildCount),
    Bind<Managed::Calls::GetChild>(&GetChild),
    Bind<Managed::Calls::get_hasChanged>(&GetHasChanged),
    Bind<Managed::Calls::set_hasChanged>(&SetHasChanged),
};
}
