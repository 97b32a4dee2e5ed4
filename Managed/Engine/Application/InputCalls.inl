// The internal calls of OvrinEngine.Input (InternalCall.h); value results come back by value.
struct Calls
{
    // Polled every frame: the bindings unit defines these as the calls' bindings, which the stubs
    // call directly; without that unit, their fallbacks in DirectBindingsByName.cpp (InternalCall.h).
    [[gnu::hot]] static bool GetKeyIntBinding(int32_t);
    [[gnu::hot]] static bool GetKeyUpIntBinding(int32_t);
    [[gnu::hot]] static bool GetKeyDownIntBinding(int32_t);
    [[gnu::hot]] static float GetAxisBinding(TavrecString*);
    [[gnu::hot]] static float GetAxisRawBinding(TavrecString*);
    [[gnu::hot]] static bool GetButtonDownBinding(TavrecString*);
    [[gnu::hot]] static bool GetMouseButtonBinding(int32_t);
    [[gnu::hot]] static bool GetMouseButtonDownBinding(int32_t);
    [[gnu::hot]] static bool GetMouseButtonUpBinding(int32_t);
    [[gnu::hot]] static Vector3 get_mousePositionBinding();
    [[gnu::hot]] static int32_t get_touchCountBinding();

    using GetKeyInt = InternalCall<"OvrinEngine.Input::GetKeyInt(System.Int32)", bool(int32_t), &GetKeyIntBinding>;
    using GetKeyUpInt =
        InternalCall<"OvrinEngine.Input::GetKeyUpInt(System.Int32)", bool(int32_t), &GetKeyUpIntBinding>;
    using GetKeyDownInt =
        InternalCall<"OvrinEngine.Input::GetKeyDownInt(System.Int32)", bool(int32_t), &GetKeyDownIntBinding>;
    using GetAxis = InternalCall<"OvrinEngine.Input::GetAxis(System.String)", float(TavrecString*), &GetAxisBinding>;
    using GetAxisRaw =
        InternalCall<"OvrinEngine.Input::GetAxisRaw(System.String)", float(TavrecString*), &GetAxisRawBinding>;
    using GetButtonDown =
        InternalCall<"OvrinEngine.Input::GetButtonDown(System.String)", bool(TavrecString*), &GetButtonDownBinding>;
    using GetMouseButton =
        InternalCall<"OvrinEngine.Input::GetMouseButton(System.Int32)", bool(int32_t), &GetMouseButtonBinding>;
    using GetMouseButtonDown =
        InternalCall<"OvrinEngine.Input::GetMouseButtonDown(System.Int32)", bool(int32_t), &GetMouseButtonDownBinding>;
    using GetMouseButtonUp =
        InternalCall<"OvrinEngine.Input::GetMouseButtonUp(System.Int32)", bool(int32_t), &GetMouseButtonUpBinding>;
    using get_mousePosition =
        InternalCall<"OvrinEngine.Input::get_mousePosition()", Vector3(), &get_mousePositionBinding>;
    using get_mouseScrollDelta = InternalCall<"OvrinEngine.Input::get_mouseScrollDelta()", Vector3()>;
    using GetTouch = InternalCall<"OvrinEngine.Input::GetTouch(System.Int32)", Touch(int32_t)>;
    using get_touchCount = InternalCall<"OvrinEngine.Input::get_touchCount()", int32_t(), &get_touchCountBinding>;
    using set_imeCompositionMode =
        InternalCall<"OvrinEngine.Input::set_imeCompositionMode(OvrinEngine.IMECompositionMode)", void(IMECompositionMode)>;
    using get_compositionString = InternalCall<"OvrinEngine.Input::get_compositionString()", TavrecString*()>;
    using get_inputString = InternalCall<"OvrinEngine.Input::get_inputString()", TavrecString*()>;
    using INTERNAL_set_compositionCursorPos =
        InternalCall<"OvrinEngine.Input::INTERNAL_set_compositionCursorPos(OvrinEngine.Vector2&)", void(Vector2*)>;
};
