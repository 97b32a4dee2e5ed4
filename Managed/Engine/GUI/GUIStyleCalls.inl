// The internal calls of OvrinEngine.GUIStyle (InternalCall.h).
struct Calls
{
    using Init = InternalCall<"OvrinEngine.GUIStyle::Init()", void(GUIStyle*)>;
    using Cleanup = InternalCall<"OvrinEngine.GUIStyle::Cleanup()", void(GUIStyle*)>;
    using get_name = InternalCall<"OvrinEngine.GUIStyle::get_name()", TavrecString*(GUIStyle*)>;
    using set_name = InternalCall<"OvrinEngine.GUIStyle::set_name(System.String)", void(GUIStyle*, TavrecString*)>;
    using GetStyleStatePtr = InternalCall<"OvrinEngine.GUIStyle::GetStyleStatePtr(System.Int32)", intptr_t(GUIStyle*, int32_t)>;
    using GetRectOffsetPtr = InternalCall<"OvrinEngine.GUIStyle::GetRectOffsetPtr(System.Int32)", intptr_t(GUIStyle*, int32_t)>;
    using get_imagePosition = InternalCall<"OvrinEngine.GUIStyle::get_imagePosition()", ImagePosition(GUIStyle*)>;
    using set_alignment =
        InternalCall<"OvrinEngine.GUIStyle::set_alignment(OvrinEngine.TextAnchor)", void(GUIStyle*, TextAnchor)>;
    using get_wordWrap = InternalCall<"OvrinEngine.GUIStyle::get_wordWrap()", bool(GUIStyle*)>;
    using INTERNAL_set_contentOffset =
        InternalCall<"OvrinEngine.GUIStyle::INTERNAL_set_contentOffset(OvrinEngine.Vector2&)", void(GUIStyle*, Vector2*)>;
    using get_fixedWidth = InternalCall<"OvrinEngine.GUIStyle::get_fixedWidth()", float(GUIStyle*)>;
    using get_fixedHeight = InternalCall<"OvrinEngine.GUIStyle::get_fixedHeight()", float(GUIStyle*)>;
    using get_stretchWidth = InternalCall<"OvrinEngine.GUIStyle::get_stretchWidth()", bool(GUIStyle*)>;
    using set_stretchWidth =
        InternalCall<"OvrinEngine.GUIStyle::set_stretchWidth(System.Boolean)", void(GUIStyle*, bool)>;
    using get_stretchHeight = InternalCall<"OvrinEngine.GUIStyle::get_stretchHeight()", bool(GUIStyle*)>;
    using set_stretchHeight =
        InternalCall<"OvrinEngine.GUIStyle::set_stretchHeight(System.Boolean)", void(GUIStyle*, bool)>;
    using Internal_GetLineHeight =
        InternalCall<"OvrinEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", float(intptr_t)>;
    using GetFontInternal = InternalCall<"OvrinEngine.GUIStyle::GetFontInternal()", Font*(GUIStyle*)>;
    using Internal_Draw =
        InternalCall<"OvrinEngine.GUIStyle::Internal_Draw(OvrinEngine.GUIContent,OvrinEngine.Internal_DrawArguments&)",
                     void(GUIContent*, Internal_DrawArguments*)>;
    using INTERNAL_CALL_Internal_Draw2 = InternalCall<
        "OvrinEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,OvrinEngine.Rect&,OvrinEngine.GUIContent,System.Int32,System.Boolean)",
        void(intptr_t, Rect*, GUIContent*, int32_t, bool)>;
    using SetDefaultFont = InternalCall<"OvrinEngine.GUIStyle::SetDefaultFont(OvrinEngine.Font)", void(Font*)>;
    using INTERNAL_CALL_Internal_GetCursorPixelPosition = InternalCall<
        "OvrinEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,OvrinEngine.Rect&,OvrinEngine.GUIContent,System.Int32,OvrinEngine.Vector2&)",
        void(intptr_t, Rect*, GUIContent*, int32_t, Vector2*)>;
    using Internal_CalcSize =
        InternalCall<"OvrinEngine.GUIStyle::Internal_CalcSize(System.IntPtr,OvrinEngine.GUIContent,OvrinEngine.Vector2&)",
                     void(intptr_t, GUIContent*, Vector2*)>;
    using Internal_CalcHeight =
        InternalCall<"OvrinEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,OvrinEngine.GUIContent,System.Single)",
                     float(intptr_t, GUIContent*, float)>;
    using Internal_CalcMinMaxWidth = InternalCall<
        "OvrinEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,OvrinEngine.GUIContent,System.Single&,System.Single&)",
        void(intptr_t, GUIContent*, float*, float*)>;
};
