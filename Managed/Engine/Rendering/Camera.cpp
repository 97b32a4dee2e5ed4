// The bodies of OvrinEngine.Camera: each forwards to its internal call.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Rendering/Texture.h"

namespace ovrinengine
{
float Camera::get_fieldOfView()
{
    // Each read asks the engine and nothing is cached in these bodies, so a getter called after a
    // setter reports the value the engine kept, which need not be the one passed in.
    return Calls::get_fieldOfView::Call(this);
}
void Camera::set_fieldOfView(float value)
{
    // The value goes on as given, with no range check on this side. The same holds for the clip
    // plane, orthographic size and depth setters below.
    Calls::set_fieldOfView::Call(this, value);
}
float Camera::get_nearClipPlane()
{
    return Calls::get_nearClipPlane::Call(this);
}
void Camera::set_nearClipPlane(float value)
{
    Calls::set_nearClipPlane::Call(this, value);
}
float Camera::get_farClipPlane()
{
    return Calls::get_farClipPlane::Call(this);
}
void Camera::set_farClipPlane(float value)
{
    Calls::set_farClipPlane::Call(this, value);
}
float Camera::get_orthographicSize()
{
    return Calls::get_orthographicSize::Call(this);
}
void Camera::set_orthographicSize(float value)
{
    Calls::set_orthographicSize::Call(this, value);
}
bool Camera::get_orthographic()
{
    return Calls::get_orthographic::Call(this);
}
void Camera::set_orthographic(bool value)
{
    Calls::set_orthographic::Call(this, value);
}
TransparencySortMode Camera::get_transparencySortMode()
{
    return Calls::get_transparencySortMode::Call(this);
}
void Camera::set_transparencySortMode(TransparencySortMode value)
{
    Calls::set_transparencySortMode::Call(this, value);
}
float Camera::get_depth()
{
    return Calls::get_depth::Call(this);
}
void Camera::set_depth(float value)
{
    Calls::set_depth::Call(this, value);
}
int32_t Camera::get_cullingMask()
{
    return Calls::get_cullingMask::Call(this);
}
void Camera::set_cullingMask(int32_t value)
{
    Calls::set_cullingMask::Call(this, value);
}
int32_t Camera::get_eventMask()
{
    return Calls::get_eventMask::Call(this);
}
void Camera::set_eventMask(int32_t value)
{
    Calls::set_eventMask::Call(this, value);
}
CameraClearFlags Camera::get_clearFlags()
{
    return Calls::get_clearFlags::Call(this);
}
void Camera::set_clearFlags(CameraClearFlags value)
{
    Calls::set_clearFlags::Call(this, value);
}
// Shares the orthographic getter's call.
bool Camera::get_isOrthoGraphic()
{
    // Both names therefore give the same answer, and a change made through set_orthographic shows
    // in either.
    return Calls::get_orthographic::Call(this);
}
float Camera::get_aspect()
{
    return Calls::get_aspect::Call(this);
}
void Camera::set_backgroundColor(Color value)
{
    // The colour is passed by reference to this method's own parameter, a copy, so the caller's
    // colour stays out of the engine's reach.
    INTERNAL_set_backgroundColor(value);
}
void Camera::INTERNAL_set_backgroundColor(Color& value)
{
    Calls::INTERNAL_set_backgroundColor::Call(this, &value);
}
Rect Camera::get_rect()
{
    // The engine writes its answer into this local, which starts zeroed. The caller gets a copy:
    // editing a field of the returned Rect does not move the camera's view until the whole Rect is
    // passed to set_rect.
    Rect value{};
    INTERNAL_get_rect(value);
    return value;
}
void Camera::set_rect(Rect value)
{
    INTERNAL_set_rect(value);
}
void Camera::INTERNAL_get_rect(Rect& value)
{
    // The call works through a pointer to the caller's variable, so that variable has to live
    // until the call returns; get_rect meets this with a local.
    Calls::INTERNAL_get_rect::Call(this, &value);
}
void Camera::INTERNAL_set_rect(Rect& value)
{
    Calls::INTERNAL_set_rect::Call(this, &value);
}
Rect Camera::get_pixelRect()
{
    // Follows the same fill-a-local pattern as get_rect, through a separate engine call.
    Rect value{};
    INTERNAL_get_pixelRect(value);
    return value;
}
void Camera::INTERNAL_get_pixelRect(Rect& value)
{
    Calls::INTERNAL_get_pixelRect::Call(this, &value);
}
Ref<RenderTexture> Camera::get_targetTexture()
{
    return Calls::get_targetTexture::Call(this);
}
Vector3 Camera::WorldToScreenPoint(Vector3 position)
{
    // The camera travels as an explicit first argument because the inner function is static, and
    // position goes by reference to this method's own copy. The other point conversions and
    // ScreenPointToRay follow the same two steps.
    return INTERNAL_CALL_WorldToScreenPoint(this, position);
}
Vector3 Camera::INTERNAL_CALL_WorldToScreenPointBody(Ref<Camera> self, Vector3& position)
{
    // The pointer leads back to the public method's parameter, which stays alive until this call
    // has returned its result by value.
    return Calls::INTERNAL_CALL_WorldToScreenPoint::Call(self, &position);
}
Vector3 Camera::WorldToViewportPoint(Vector3 position)
{
    return INTERNAL_CALL_WorldToViewportPoint(this, position);
}
Vector3 Camera::INTERNAL_CALL_WorldToViewportPointBody(Ref<Camera> self, Vector3& position)
{
    return Calls::INTERNAL_CALL_WorldToViewportPoint::Call(self, &position);
}
Vector3 Camera::ViewportToWorldPoint(Vector3 position)
{
    return INTERNAL_CALL_ViewportToWorldPoint(this, position);
}
Vector3 Camera::INTERNAL_CALL_ViewportToWorldPointBody(Ref<Camera> self, Vector3& position)
{
    return Calls::INTERNAL_CALL_ViewportToWorldPoint::Call(self, &position);
}
Vector3 Camera::ScreenToWorldPoint(Vector3 position)
{
    return INTERNAL_CALL_ScreenToWorldPoint(this, position);
}
Vector3 Camera::INTERNAL_CALL_ScreenToWorldPointBody(Ref<Camera> self, Vector3& position)
{
    return Calls::INTERNAL_CALL_ScreenToWorldPoint::Call(self, &position);
}
Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    return INTERNAL_CALL_ScreenToViewportPoint(this, position);
}
Vector3 Camera::INTERNAL_CALL_ScreenToViewportPointBody(Ref<Camera> self, Vector3& position)
{
    return Calls::INTERNAL_CALL_ScreenToViewportPoint::Call(self, &position);
}
Ray Camera::ScreenPointToRay(Vector3 position)
{
    return INTERNAL_CALL_ScreenPointToRay(this, position);
}
Ray Camera::INTERNAL_CALL_ScreenPointToRayBody(Ref<Camera> self, Vector3& position)
{
    return Calls::INTERNAL_CALL_ScreenPointToRay::Call(self, &position);
}
Ref<Camera> Camera::get_main()
{
    // Static, so no camera is passed. The engine is asked on each call, so code that needs the
    // same camera several times in a row can keep the result in a local.
    return Calls::get_main::Call();
}
int32_t Camera::get_allCamerasCount()
{
    return Calls::get_allCamerasCount::Call();
}
int32_t Camera::GetAllCamerasBody(Ref<ArrayOf<Ref<Camera>>> cameras)
{
    // The array is supplied by the caller and handed on as it is, with no null or length test
    // here; the integer result is returned unchanged.
    return Calls::GetAllCameras::Call(cameras);
}
}
