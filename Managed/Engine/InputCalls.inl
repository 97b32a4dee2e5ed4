// The internal calls of OvrinEngine.Input (InternalCall.h); value results come back by value.
struct Calls
{
    using GetKeyInt = InternalCall<"OvrinEngine.Input::GetKeyInt(System.Int32)", bool(int32_t)>;
    using GetKeyUpInt = InternalCall<"OvrinEngine.Input::GetKeyUpInt(System.Int32)", bool(int32_t)>;
    using GetKeyDownInt = InternalCall<"OvrinEngine.Input::GetKeyDownInt(System.Int32)", bool(int32_t)>;
    using GetAxis = InternalCall<"OvrinEngine.Input::GetAxis(System.String)", float(TavrecString*)>;
    using GetAxisRaw = InternalCall<"OvrinEngine.Input::GetAxisRaw(System.String)", float(TavrecString*)>;
    using GetButtonDown = InternalCall<"OvrinEngine.Input::GetButtonDown(System.String)", bool(TavrecString*)>;
    using GetMouseButton = InternalCall<"OvrinEngine.Input::GetMouseButton(System.Int32)", bool(int32_t)>;
    using GetMouseButtonDown = InternalCall<"OvrinEngine.Input::GetMouseButtonDown(System.Int32)", bool(int32_t)>;
    using GetMouseButtonUp = InternalCall<"OvrinEngine.Input::GetMouseButtonUp(System.Int32)", bool(int32_t)>;
    using get_mousePosition = InternalCall<"OvrinEngine.Input::get_mousePosition()", Vector3()>;
    using get_mouseScrollDelta = InternalCall<"OvrinEngine.Input::get_mouseScrollDelta()", Vector3()>;
    using GetTouch = InternalCall<"OvrinEngine.Input::GetTouch(System.Int32)", Touch(int32_t)>;
    using get_touchCount = InternalCall<"OvrinEngine.Input::get_touchCount()", int32_t()>;
    using set_imeCompositionMode =
        InternalCall<"OvrinEngine.Input::set_imeCompositionMode(OvrinEngine.IMECompositionMode)", void(IMECompositionMode)>;
    using get_compositionString = InternalCall<"OvrinEngine.Input::get_compositionString()", TavrecString*()>;
    using INTERNAL_set_compositionCursorPos =
        InternalCall<"OvrinEngine.Input::INTERNAL_set_compositionCursorPos(OvrinEngine.Vector2&)", void(Vector2*)>;
};
