/*
 * Finds the graphics of one canvas that lie under a pointer and appends them to the caller's
 * result list. RaycastBody drops pointers outside the view, may ask physics how far the ray gets
 * before it is blocked, then lets CanvasGraphicsUnderPointBody collect and sort the candidates and
 * filters those by facing and distance. The event camera steers all of this: without one,
 * positions are plain screen pixels and distances stay 0. The scratch lists are reused between
 * calls, so each is cleared before it is filled.
 */
#include "Managed/UI/EventSystems/GraphicRaycaster.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Application/Screen.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Ray.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Physics/Physics.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/Graphics/Graphic.tav.h"
#include "Managed/UI/Utility/IndexedSet.h"
#include "Managed/UI/Utility/ListSort.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ovrinengine::ui
{
using eventsystems::PointerEventData;
using eventsystems::RaycastResult;
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

void GraphicRaycaster::CtorBody() {}

bool GraphicRaycaster::get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }
void GraphicRaycaster::set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
GraphicRaycaster::BlockingObjects GraphicRaycaster::get_blockingObjects() { return m_BlockingObjects; }
void GraphicRaycaster::set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }

// The component lookup runs again as long as the cached reference tests false, so a canvas that
// appears later is still found. The result can be null, and callers test it.
Ref<Canvas> GraphicRaycaster::get_canvas()
{
    if (!Object::op_Implicit(m_Canvas))
        m_Canvas = ComponentAs<Canvas>(GetComponent(TypeObjectOf<Canvas>()).Get());
    return m_Canvas;
}

