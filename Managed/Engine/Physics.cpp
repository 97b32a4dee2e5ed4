// The bodies of OvrinEngine.Physics and Collider: the short overloads funnel into the one internal
// call.

#include "Managed/Engine/Physics.h"

#include <limits>

namespace ovrinengine
{
// Asks the engine at each call; nothing is cached on the collider.
Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    return Calls::get_attachedRigidbody::Call(this);
}

bool Physics::RaycastBody(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    // The Ray constructor normalizes its direction, whereas the overload taking two vectors passes
    // the direction on at the length given.
    return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, distance, layerMask);
}
bool Physics::RaycastBody(Ray ray, RaycastHit& hitInfo, float distance)
{
    // Callers that give no mask get DefaultRaycastLayers; to test other layers they must use the
    // overload with a mask.
    return Raycast(ray, hitInfo, distance, DefaultRaycastLayers);
}
bool Physics::RaycastBody(Ray ray, RaycastHit& hitInfo)
{
    // Infinity means that the distance sets no limit to the ray.
    return Raycast(ray, hitInfo, std::numeric_limits<float>::infinity(), DefaultRaycastLayers);
}
bool Physics::RaycastBody(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, layerMask);
}
bool Physics::Internal_RaycastBody(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance,
                                   int32_t layermask)
{
    // The parameters are copies, so the references passed on never reach the caller's vectors;
    // hitInfo alone refers to the caller's own object.
    return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, distance, layermask);
}
bool Physics::INTERNAL_CALL_Internal_RaycastBody(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                                 float distance, int32_t layermask)
{
    // The engine receives hitInfo by address to write the hit there, and the returned bool tells
    // whether something was hit.
    return Calls::INTERNAL_CALL_Internal_Raycast::Call(&origin, &direction, &hitInfo, distance, layermask);
}
}
