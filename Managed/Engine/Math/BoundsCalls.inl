// The internal calls of OvrinEngine.Bounds (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_CALL_Internal_Contains =
        InternalCall<"OvrinEngine.Bounds::INTERNAL_CALL_Internal_Contains(OvrinEngine.Bounds&,OvrinEngine.Vector3&)",
                     bool(Bounds*, Vector3*)>;
    using INTERNAL_CALL_Internal_SqrDistance =
        InternalCall<"OvrinEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(OvrinEngine.Bounds&,OvrinEngine.Vector3&)",
                     float(Bounds*, Vector3*)>;
    using INTERNAL_CALL_Internal_IntersectRay = InternalCall<
        "OvrinEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(OvrinEngine.Ray&,OvrinEngine.Bounds&,System.Single&)",
        bool(Ray*, Bounds*, float*)>;
};