// An overlay canvas answers with its own sorting order; in other modes, or without a canvas, the
// base class decides.
int32_t GraphicRaycaster::get_sortOrderPriorityBody()
{
    Ref<Canvas> own = get_canvas();
    if (Object::op_Implicit(own) && own->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return own->get_sortingOrder();
    return BaseRaycaster::get_sortOrderPriorityBody();
}

// Same choice as for the sort order, with the canvas's render order.
int32_t GraphicRaycaster::get_renderOrderPriorityBody()
{
    Ref<Canvas> own = get_canvas();
    if (Object::op_Implicit(own) && own->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return own->get_renderOrder();
    return BaseRaycaster::get_renderOrderPriorityBody();
}

// Null means that the pointer is handled in screen space. A camera-space canvas with no camera
// assigned is treated like an overlay, while a world-space one falls back to the main camera.
Ref<Camera> GraphicRaycaster::get_eventCameraBody()
{
    Ref<Canvas> own = get_canvas();
    if (!Object::op_Implicit(own) || own->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    Ref<Camera> world = own->get_worldCamera();
    if (own->get_renderMode() == RenderMode::ScreenSpaceCamera && !Object::op_Implicit(world))
        return nullptr;
    return Object::op_Implicit(world) ? world : Camera::get_main();
}

void GraphicRaycaster::RaycastBody(Ref<PointerEventData> eventData, ListOf<RaycastResult> resultAppendList)
{
    Ref<Canvas> own = get_canvas();
    if (!Object::op_Implicit(own))
        return;
    const Vector2 position = eventData->position;
    Ref<Camera> camera = get_eventCamera();
    const bool hasCamera = Object::op_Implicit(camera);
    Vector2 viewport;
    // Pixels are scaled to the 0 to 1 range that the camera branch also yields: (960, 540) on a
    // 1920 by 1080 screen becomes (0.5, 0.5).
    if (!hasCamera)
        viewport = Vector2{position.x / static_cast<float>(Screen::get_width()), position.y / static_cast<float>(Screen::get_height())};
    else
    {
        Vector3 point = camera->ScreenToViewportPoint(Vector3{position.x, position.y, 0});
        viewport = Vector2{point.x, point.y};
    }
    // The edges count as inside; NaN is outside.
    if (!(viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1))
        return;

    // The largest float stands for "nothing blocks": no finite graphic distance reaches it in the
    // test further down.
    float hitDistance = std::numeric_limits<float>::max();
    Ray ray{};
    if (hasCamera)
        ray = camera->ScreenPointToRay(Vector3{position.x, position.y, 0});
    const RenderMode mode = own->get_renderMode();
    // Blocking measures from the camera's clip planes: without a camera there is nothing to block.
    if (mode != RenderMode::ScreenSpaceOverlay && m_BlockingObjects != BlockingObjects::None && hasCamera)
    {
        // The physics ray is as long as the camera's clip range; planes at 1 and 101 give a length
        // of 100.
        const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
        const int32_t mask = LayerMask::op_Implicit(m_BlockingMask);
        if (m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All)
        {
            RaycastHit hit{};
            hitDistance = Physics::Raycast(ray, hit, distance, mask) ? hit.get_distance() : std::numeric_limits<float>::max();
        }
        if (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)
        {
            const Vector3 origin = ray.get_origin();
            const Vector3 direction = ray.get_direction();
            RaycastHit2D hit = Physics2D::Raycast(Vector2{origin.x, origin.y}, Vector2{direction.x, direction.y}, distance, mask);
            // The 2D hit reports a fraction of the ray, so it is scaled back to a length that
            // compares with graphic distances: 0.25 of a 100-unit ray is 25.
            if (Object::op_Implicit(hit.get_collider()))
                hitDistance = hit.get_fraction() * distance;
        }
    }

    // CanvasGraphicsUnderPoint only appends, so leftovers of the previous raycast have to go
    // first.
    m_RaycastResults->Clear();
    CanvasGraphicsUnderPoint(own, camera, position, m_RaycastResults);
    const Vector3 forwardAxis{0, 0, 1};
    for (int32_t i = 0; i < m_RaycastResults->Count(); ++i)
    {
        Ref<Graphic> graphic = m_RaycastResults->Get(i);
        Ref<GameObject> go = graphic->get_gameObject();
        Ref<Transform> place = go->get_transform();
        if (m_IgnoreReversedGraphics)
        {
            // The graphic's forward axis is compared with the viewing direction, which is plain +Z
            // without a camera. A graphic turned half around Y faces (0, 0, -1), the product is -1
            // and it is skipped; one seen exactly edge-on gives 0 and is skipped too.
            const Vector3 facing = Quaternion::op_Multiply(place->get_rotation(), forwardAxis);
            const Vector3 viewer =
                hasCamera ? Quaternion::op_Multiply(Ref<Transform>(camera->get_transform())->get_rotation(), forwardAxis) : forwardAxis;
            if (!(Vector3::Dot(facing, viewer) > 0))
                continue;
        }
        // Stays 0 for an overlay or without a camera, where there is no ray to measure along.
        float distance = 0;
        if (hasCamera && mode != RenderMode::ScreenSpaceOverlay)
        {
            const Vector3 normal = place->get_forward();
            const float denominator = Vector3::Dot(normal, ray.get_direction());
            // A ray along the graphic's plane meets it nowhere: no finite distance to sort by.
            if (denominator == 0)
                continue;
            // Ray against plane: the offset to the plane along its normal, divided by the ray's
            // progress along that normal. With the plane 10 units ahead, a head-on ray gives 10 /
            // 1 = 10 and a slanted one with a product of 0.5 gives 20. A negative result lies
            // behind the ray's origin.
            distance = Vector3::Dot(normal, Vector3::op_Subtraction(place->get_position(), ray.get_origin())) / denominator;
            if (!std::isfinite(distance) || distance < 0)
                continue;
        }
        // A graphic exactly as far away as the blocker counts as blocked.
        if (distance >= hitDistance)
            continue;
        RaycastResult result{};
        result.set_gameObject(go);
        result.module = this;
        result.distance = distance;
        // Position in the combined list, taken before the add: with two results already there,
        // from whatever raycaster, this one gets index 2.
        result.index = static_cast<float>(resultAppendList->Count());
        result.depth = graphic->get_depth();
        result.sortingLayer = own->get_sortingLayerID();
        result.sortingOrder = own->get_sortingOrder();
        resultAppendList->Add(result);
    }
}

// Appends to results the drawn graphics of the canvas under the pointer, greatest depth first. The
// caller clears results; this method clears only its own scratch list.
void GraphicRaycaster::CanvasGraphicsUnderPointBody(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition,
                                                    ListOf<Graphic> results)
{
    Ref<collections::IndexedSet<Ref<Graphic>>> graphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    s_SortedGraphics->Clear();
    for (int32_t i = 0; i < graphics->get_Count(); ++i)
    {
        Ref<Graphic> graphic = graphics->get_Item(i);
        // -1: the canvas has not drawn it yet.
        if (graphic->get_depth() == -1)
            continue;
        // The rectangle test comes before the graphic's own Raycast, which therefore runs just for
        // graphics whose rectangle holds the pointer and has the last word on the hit.
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition, eventCamera))
            continue;
        if (graphic->Raycast(pointerPosition, eventCamera))
            s_SortedGraphics->Add(graphic);
    }
    ListOf<Graphic> sorted = s_SortedGraphics;
    // Depths 3, 7 and 5 come out as 7, 5, 3, so what is drawn later is met first.
    HeapSortList(sorted.Get(), [](Ref<Graphic> a, Ref<Graphic> b) { return a->get_depth() > b->get_depth(); });
    for (int32_t i = 0; i < sorted->Count(); ++i)
        results->Add(sorted->Get(i));
}
}
