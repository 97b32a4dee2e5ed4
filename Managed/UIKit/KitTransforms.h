#pragma once
// The engine's transform behind a managed one, for the kit's passes over every widget a frame: a
// managed call for every read of a placement was most of a moving frame.

#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace uikit
{
// Null for none or a destroyed one. A managed transform is bound only to an engine transform (or a
// rect transform): the bound object is taken without testing its class, a second cache line of
// every widget's transform in a pass over all of them. A wrapper is bound and given its instance ID
// together, and its pointer is cleared when the object goes, so a bound one needs no test of the ID.
inline ::Transform* EngineTransformOf(tavrec::vm::Ref<ovrinengine::Transform> transform)
{
    ScriptingObject* wrapper = ToScriptingObject(transform.Get());
    if (::Object* bound = ScriptingObjectGetNativePointer(wrapper)) [[likely]]
        return static_cast<::Transform*>(bound);
    const int32_t instanceID = ScriptingObjectGetInstanceID(wrapper);
    return instanceID != 0 ? ScriptingWrapperToByInstanceID<::Transform>(instanceID) : nullptr;
}

// The engine transform of a component's game object, asked on the engine's objects: the managed
// property makes the transform's wrapper for the kit only to take its engine object again (a
// following call's every frame). Null for a component destroyed or on no game object.
inline ::Transform* EngineTransformOfObject(ovrinengine::Component* component)
{
    const ::Component* native = ScriptingWrapperTo<::Component>(ToScriptingObject(component));
    GameObject* go = native != nullptr ? native->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->FindTransform() : nullptr;
}

// Where a transform is in the world, read once for every draw call that follows a panel.
struct WorldPlace
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

inline WorldPlace WorldPlaceOf(const ::Transform& transform)
{
    return WorldPlace{transform.GetPosition(), transform.GetRotation(), transform.GetLossyScale()};
}

// Puts a transform there (at the root, its local values): one change for the place, the same
// values as set one by one; the scale, mostly unchanged while a panel turns or slides, only when
// it differs.
inline void PlaceAt(::Transform& transform, const WorldPlace& place)
{
    transform.SetPositionAndRotation(place.position, place.rotation);
    const Vector3f kept = transform.GetLocalScale();
    if (place.scale.x != kept.x || place.scale.y != kept.y || place.scale.z != kept.z)
        transform.SetLocalScale(place.scale);
}

// Two matrices compared value by value as floats (-0 equal to 0, NaN equal to nothing), the sixteen
// compares at once, a column a vector: a moved widget's poses are compared several times a read,
// and a compare and a branch each cost more than the read's arithmetic.
using KitFloats4 = float __attribute__((vector_size(16)));
using KitLanes4 = int32_t __attribute__((vector_size(16)));

// The matrix's column as a vector, loaded where it lies (a copy of the whole matrix first would
// cost as much as the compares).
template <class Vector>
inline Vector ColumnOf(const ovrinengine::Matrix4x4& m, int column)
{
    static_assert(sizeof(ovrinengine::Matrix4x4) == 4 * sizeof(Vector));
    Vector values;
    std::memcpy(&values, reinterpret_cast<const char*>(&m) + column * sizeof(Vector), sizeof(Vector));
    return values;
}

inline std::array<KitLanes4, 4> EqualColumns(const ovrinengine::Matrix4x4& a, const ovrinengine::Matrix4x4& b)
{
    return {ColumnOf<KitFloats4>(a, 0) == ColumnOf<KitFloats4>(b, 0), ColumnOf<KitFloats4>(a, 1) == ColumnOf<KitFloats4>(b, 1),
            ColumnOf<KitFloats4>(a, 2) == ColumnOf<KitFloats4>(b, 2), ColumnOf<KitFloats4>(a, 3) == ColumnOf<KitFloats4>(b, 3)};
}

// Whether every lane is set.
inline bool AllLanes(KitLanes4 lanes)
{
    const auto words = std::bit_cast<std::array<uint64_t, 2>>(lanes);
    return (words[0] & words[1]) == ~uint64_t(0);
}

inline bool SameMatrix(const ovrinengine::Matrix4x4& a, const ovrinengine::Matrix4x4& b)
{
    const std::array<KitLanes4, 4> equal = EqualColumns(a, b);
    return AllLanes(equal[0] & equal[1] & equal[2] & equal[3]);
}

// Two poses that differ in their translation alone (the first three values of the last column).
inline bool SameButTranslation(const ovrinengine::Matrix4x4& a, const ovrinengine::Matrix4x4& b)
{
    const std::array<KitLanes4, 4> equal = EqualColumns(a, b);
    return AllLanes(equal[0] & equal[1] & equal[2] & (equal[3] | KitLanes4{-1, -1, -1, 0}));
}

// Whether every value of the matrix is finite: none has its exponent's bits all set.
inline bool AllFinite(const ovrinengine::Matrix4x4& m)
{
    const auto finite = [&m](int column) {
        constexpr KitLanes4 exponent{0x7f800000, 0x7f800000, 0x7f800000, 0x7f800000};
        return (ColumnOf<KitLanes4>(m, column) & exponent) != exponent;
    };
    return AllLanes(finite(0) & finite(1) & finite(2) & finite(3));
}

// Where a draw call of the panel goes while it follows its widgets' move by offset (in the panel's
// space), and where the call is placed with the panel at place: the panel's rotation and scale, its
// position moved.
inline bool MovesAway(const ovrinengine::Vector3& offset)
{
    return offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f;
}
inline Vector3f FollowingPosition(const ::Transform& panel, const ovrinengine::Vector3& offset)
{
    return MovesAway(offset) ? panel.TransformPoint(std::bit_cast<Vector3f>(offset)) : panel.GetPosition();
}
inline WorldPlace MovedBy(const ::Transform& panel, WorldPlace place, const ovrinengine::Vector3& offset)
{
    if (MovesAway(offset))
        place.position = FollowingPosition(panel, offset);
    return place;
}

// The engine transform of the component's object, through the managed one kept in `kept`, which
// is taken again once it is gone (a rect transform replaced it). A tween sets its transform every
// frame: through the managed property, the binding's checks and call were most of the tween.
inline ::Transform& KeptEngineTransform(ovrinengine::Component* owner, tavrec::vm::Ref<ovrinengine::Transform>& kept)
{
    if (::Transform* transform = EngineTransformOf(kept)) [[likely]]
        return *transform;
    kept = owner->get_transform();
    return *ScriptingWrapperToOrThrow<::Transform>(ToScriptingObject(kept.Get()));
}

// The managed and the engine vector share a layout (the bindings pin it).
inline Vector3f ToEngineVector(ovrinengine::Vector3 value)
{
    return std::bit_cast<Vector3f>(value);
}
inline ovrinengine::Vector3 ToManagedVector(const Vector3f& value)
{
    return std::bit_cast<ovrinengine::Vector3>(value);
}
}
