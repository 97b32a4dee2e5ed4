// The internal calls of OvrinEngine.GUIStyleState (InternalCall.h).
struct Calls
{
    using Init = InternalCall<"OvrinEngine.GUIStyleState::Init()", void(GUIStyleState*)>;
    using Cleanup = InternalCall<"OvrinEngine.GUIStyleState::Cleanup()", void(GUIStyleState*)>;
    using SetBackgroundInternal = InternalCall<"OvrinEngine.GUIStyleState::SetBackgroundInternal(OvrinEngine.Texture2D)",
                                               void(GUIStyleState*, Texture2D*)>;
    using GetBackgroundInternal =
        InternalCall<"OvrinEngine.GUIStyleState::GetBackgroundInternal()", Texture2D*(GUIStyleState*)>;
    using INTERNAL_set_textColor =
        InternalCall<"OvrinEngine.GUIStyleState::INTERNAL_set_textColor(OvrinEngine.Color&)", void(GUIStyleState*, Color*)>;
};
