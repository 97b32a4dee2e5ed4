// The internal calls of OvrinEngine.GUIClip (InternalCall.h).
struct Calls
{
    using INTERNAL_CALL_Push = InternalCall<
        "OvrinEngine.GUIClip::INTERNAL_CALL_Push(OvrinEngine.Rect&,OvrinEngine.Vector2&,OvrinEngine.Vector2&,System.Boolean)",
        void(Rect*, Vector2*, Vector2*, bool)>;
    using Pop = InternalCall<"OvrinEngine.GUIClip::Pop()", void()>;
};
