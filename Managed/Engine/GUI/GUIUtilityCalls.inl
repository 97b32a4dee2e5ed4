// The internal calls of OvrinEngine.GUIUtility (InternalCall.h).
struct Calls
{
    using GetControlID =
        InternalCall<"OvrinEngine.GUIUtility::GetControlID(System.Int32,OvrinEngine.FocusType)", int32_t(int32_t, FocusType)>;
    using INTERNAL_CALL_Internal_GetNextControlID2 = InternalCall<
        "OvrinEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,OvrinEngine.FocusType,OvrinEngine.Rect&)",
        int32_t(int32_t, FocusType, Rect*)>;
    using Internal_GetHotControl = InternalCall<"OvrinEngine.GUIUtility::Internal_GetHotControl()", int32_t()>;
    using Internal_SetHotControl = InternalCall<"OvrinEngine.GUIUtility::Internal_SetHotControl(System.Int32)", void(int32_t)>;
    using get_systemCopyBuffer = InternalCall<"OvrinEngine.GUIUtility::get_systemCopyBuffer()", TavrecString*()>;
    using set_systemCopyBuffer =
        InternalCall<"OvrinEngine.GUIUtility::set_systemCopyBuffer(System.String)", void(TavrecString*)>;
    using Internal_GetDefaultSkin =
        InternalCall<"OvrinEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", GUISkin*(int32_t)>;
    using Internal_ExitGUI = InternalCall<"OvrinEngine.GUIUtility::Internal_ExitGUI()", void()>;
    using Internal_GetGUIDepth = InternalCall<"OvrinEngine.GUIUtility::Internal_GetGUIDepth()", int32_t()>;
};
