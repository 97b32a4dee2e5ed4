// The internal calls of OvrinEngine.Quaternion (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_CALL_LookRotation =
        InternalCall<"OvrinEngine.Quaternion::INTERNAL_CALL_LookRotation(OvrinEngine.Vector3&,OvrinEngine.Vector3&)",
                     Quaternion(Vector3*, Vector3*)>;
    using INTERNAL_CALL_Internal_ToEulerRad =
        InternalCall<"OvrinEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(OvrinEngine.Quaternion&)", Vector3(Quaternion*)>;
    using INTERNAL_CALL_Slerp = InternalCall<
        "OvrinEngine.Quaternion::INTERNAL_CALL_Slerp(OvrinEngine.Quaternion&,OvrinEngine.Quaternion&,System.Single)",
        Quaternion(Quaternion*, Quaternion*, float)>;
    using INTERNAL_CALL_Inverse =
        InternalCall<"OvrinEngine.Quaternion::INTERNAL_CALL_Inverse(OvrinEngine.Quaternion&)", Quaternion(Quaternion*)>;
    using INTERNAL_CALL_Internal_FromEulerRad =
        InternalCall<"OvrinEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(OvrinEngine.Vector3&)", Quaternion(Vector3*)>;
};
