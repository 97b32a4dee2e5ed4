// The internal calls of OvrinEngine.GUILayer (InternalCall.h).
struct Calls
{
    using INTERNAL_CALL_HitTest =
        InternalCall<"OvrinEngine.GUILayer::INTERNAL_CALL_HitTest(OvrinEngine.GUILayer,OvrinEngine.Vector3&)",
                     GUIElement*(GUILayer*, Vector3*)>;
};
