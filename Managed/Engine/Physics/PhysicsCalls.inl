// The internal calls of OvrinEngine.Physics (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_CALL_Internal_Raycast =
        InternalCall<"OvrinEngine.Physics::INTERNAL_CALL_Internal_Raycast(OvrinEngine.Vector3&,OvrinEngine.Vector3&,"
                     "OvrinEngine.RaycastHit&,System.Single,System.Int32)",
                     bool(Vector3*, Vector3*, RaycastHit*, float, int32_t)>;
    using INTERNAL_CALL_RaycastAll =
        InternalCall<"OvrinEngine.Physics::INTERNAL_CALL_RaycastAll(OvrinEngine.Vector3&,OvrinEngine.Vector3&,System.Single,System.Int32)",
                     ArrayOf<RaycastHit>*(Vector3*, Vector3*, float, int32_t)>;
};
