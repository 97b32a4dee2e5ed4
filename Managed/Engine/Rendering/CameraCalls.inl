// The internal calls of OvrinEngine.Camera (InternalCall.h). Value types cross by pointer: the
// getter twins write through it, the setter twins and INTERNAL_CALL_ methods read from it.
struct Calls
{
    using get_fieldOfView = InternalCall<"OvrinEngine.Camera::get_fieldOfView()", float(Camera*)>;
    using set_fieldOfView = InternalCall<"OvrinEngine.Camera::set_fieldOfView(System.Single)", void(Camera*, float)>;
    using get_nearClipPlane = InternalCall<"OvrinEngine.Camera::get_nearClipPlane()", float(Camera*)>;
    using set_nearClipPlane = InternalCall<"OvrinEngine.Camera::set_nearClipPlane(System.Single)", void(Camera*, float)>;
    using get_farClipPlane = InternalCall<"OvrinEngine.Camera::get_farClipPlane()", float(Camera*)>;
    using set_farClipPlane = InternalCall<"OvrinEngine.Camera::set_farClipPlane(System.Single)", void(Camera*, float)>;
    using get_orthographicSize = InternalCall<"OvrinEngine.Camera::get_orthographicSize()", float(Camera*)>;
    using set_orthographicSize = InternalCall<"OvrinEngine.Camera::set_orthographicSize(System.Single)", void(Camera*, float)>;
    using get_orthographic = InternalCall<"OvrinEngine.Camera::get_orthographic()", bool(Camera*)>;
    using set_orthographic = InternalCall<"OvrinEngine.Camera::set_orthographic(System.Boolean)", void(Camera*, bool)>;
    using get_transparencySortMode = InternalCall<"OvrinEngine.Camera::get_transparencySortMode()", TransparencySortMode(Camera*)>;
    using set_transparencySortMode = InternalCall<"OvrinEngine.Camera::set_transparencySortMode(OvrinEngine.TransparencySortMode)", void(Camera*, TransparencySortMode)>;
    using get_depth = InternalCall<"OvrinEngine.Camera::get_depth()", float(Camera*)>;
    using set_depth = InternalCall<"OvrinEngine.Camera::set_depth(System.Single)", void(Camera*, float)>;
    using get_cullingMask = InternalCall<"OvrinEngine.Camera::get_cullingMask()", int32_t(Camera*)>;
    using set_cullingMask = InternalCall<"OvrinEngine.Camera::set_cullingMask(System.Int32)", void(Camera*, int32_t)>;
    using get_eventMask = InternalCall<"OvrinEngine.Camera::get_eventMask()", int32_t(Camera*)>;
    using set_eventMask = InternalCall<"OvrinEngine.Camera::set_eventMask(System.Int32)", void(Camera*, int32_t)>;
    using get_clearFlags = InternalCall<"OvrinEngine.Camera::get_clearFlags()", CameraClearFlags(Camera*)>;
    using set_clearFlags = InternalCall<"OvrinEngine.Camera::set_clearFlags(OvrinEngine.CameraClearFlags)", void(Camera*, CameraClearFlags)>;
    using get_aspect = InternalCall<"OvrinEngine.Camera::get_aspect()", float(Camera*)>;
    using INTERNAL_set_backgroundColor = InternalCall<"OvrinEngine.Camera::INTERNAL_set_backgroundColor(OvrinEngine.Color&)", void(Camera*, Color*)>;
    using INTERNAL_get_rect = InternalCall<"OvrinEngine.Camera::INTERNAL_get_rect(OvrinEngine.Rect&)", void(Camera*, Rect*)>;
    using INTERNAL_set_rect = InternalCall<"OvrinEngine.Camera::INTERNAL_set_rect(OvrinEngine.Rect&)", void(Camera*, Rect*)>;
    using INTERNAL_get_pixelRect = InternalCall<"OvrinEngine.Camera::INTERNAL_get_pixelRect(OvrinEngine.Rect&)", void(Camera*, Rect*)>;
    using get_targetTexture = InternalCall<"OvrinEngine.Camera::get_targetTexture()", RenderTexture*(Camera*)>;
    using INTERNAL_CALL_WorldToScreenPoint = InternalCall<"OvrinEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(OvrinEngine.Camera,OvrinEngine.Vector3&)", Vector3(Camera*, Vector3*)>;
    using INTERNAL_CALL_WorldToViewportPoint = InternalCall<"OvrinEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(OvrinEngine.Camera,OvrinEngine.Vector3&)", Vector3(Camera*, Vector3*)>;
    using INTERNAL_CALL_ViewportToWorldPoint = InternalCall<"OvrinEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint(OvrinEngine.Camera,OvrinEngine.Vector3&)", Vector3(Camera*, Vector3*)>;
    using INTERNAL_CALL_ScreenToWorldPoint = InternalCall<"OvrinEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(OvrinEngine.Camera,OvrinEngine.Vector3&)", Vector3(Camera*, Vector3*)>;
    using INTERNAL_CALL_ScreenToViewportPoint = InternalCall<"OvrinEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(OvrinEngine.Camera,OvrinEngine.Vector3&)", Vector3(Camera*, Vector3*)>;
    using INTERNAL_CALL_ScreenPointToRay = InternalCall<"OvrinEngine.Camera::INTERNAL_CALL_ScreenPointToRay(OvrinEngine.Camera,OvrinEngine.Vector3&)", Ray(Camera*, Vector3*)>;
    using get_main = InternalCall<"OvrinEngine.Camera::get_main()", Camera*()>;
    using get_allCamerasCount = InternalCall<"OvrinEngine.Camera::get_allCamerasCount()", int32_t()>;
    using GetAllCameras = InternalCall<"OvrinEngine.Camera::GetAllCameras(OvrinEngine.Camera[])", int32_t(ArrayOf<Ref<Camera>>*)>;
};
