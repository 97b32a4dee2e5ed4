/*
 * Turns a pointer position into a physics ray and appends one raycast result per collider hit, in
 * 3D or in 2D. Both raycasters take the ray, its length and the layer mask from the same event
 * camera logic, and add nothing when there is no camera. The first hit is also written into the
 * event record as world position and normal. The 3D version sorts its hits by distance beforehand,
 * while the 2D version keeps the query's order.
 */
#include "Managed/UI/EventSystems/PhysicsRaycasters.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Math/Ray.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Physics/Physics.tav.h"
#include "Managed/Engine/Rendering/Sprite.tav.h"
#include "Managed/UI/EventSystems/EventData.h"

#include <algorithm>
#include <cstdint>

namespace ovrinengine::eventsystems
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

namespace
{
// The ray through the pointer from the raycaster's event camera and how far it reaches (the
// camera's clip range); false without a camera.
bool PointerRayOfRaycaster(Ref<PhysicsRaycaster> raycaster, Ref<PointerEventData> eventData, Ray& ray, float& distance)
{
    Ref<Camera> camera = raycaster->get_eventCamera();
    // The output parameters are left as they were in this case, so callers must stop on false.
    if (!Object::op_Implicit(camera))
        return false;
    const Vector2 position = eventData->position;
    distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    ray = camera->ScreenPointToRay(Vector3{position.x, position.y, 0});
    return true;
}
}

void PhysicsRaycaster::CtorBody() {}

// Prefers the camera on the same object and caches it. The main camera fallback is not cached, so
// a camera component added later takes over on the next call.
Ref<Camera> PhysicsRaycaster::get_eventCameraBody()
{
    if (!Object::op_Implicit(m_EventCamera))
        m_EventCamera = ComponentAs<Camera>(GetComponent(TypeObjectOf<Camera>()).Get());
    return Object::op_Implicit(m_EventCamera) ? m_EventCamera : Camera::get_main();
}

// The camera's float depth is cut toward zero, so 1.9 becomes 1. Without a camera the answer is
// 16777215.
int32_t PhysicsRaycaster::get_depthBody()
{
    Ref<Camera> camera = get_eventCamera();
    return Object::op_Implicit(camera) ? static_cast<int32_t>(camera->get_depth()) : 0xFFFFFF;
}

// A layer is hit only if the camera draws it and the event mask lists it: 0111 and 0110 give 0110.
// Without a camera, -1 has all bits set and lets every layer through.
int32_t PhysicsRaycaster::get_finalEventMask()
{
    Ref<Camera> camera = get_eventCamera();
    return Object::op_Implicit(camera) ? camera->get_cullingMask() & LayerMask::op_Implicit(m_EventMask) : -1;
}

LayerMask PhysicsRaycaster::get_eventMask() { return m_EventMask; }
void PhysicsRaycaster::set_eventMask(LayerMask value) { m_EventMask = value; }

void PhysicsRaycaster::RaycastBody(Ref<PointerEventData> eventData, ListOf<RaycastResult> resultAppendList)
{
    Ray ray{};
    float distance = 0;
    if (!PointerRayOfRaycaster(this, eventData, ray, distance))
        return;
    tavrec::vm::ArrayRef<RaycastHit> hits = Physics::RaycastAll(ray, distance, get_finalEventMask());
    // A null array from the query counts as no hits.
    const int32_t count = hits.Get() == nullptr ? 0 : hits->Length();
    // Sorted in place, nearest first, because the entry at index 0 supplies the world position and
    // normal below.
    if (count > 1)
        std::sort(hits->Data(), hits->Data() + count, [](RaycastHit& a, RaycastHit& b) { return a.get_distance() < b.get_distance(); });
    if (count > 0)
    {
        RaycastHit first = hits->Get(0);
        eventData->worldPosition = first.get_point();
        eventData->worldNormal = first.get_normal();
    }
    for (int32_t i = 0; i < count; ++i)
    {
        RaycastHit hit = hits->Get(i);
        RaycastResult result{};
        result.set_gameObject(Ref<Collider>(hit.get_collider())->get_gameObject());
        result.module = this;
        result.distance = hit.get_distance();
        // Counted over the shared list, so the numbering continues after results that other
        // raycasters have added.
        result.index = static_cast<float>(resultAppendList->Count());
        resultAppendList->Add(result);
    }
}

void Physics2DRaycaster::CtorBody() {}

void Physics2DRaycaster::RaycastBody(Ref<PointerEventData> eventData, ListOf<RaycastResult> resultAppendList)
{
    Ray ray{};
    float distance = 0;
    if (!PointerRayOfRaycaster(this, eventData, ray, distance))
        return;
    // Present for certain here: the helper above has just returned true for this raycaster's
    // camera.
    Ref<Camera> camera = get_eventCamera();
    const Vector3 origin = ray.get_origin();
    const Vector3 direction = ray.get_direction();
    // In the order the query returns them: the event system sorts the combined list.
    tavrec::vm::ArrayRef<RaycastHit2D> hits =
        Physics2D::RaycastAll(Vector2{origin.x, origin.y}, Vector2{direction.x, direction.y}, distance, get_finalEventMask());
    const int32_t count = hits.Get() == nullptr ? 0 : hits->Length();
    if (count > 0)
    {
        RaycastHit2D first = hits->Get(0);
        // 2D hits carry no depth, so z is filled with 0 for the point and the normal.
        eventData->worldPosition = Vector3{first.get_point().x, first.get_point().y, 0};
        eventData->worldNormal = Vector3{first.get_normal().x, first.get_normal().y, 0};
    }
    const Vector3 eye = Ref<Transform>(camera->get_transform())->get_position();
    for (int32_t i = 0; i < count; ++i)
    {
        RaycastHit2D hit = hits->Get(i);
        Ref<GameObject> go = Ref<Collider2D>(hit.get_collider())->get_gameObject();
        Ref<SpriteRenderer> sprite = ComponentAs<SpriteRenderer>(go->GetComponent(TypeObjectOf<SpriteRenderer>()).Get());
        RaycastResult result{};
        result.set_gameObject(go);
        result.module = this;
        // Measured from the camera to the hit object's transform, not to the point of contact: a
        // camera at (0, 0, -10) and an object at (3, 0, -6) give 5.
        result.distance = Vector3::Distance(eye, Ref<Transform>(hit.get_transform())->get_position());
        result.index = static_cast<float>(resultAppendList->Count());
        // An object without a sprite renderer gets layer 0 and order 0 and is still reported.
        result.sortingLayer = Object::op_Implicit(sprite) ? sprite->get_sortingLayerID() : 0;
        result.sortingOrder = Object::op_Implicit(sprite) ? sprite->get_sortingOrder() : 0;
        resultAppendList->Add(result);
    }
}
}
