// The internal calls of OvrinEngine.GUILayoutUtility (InternalCall.h).
struct Calls
{
    using Internal_GetWindowRect =
        InternalCall<"OvrinEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)", Rect(int32_t)>;
    using INTERNAL_CALL_Internal_MoveWindow =
        InternalCall<"OvrinEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,OvrinEngine.Rect&)",
                     void(int32_t, Rect*)>;
};
