// The native halves of OvrinEngine.Transform. Value types cross by pointer, laid out as the
// engine's (MathBindings pins the layouts).

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/LookRotation.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <bit>
#include <type_traits>

namespace TransformBindings
{
using ovrinengine::Vector3;
using Managed = ovrinengine::Transform;

// Each managed value type and its engine twin (MathBindings pins the layouts).
template <class Engine> struct ManagedTwin;
// The primary template is only declared, so using Get, Set or ToManaged with an engine type that
// has no twin here stops the build.
template <> struct ManagedTwin<Vector3f> { using Type = Vector3; };
template <> struct ManagedTwin<Quaternionf> { using Type = ovrinengine::Quaternion; };
template <> struct ManagedTwin<Matrix4x4f> { using Type = ovrinengine::Matrix4x4; };

// bit_cast demands equal sizes and trivially copyable types, so a field added to one twin alone
// fails to compile. It can't see two fields swapped; that is left to the pinned layouts.
template <class Engine> typename ManagedTwin<Engine>::Type ToManaged(const Engine& value)
{
    return std::bit_cast<typename ManagedTwin<Engine>::Type>(value);
}
// The pointer must be readable, as it is dereferenced at once. The result is a copy, so the
// caller's value stays as it was.
Vector3f ToEngine(const Vector3* value)
{
    return std::bit_cast<Vector3f>(*value);
}
Managed* WrapperOf(Transform* transform)
{
    return ManagedAs<Managed>(ObjectToScriptingWrapper(transform));
}

// The engine type a member reads or writes, without its reference and const.
template <class Member> struct MemberValue;
// Partial specialisations take the member pointer's type apart. A getter declared as const
// Vector3f& () const gives Vector3f, which is what ManagedTwin is keyed on. A noexcept member
// would match none of them, because noexcept is part of the type.
template <class R> struct MemberValue<R (Transform::*)() const> { using Type = std::remove_cvref_t<R>; };
template <class A> struct MemberValue<void (Transform::*)(A)> { using Type = std::remove_cvref_t<A>; };
// Const is part of a member pointer's type too, so a const member taking one argument needs its
// own match.
template <class A> struct MemberValue<void (Transform::*)(A) const> { using Type = std::remove_cvref_t<A>; };
// Member is the address itself, so an overloaded name must first be cast to one signature, as the
// position getters at the end do.
template <auto Member> using EngineValue = typename MemberValue<decltype(Member)>::Type;
template <auto Member> using ManagedValue = typename ManagedTwin<EngineValue<Member>>::Type;

// Getter twins: the receiver first (a null or destroyed one raises), then the write.
template <auto Read> void Get(Managed* self, ManagedValue<Read>* value)
{
    // The value is copied into a local before the caller's memory is touched, also when the getter
    // returns a reference. If Self raises, *value keeps its old contents.
    const EngineValue<Read> read = (Self<Transform>(self).*Read)();
    *value = ToManaged(read);
}
template <auto Write> void Set(Managed* self, ManagedValue<Write>* value)
{
    // The receiver is resolved in its own statement, so a bad one raises before the value pointer
    // is read.
    Transform& transform = Self<Transform>(self);
    (transform.*Write)(std::bit_cast<EngineValue<Write>>(*value));
}
// The engine's matrix getters fill a matrix of the caller's.
template <auto Fill> void GetMatrix(Managed* self, ovrinengine::Matrix4x4* value)
{
    // These getters return nothing and write into an engine matrix, so Get can't wrap them. The
    // local takes the result, and the caller's matrix is written once, after the fill has
    // finished.
    Matrix4x4f matrix;
    (Self<Transform>(self).*Fill)(matrix);
    *value = ToManaged(matrix);
}
// Unlike the getters, the converted vector is the return value, and the pointer is input only.
// Convert picks the direction or point conversion at compile time, so the four calls share this
// body.
template <auto Convert> Vector3 Apply(Managed* self, Vector3* value)
{
    const Transform& transform = Self<Transform>(self);
    return ToManaged((transform.*Convert)(ToEngine(value)));
}

// The frame of the direction to the point (an up along it is ignored); a point within 1e-5 of the
// transform's own position leaves the rotation.
void LookAt(Managed* self, Vector3* worldPosition, Vector3* worldUp)
{
    // Held as one reference because the position is read from it and the rotation written to it.
    Transform& transform = Self<Transform>(self);
    // The helper fills this in; the identity is only a starting value and reaches the transform
    // only if the helper answers true.
    Quaternionf rotation = Quaternionf::identity;
    // The direction is target minus own position: a target at (0, 0, 5) seen from (0, 0, 2) gives
    // (0, 0, 3). Its length doesn't matter beyond the too-close case, where the helper answers
    // false and SetRotation is skipped.
    if (LookRotationOrShortestArc(ToEngine(worldPosition) - transform.GetPosition(), ToEngine(worldUp), rotation))
        transform.SetRotation(rotation);
}

Managed* GetParentInternal(Managed* self)
{
    return WrapperOf(Self<Transform>(self).GetParent());
}

// A null or destroyed parent makes a root; the engine refuses cycles and changes during activation.
void SetParent(Managed* self, Managed* parent, ManagedBoolean worldPositionStays)
{
    // The child is resolved before the parent, so a bad receiver raises whatever the parent is.
    Transform& transform = Self<Transform>(self);
    // ScriptingWrapperTo is used here and not Self because a missing parent is a valid argument
    // and must arrive as a null pointer, not raise.
    Transform* newParent = ScriptingWrapperTo<Transform>(Wrapper(parent));
    transform.SetParent(newParent, worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}

// Keeps the world pose.
void SetParentInternal(Managed* self, Managed* value)
{
    // Shares SetParent's handling of the receiver and of a null parent, so the property and the
    // method can't drift apart.
    SetParent(self, value, true);
}

void SetAsFirstSibling(Managed* self)
{
    Self<Transform>(self).SetAsFirstSibling();
}

int32_t GetChildCount(Managed* self)
{
    return Self<Transform>(self).GetChildrenCount();
}

Managed* GetChild(Managed* self, int32_t index)
{
    const Transform& transform = Self<Transform>(self);
    // With three children 0 to 2 pass, while -1 and 3 raise; with none every index raises. The
    // check comes after Self, so a dead receiver is reported before a bad index.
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

// The four position calls are bound to named functions instead of template instances, so a call
// through this table and a direct one from a stub run the same code. The two matrix getters differ
// in shape: one fills a matrix and goes through GetMatrix, the other returns by value and fits
// Get.
const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::INTERNAL_get_position>(&Managed::Calls::INTERNAL_get_positionBinding),
    Bind<Managed::Calls::INTERNAL_set_position>(&Managed::Calls::INTERNAL_set_positionBinding),
    Bind<Managed::Calls::INTERNAL_get_localPosition>(&Managed::Calls::INTERNAL_get_localPositionBinding),
    Bind<Managed::Calls::INTERNAL_set_localPosition>(&Managed::Calls::INTERNAL_set_localPositionBinding),
    Bind<Managed::Calls::INTERNAL_get_localScale>(&Get<&Transform::GetLocalScale>),
    Bind<Managed::Calls::INTERNAL_set_localScale>(&Set<&Transform::SetLocalScale>),
    Bind<Managed::Calls::INTERNAL_get_lossyScale>(&Get<&Transform::GetLossyScale>),
    Bind<Managed::Calls::INTERNAL_get_rotation>(&Get<&Transform::GetRotation>),
    Bind<Managed::Calls::INTERNAL_set_rotation>(&Set<&Transform::SetRotation>),
    Bind<Managed::Calls::INTERNAL_get_localRotation>(&Get<&Transform::GetLocalRotation>),
    Bind<Managed::Calls::INTERNAL_set_localRotation>(&Set<&Transform::SetLocalRotation>),
    Bind<Managed::Calls::INTERNAL_get_localEulerAngles>(&Get<&Transform::GetLocalEulerAngles>),
    Bind<Managed::Calls::INTERNAL_set_localEulerAngles>(&Set<&Transform::SetLocalEulerAngles>),
    Bind<Managed::Calls::INTERNAL_get_worldToLocalMatrix>(&GetMatrix<&Transform::GetWorldToLocalMatrix>),
    Bind<Managed::Calls::INTERNAL_get_localToWorldMatrix>(&Get<&Transform::GetLocalToWorldMatrixByValue>),
    Bind<Managed::Calls::INTERNAL_CALL_LookAt>(&LookAt),
    Bind<Managed::Calls::set_parentInternal>(&SetParentInternal),
    Bind<Managed::Calls::SetAsFirstSibling>(&SetAsFirstSibling),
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

// The direct bindings of the position calls (TransformCalls.inl), which scripts' stubs call directly.
void ovrinengine::Transform::Calls::INTERNAL_get_positionBinding(Transform* self, Vector3* value)
{
    // The cast names the exact signature to take from GetPosition. In this scope plain Transform
    // is the managed class, so the engine's needs the leading colons.
    TransformBindings::Get<static_cast<Vector3f (::Transform::*)() const>(&::Transform::GetPosition)>(self, value);
}
void ovrinengine::Transform::Calls::INTERNAL_set_positionBinding(Transform* self, Vector3* value)
{
    TransformBindings::Set<&::Transform::SetPosition>(self, value);
}
void ovrinengine::Transform::Calls::INTERNAL_get_localPositionBinding(Transform* self, Vector3* value)
{
    // This getter returns a reference, so the cast must say so; MemberValue strips it and Get
    // still works on a Vector3f.
    TransformBindings::Get<static_cast<const Vector3f& (::Transform::*)() const>(&::Transform::GetLocalPosition)>(self, value);
}
void ovrinengine::Transform::Calls::INTERNAL_set_localPositionBinding(Transform* self, Vector3* value)
{
    TransformBindings::Set<&::Transform::SetLocalPosition>(self, value);
}
