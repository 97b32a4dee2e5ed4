// The internal calls of OvrinEngine.Gizmos (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_CALL_DrawLine =
        InternalCall<"OvrinEngine.Gizmos::INTERNAL_CALL_DrawLine(OvrinEngine.Vector3&,OvrinEngine.Vector3&)",
                     void(Vector3*, Vector3*)>;
    using INTERNAL_set_color = InternalCall<"OvrinEngine.Gizmos::INTERNAL_set_color(OvrinEngine.Color&)", void(Color*)>;
};
