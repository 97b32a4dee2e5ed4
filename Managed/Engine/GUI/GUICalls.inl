// The internal calls of OvrinEngine.GUI (InternalCall.h).
struct Calls
{
    // Drawn every frame: the bindings unit defines these as the calls' bindings, which the stubs
    // call directly; without that unit, their fallbacks in DirectBindingsByName.cpp (InternalCall.h).
    [[gnu::hot]] static void INTERNAL_CALL_DoLabelBinding(Rect*, GUIContent*, intptr_t);
    [[gnu::hot]] static bool INTERNAL_CALL_DoButtonBinding(Rect*, GUIContent*, intptr_t);

    using INTERNAL_set_color = InternalCall<"OvrinEngine.GUI::INTERNAL_set_color(OvrinEngine.Color&)", void(Color*)>;
    using INTERNAL_set_backgroundColor =
        InternalCall<"OvrinEngine.GUI::INTERNAL_set_backgroundColor(OvrinEngine.Color&)", void(Color*)>;
    using set_changed = InternalCall<"OvrinEngine.GUI::set_changed(System.Boolean)", void(bool)>;
    using INTERNAL_CALL_DoLabel =
        InternalCall<"OvrinEngine.GUI::INTERNAL_CALL_DoLabel(OvrinEngine.Rect&,OvrinEngine.GUIContent,System.IntPtr)",
                     void(Rect*, GUIContent*, intptr_t), &INTERNAL_CALL_DoLabelBinding>;
    using INTERNAL_CALL_DoButton =
        InternalCall<"OvrinEngine.GUI::INTERNAL_CALL_DoButton(OvrinEngine.Rect&,OvrinEngine.GUIContent,System.IntPtr)",
                     bool(Rect*, GUIContent*, intptr_t), &INTERNAL_CALL_DoButtonBinding>;
    using get_usePageScrollbars = InternalCall<"OvrinEngine.GUI::get_usePageScrollbars()", bool()>;
    using InternalRepaintEditorWindow = InternalCall<"OvrinEngine.GUI::InternalRepaintEditorWindow()", void()>;
    using INTERNAL_CALL_DoWindow = InternalCall<
        "OvrinEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,OvrinEngine.Rect&,OvrinEngine.GUI/WindowFunction,OvrinEngine.GUIContent,OvrinEngine.GUIStyle,OvrinEngine.GUISkin,System.Boolean)",
        Rect(int32_t, Rect*, WindowFunction*, GUIContent*, GUIStyle*, GUISkin*, bool)>;
    using INTERNAL_CALL_DragWindow = InternalCall<"OvrinEngine.GUI::INTERNAL_CALL_DragWindow(OvrinEngine.Rect&)", void(Rect*)>;
};
