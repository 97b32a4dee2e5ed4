// The internal calls of OvrinEngine.Event (InternalCall.h).
struct Calls
{
    using Init = InternalCall<"OvrinEngine.Event::Init()", void(Event*)>;
    using Cleanup = InternalCall<"OvrinEngine.Event::Cleanup()", void(Event*)>;
    using get_rawType = InternalCall<"OvrinEngine.Event::get_rawType()", EventType(Event*)>;
    using get_type = InternalCall<"OvrinEngine.Event::get_type()", EventType(Event*)>;
    using GetTypeForControl =
        InternalCall<"OvrinEngine.Event::GetTypeForControl(System.Int32)", EventType(Event*, int32_t)>;
    using Internal_GetMousePosition =
        InternalCall<"OvrinEngine.Event::Internal_GetMousePosition(OvrinEngine.Vector2&)", void(Event*, Vector2*)>;
    using Internal_GetMouseDelta =
        InternalCall<"OvrinEngine.Event::Internal_GetMouseDelta(OvrinEngine.Vector2&)", void(Event*, Vector2*)>;
    using get_modifiers = InternalCall<"OvrinEngine.Event::get_modifiers()", EventModifiers(Event*)>;
    using get_character = InternalCall<"OvrinEngine.Event::get_character()", char16_t(Event*)>;
    using get_keyCode = InternalCall<"OvrinEngine.Event::get_keyCode()", KeyCode(Event*)>;
    using get_commandName = InternalCall<"OvrinEngine.Event::get_commandName()", TavrecString*(Event*)>;
    using Use = InternalCall<"OvrinEngine.Event::Use()", void(Event*)>;
    using Internal_SetNativeEvent = InternalCall<"OvrinEngine.Event::Internal_SetNativeEvent(System.IntPtr)", void(intptr_t)>;
    using PopEvent = InternalCall<"OvrinEngine.Event::PopEvent(OvrinEngine.Event)", bool(Event*)>;
};
