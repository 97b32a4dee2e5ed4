// The native halves of OvrinEngine.Physics and Collider. Ray queries go to the engine core's
// ray-query slot, which the physics layer fills; while it is empty nothing is hit.

#include "Managed/Engine/Physics.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cmath>

namespace PhysicsBindings
{
namespace
{
// The length below which a direction points nowhere.
constexpr float kShortestDirection = 0.00001f;

// The rigid body on the game object or the nearest parent's.
Rigidbody* AttachedRigidbody(Collider& collider)
{
    for (Transform* transform = collider.QueryComponent<Transform>(); transform != nullptr;
         transform = transform->GetParent())
        if (Rigidbody* body = transform->QueryComponent<Rigidbody>())
            return body;
    return nullptr;
}
}

ovrinengine::Rigidbody* Collider_get_attachedRigidbody(ovrinengine::Collider* self)
{
    Collider& collider = Self<Collider>(self);
    return ManagedAs<ovrinengine::Rigidbody>(ObjectToScriptingWrapper(AttachedRigidbody(collider)));
}

bool Physics_INTERNAL_CALL_Internal_Raycast(ovrinengine::Vector3* origin, ovrinengine::Vector3* direction,
                                            ovrinengine::RaycastHit* hitInfo, float distance, int32_t layerMask)
{
    if (origin == nullptr || direction == nullptr || hitInfo == nullptr)
        ScriptingThrowNullReference(nullptr);
    *hitInfo = ovrinengine::RaycastHit{};
    const Vector3f from(origin->x, origin->y, origin->z);
    const Vector3f along(direction->x, direction->y, direction->z);
    const float length = Magnitude(along);
    IRaycast* world = GetIRaycast();
    // NaN in the ray or the distance hits nothing, as a short direction does.
    if (world == nullptr || !(length > kShortestDirection) || std::isnan(distance) || !std::isfinite(length))
        return false;
    RayHit hit{};
    if (!world->Raycast(from, along / length, distance, static_cast<uint32_t>(layerMask), hit))
        return false;
    Collider* collider = ResolveInstanceIDAs<Collider>(hit.colliderInstanceID);
    if (collider == nullptr)
        return false;
    hitInfo->m_Point = {hit.point.x, hit.point.y, hit.point.z};
    hitInfo->m_Normal = {hit.normal.x, hit.normal.y, hit.normal.z};
    hitInfo->m_Distance = Magnitude(hit.point - from);
    hitInfo->m_Collider = ManagedAs<ovrinengine::Collider>(ObjectToScriptingWrapper(collider));
    return true;
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Collider::Calls::get_attachedRigidbody>(&Collider_get_attachedRigidbody),
    Bind<ovrinengine::Physics::Calls::INTERNAL_CALL_Internal_Raycast>(&Physics_INTERNAL_CALL_Internal_Raycast),
};
} // namespace PhysicsBindings
