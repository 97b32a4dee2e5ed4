// The bodies of OvrinEngine.SendMouseEvents. Any message may destroy any object, so each send asks
// again whether its hit still lives.

#include "Managed/Engine/Application/SendMouseEvents.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Text/TextElements.h"
#include "Managed/Engine/Rendering/Texture.h"

#include <cmath>
#include <limits>

namespace ovrinengine
{
namespace
{
HitInfo Hit(Ref<GameObject> target, Ref<Camera> camera)
{
    HitInfo hit;
    hit.target = target;
    hit.camera = camera;
    return hit;
}

void SendIfAlive(HitInfo hit, StringRef name)
{
    if (HitInfo::op_Implicit(hit))
        hit.SendMessage(name);
}

// Whether a camera that found nothing on a physics channel hides what the cameras before it found.
bool ClearsBehind(Ref<Camera> camera)
{
    const CameraClearFlags flags = camera->get_clearFlags();
    return flags == CameraClearFlags::Skybox || flags == CameraClearFlags::Color;
}
}

// Settles one hit per channel from the cameras under the pointer, then sends the messages. A
// nonzero mouseUsed skips the camera loop, so all three hits stay empty, yet SendEvents still runs
// and can send exit, drag and release messages.
void SendMouseEvents::DoSendMouseEventsBody(int32_t mouseUsed, int32_t skipRTCameras)
{
    Vector3 mousePosition = Input::get_mousePosition();
    const int32_t cameraCount = Camera::get_allCamerasCount();
    // The array is kept between calls and replaced only when the camera count changes, so a steady
    // set of cameras needs no new array.
    if (m_Cameras.Get() == nullptr || m_Cameras->Length() != cameraCount)
        m_Cameras = ArrayOf<Ref<Camera>>::New(cameraCount);
    const int32_t count = Camera::GetAllCameras(m_Cameras);
    for (int32_t i = 0; i < 3; ++i)
        m_CurrentHit[i] = HitInfo();

    // Every camera may overwrite a channel, so the last one that decides it wins: among the
    // on-screen cameras the deepest.
    for (int32_t c = 0; mouseUsed == 0 && c < count; ++c)
    {
        Ref<Camera> camera = m_Cameras[c];
        if (!Object::op_Implicit(camera))
            continue;
        if (skipRTCameras != 0 && Object::op_Inequality(camera->get_targetTexture(), nullptr))
            continue;
        if (!camera->get_pixelRect().Contains(mousePosition))
            continue;

        Ref<GUILayer> layer = camera->GetComponent<GUILayer>();
        if (Object::op_Implicit(layer))
        {
            Ref<GUIElement> element = layer->HitTest(mousePosition);
            // A layer that hits nothing empties the channel, while a camera without a layer leaves
            // an earlier camera's hit in place.
            m_CurrentHit[m_HitIndexGUI] = Object::op_Implicit(element) ? Hit(element->get_gameObject(), camera) : HitInfo();
        }

        // This test comes after the GUI channel: a camera with an empty event mask still takes
        // part there, but neither casts a ray nor clears the physics hit.
        const int32_t eventMask = camera->get_eventMask();
        if (eventMask == 0)
            continue;
        Ray ray = camera->ScreenPointToRay(mousePosition);
        const float dz = ray.get_direction().z;
        // The clip range divided by the ray's z part gives the cast length: near 1, far 101 and dz
        // 0.5 give 200, cast as 201. A z close to zero cannot be divided by, so that ray gets no
        // limit.
        const float distance = Mathf::Approximately(0.0f, dz)
                                   ? std::numeric_limits<float>::infinity()
                                   : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / dz);
        const int32_t mask = camera->get_cullingMask() & eventMask & ~Physics::IgnoreRaycastLayer;

        RaycastHit hit{};
        if (Physics::Raycast(ray, hit, distance + 1.0f, mask))
        {
            // The body's object is preferred, so a collider below a rigidbody reports to the
            // object that carries the body.
            Ref<Rigidbody> body = hit.get_rigidbody();
            Ref<GameObject> target = Object::op_Implicit(body) ? body->get_gameObject() : hit.get_collider()->get_gameObject();
            m_CurrentHit[m_HitIndexPhysics3D] = Hit(target, camera);
        }
        else if (ClearsBehind(camera))
            m_CurrentHit[m_HitIndexPhysics3D] = HitInfo();
        // The 2D channel has no ray query until the engine has a 2D physics world: it finds
        // nothing, so its hit stays empty.
    }

    for (int32_t i = 0; i < 3; ++i)
        SendEvents(i, m_CurrentHit[i]);
}

// Handles one channel. m_MouseDownHit and m_LastHit carry its pressed and hovered hits from call
// to call, so it has to run for empty hits too, or a release or an exit would go unnoticed.
void SendMouseEvents::SendEventsBody(int32_t i, HitInfo hit)
{
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    if (down)
    {
        if (HitInfo::op_Implicit(hit))
        {
            m_MouseDownHit[i] = hit;
            SendIfAlive(hit, u"OnMouseDown"_managed);
        }
    }
    else if (!held)
    {
        HitInfo pressed = m_MouseDownHit[i];
        if (HitInfo::op_Implicit(pressed))
        {
            // A release counts as a click only if target and camera both match the press: pressed
            // on A and released on B, A gets just OnMouseUp.
            if (HitInfo::Compare(hit, pressed))
                SendIfAlive(pressed, u"OnMouseUpAsButton"_managed);
            SendIfAlive(pressed, u"OnMouseUp"_managed);
            m_MouseDownHit[i] = HitInfo();
        }
    }
    else
        SendIfAlive(m_MouseDownHit[i], u"OnMouseDrag"_managed);

    // Moving from A to B sends exit to A, then enter and over to B within the same call. Two empty
    // hits send nothing on either branch, since SendIfAlive drops them.
    HitInfo last = m_LastHit[i];
    if (HitInfo::Compare(hit, last))
        SendIfAlive(hit, u"OnMouseOver"_managed);
    else
    {
        SendIfAlive(last, u"OnMouseExit"_managed);
        SendIfAlive(hit, u"OnMouseEnter"_managed);
        SendIfAlive(hit, u"OnMouseOver"_managed);
    }
    m_LastHit[i] = hit;
}
}
