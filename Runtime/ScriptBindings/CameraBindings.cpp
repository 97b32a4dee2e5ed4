// The native halves of OvrinEngine.Camera. The camera converts first, so a null or destroyed one
// raises before any other argument is read; value types cross laid out as the engine's.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <bit>

namespace CameraBindings
{
using Managed = ovrinengine::Camera;
using ManagedVector3 = ovrinengine::Vector3;
using ManagedRect = ovrinengine::Rect;
using ManagedCameras = tavrec::vm::ArrayOf<tavrec::vm::Ref<Managed>>;

// These types are copied between managed and engine code with std::bit_cast, which needs equal
// sizes. The check covers size only: a field reordered on one side still compiles, so both
// declarations must be changed together.
static_assert(sizeof(ManagedVector3) == sizeof(Vector3f) && sizeof(ManagedRect) == sizeof(Rectf) &&
              sizeof(ovrinengine::Color) == sizeof(ColorRGBAf) && sizeof(ovrinengine::Ray) == sizeof(Ray));

// Every camera binding's receiver: NullReferenceException with an empty message for none.
Camera& Self(Managed* self)
{
    // Inside this namespace this function is used in place of the shared Self<T> template. The
    // converter reports a missing camera as null instead of raising, so the test below has to come
    // before the dereference.
    Camera* camera = ScriptingWrapperToCamera(Wrapper(self));
    if (camera == nullptr)
        ScriptingThrowNullReference(nullptr);
    return *camera;
}

// Hides the shared WrapperOf<T> template within this namespace, so get_main and FillCameraList
// need not name the managed class.
Managed* WrapperOf(Object* camera)
{
    return ManagedAs<Managed>(ObjectToScriptingWrapper(camera));
}

// Float and integer fields: getters return them, setters store them through the camera's setter.
template <auto Read> auto Get(Managed* self)
{
    // Read is a member function pointer fixed at compile time, so each instance is an ordinary
    // function whose address the binding table can hold. The return type follows the camera's
    // getter.
    return (Self(self).*Read)();
}
// The table names V for each entry, so the type of the managed argument is set there and not taken
// from the setter's parameter.
template <auto Write, class V> void Set(Managed* self, V value)
{
    (Self(self).*Write)(value);
}

// Not done through Set because the managed Boolean is a byte: comparing it with 0 hands the camera
// a real bool, and a byte of 2 counts as true just as 1 does.
void set_orthographic(Managed* self, ManagedBoolean value)
{
    Self(self).SetOrthographic(value != 0);
}

ovrinengine::TransparencySortMode get_transparencySortMode(Managed* self)
{
    // The cast carries the number over unchanged, so the managed enum has to keep the same
    // numbering as the engine's modes.
    return static_cast<ovrinengine::TransparencySortMode>(Self(self).GetTransparencySortMode());
}
void set_transparencySortMode(Managed* self, ovrinengine::TransparencySortMode mode)
{
    // No range check is made here: a script can cast any integer to the enum, and that number is
    // what the camera's setter receives.
    Self(self).SetTransparencySortMode(static_cast<int>(mode));
}

ovrinengine::CameraClearFlags get_clearFlags(Managed* self)
{
    return static_cast<ovrinengine::CameraClearFlags>(Self(self).GetClearFlags());
}
void set_clearFlags(Managed* self, ovrinengine::CameraClearFlags flags)
{
    Self(self).SetClearFlags(static_cast<uint32_t>(flags));
}

int32_t get_cullingMask(Managed* self)
{
    return static_cast<int32_t>(Self(self).GetCullingMask());
}
void set_cullingMask(Managed* self, int32_t mask)
{
    // The mask is signed in managed code and unsigned here, and the cast keeps the bit pattern. A
    // script's -1 becomes 0xFFFFFFFF, every bit set, and the getter's cast turns that value back
    // into -1.
    Self(self).SetCullingMask(static_cast<uint32_t>(mask));
}
int32_t get_eventMask(Managed* self)
{
    return static_cast<int32_t>(Self(self).GetEventMask());
}
void set_eventMask(Managed* self, int32_t mask)
{
    // Same signed to unsigned conversion as for the culling mask, so bit 31 can be used although
    // it makes the managed number negative.
    Self(self).SetEventMask(static_cast<uint32_t>(mask));
}

void INTERNAL_set_backgroundColor(Managed* self, ovrinengine::Color* color)
{
    Camera& camera = Self(self);
    camera.SetBackgroundColor(std::bit_cast<ColorRGBAf>(Value(color)));
}

void INTERNAL_get_rect(Managed* self, ManagedRect* rect)
{
    const Camera& camera = Self(self);
    // The right side of an assignment is evaluated first, so the viewport rect is computed before
    // Value checks the address. A null address then raises without anything having been written.
    Value(rect) = std::bit_cast<ManagedRect>(camera.GetNormalizedViewportRect());
}
void INTERNAL_set_rect(Managed* self, ManagedRect* rect)
{
    Camera& camera = Self(self);
    camera.SetNormalizedViewportRect(std::bit_cast<Rectf>(Value(rect)));
}
// The conversions below use the same rect: the target's pixels from its own origin.
void INTERNAL_get_pixelRect(Managed* self, ManagedRect* rect)
{
    const Camera& camera = Self(self);
    Value(rect) = std::bit_cast<ManagedRect>(camera.ComputePixelRect(true));
}

ovrinengine::RenderTexture* get_targetTexture(Managed* self)
{
    RenderTexture* texture = Self(self).GetTargetTexture();
    return ManagedAs<ovrinengine::RenderTexture>(ObjectToScriptingWrapper(texture));
}

// The point conversions, each through the camera's own.
Vector3f WorldToScreen(Camera& camera, const Vector3f& point)
{
    // These five plain functions share one signature, which lets Point take any of them as a
    // template argument.
    return camera.WorldToScreenPoint(point);
}
Vector3f WorldToViewport(Camera& camera, const Vector3f& point)
{
    return camera.WorldToViewportPoint(point);
}
Vector3f ViewportToWorld(Camera& camera, const Vector3f& point)
{
    return camera.ViewportToWorldPoint(point);
}
Vector3f ScreenToWorld(Camera& camera, const Vector3f& point)
{
    return camera.ScreenToWorldPoint(point);
}
Vector3f ScreenToViewport(Camera& camera, const Vector3f& point)
{
    return camera.ScreenToViewportPoint(point);
}
// One body serves the five conversions: it resolves the camera, checks the point's address, copies
// the point into an engine vector, converts it and copies the result back. The result is returned
// by value, so the caller's point is left unchanged.
template <Vector3f (*Convert)(Camera&, const Vector3f&)> ManagedVector3 Point(Managed* self, ManagedVector3* point)
{
    Camera& camera = Self(self);
    return std::bit_cast<ManagedVector3>(Convert(camera, std::bit_cast<Vector3f>(Value(point))));
}

ovrinengine::Ray INTERNAL_CALL_ScreenPointToRay(Managed* self, ManagedVector3* point)
{
    Camera& camera = Self(self);
    const ManagedVector3& screen = Value(point);
    // Only x and y are passed on, so the z a script puts in the screen point has no effect on the
    // ray.
    return std::bit_cast<ovrinengine::Ray>(camera.ScreenPointToRay(screen.x, screen.y));
}

Managed* get_main()
{
    return WrapperOf(FindMainCameraComponent());
}

// Adds the sizes of the manager's two camera lists, or gives 0 when there is no manager. Scripts
// read this number as allCamerasCount, and GetAllCameras checks the array against the same sum, so
// an array sized by it fits as long as the lists do not change in between.
int32_t CountAllCameras()
{
    const RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return 0;
    return static_cast<int32_t>(manager->GetOnscreenCameras().size() + manager->GetOffscreenCameras().size());
}

// Writes the list from index first on and clears the elements after it; the index after the list.
int32_t FillCameraList(const RenderManager::CameraList& list, ManagedCameras& cameras, int32_t first)
{
    // With three onscreen and one offscreen camera and an array of five, the first call fills 0 to
    // 2, clears 3 and 4 and returns 3. The second call starts at 3, replaces that null, clears 4
    // and returns 4.
    int32_t index = first;
    // The list holds instance IDs, not pointers. Each ID takes one element whatever it resolves
    // to, so index advances by exactly the list's size and the total agrees with CountAllCameras.
    for (int32_t id : list)
        cameras.Set(index++, WrapperOf(ObjectCast<Camera>(ResolveInstanceID(id))));
    // A script may reuse a longer array from call to call. Clearing the tail removes cameras left
    // over from an earlier fill, which would otherwise look like current ones.
    for (int32_t tail = index; tail < cameras.Length(); ++tail)
        cameras.Set(tail, nullptr);
    return index;
}

int32_t GetAllCameras(ManagedCameras* cameras)
{
    if (cameras == nullptr)
        ScriptingThrowNullReferenceFormat("(null)");
    const int32_t count = CountAllCameras();
    // The length is checked before the first element is written, so an array that is too short
    // raises and keeps its contents. With four cameras a length of 3 raises, while a length of 6
    // fills 0 to 3 and sets 4 and 5 to null.
    if (cameras->Length() < count)
        ScriptingThrowArgument("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
    const RenderManager* manager = GetRenderManagerPtr();
    // Without a manager the count above is 0, so an array of any length gets this far. The return
    // leaves its elements as they were.
    if (manager == nullptr)
        return 0;
    // The order matters: each fill clears everything after its own list, so the offscreen cameras
    // must be written second, from the index where the onscreen ones ended. The second call's
    // result is then the total number written.
    const int32_t onscreen = FillCameraList(manager->GetOnscreenCameras(), *cameras, 0);
    return FillCameraList(manager->GetOffscreenCameras(), *cameras, onscreen);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_fieldOfView>(&Get<&Camera::GetFieldOfView>),
    Bind<Managed::Calls::set_fieldOfView>(&Set<&Camera::SetFieldOfView, float>),
    Bind<Managed::Calls::get_nearClipPlane>(&Get<&Camera::GetNear>),
    Bind<Managed::Calls::set_nearClipPlane>(&Set<&Camera::SetNear, float>),
    Bind<Managed::Calls::get_farClipPlane>(&Get<&Camera::GetFar>),
    Bind<Managed::Calls::set_farClipPlane>(&Set<&Camera::SetFar, float>),
    Bind<Managed::Calls::get_orthographicSize>(&Get<&Camera::GetOrthographicSize>),
    Bind<Managed::Calls::set_orthographicSize>(&Set<&Camera::SetOrthographicSize, float>),
    Bind<Managed::Calls::get_orthographic>(&Get<&Camera::GetOrthographic>),
    Bind<Managed::Calls::set_orthographic>(&set_orthographic),
    Bind<Managed::Calls::get_transparencySortMode>(&get_transparencySortMode),
    Bind<Managed::Calls::set_transparencySortMode>(&set_transparencySortMode),
    Bind<Managed::Calls::get_depth>(&Get<&Camera::GetDepth>),
    Bind<Managed::Calls::set_depth>(&Set<&Camera::SetDepth, float>),
    Bind<Managed::Calls::get_aspect>(&Get<&Camera::GetAspect>),
    Bind<Managed::Calls::get_cullingMask>(&get_cullingMask),
    Bind<Managed::Calls::set_cullingMask>(&set_cullingMask),
    Bind<Managed::Calls::get_eventMask>(&get_eventMask),
    Bind<Managed::Calls::set_eventMask>(&set_eventMask),
    Bind<Managed::Calls::get_clearFlags>(&get_clearFlags),
    Bind<Managed::Calls::set_clearFlags>(&set_clearFlags),
    Bind<Managed::Calls::INTERNAL_set_backgroundColor>(&INTERNAL_set_backgroundColor),
    Bind<Managed::Calls::INTERNAL_get_rect>(&INTERNAL_get_rect),
    Bind<Managed::Calls::INTERNAL_set_rect>(&INTERNAL_set_rect),
    Bind<Managed::Calls::INTERNAL_get_pixelRect>(&INTERNAL_get_pixelRect),
    Bind<Managed::Calls::get_targetTexture>(&get_targetTexture),
    Bind<Managed::Calls::INTERNAL_CALL_WorldToScreenPoint>(&Point<&WorldToScreen>),
    Bind<Managed::Calls::INTERNAL_CALL_WorldToViewportPoint>(&Point<&WorldToViewport>),
    Bind<Managed::Calls::INTERNAL_CALL_ViewportToWorldPoint>(&Point<&ViewportToWorld>),
    Bind<Managed::Calls::INTERNAL_CALL_ScreenToWorldPoint>(&Point<&ScreenToWorld>),
    Bind<Managed::Calls::INTERNAL_CALL_ScreenToViewportPoint>(&Point<&ScreenToViewport>),
    Bind<Managed::Calls::INTERNAL_CALL_ScreenPointToRay>(&INTERNAL_CALL_ScreenPointToRay),
    Bind<Managed::Calls::get_main>(&get_main),
    Bind<Managed::Calls::get_allCamerasCount>(&CountAllCameras),
    Bind<Managed::Calls::GetAllCameras>(&GetAllCameras),
};
}
