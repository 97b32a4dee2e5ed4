// The internal calls of OvrinEngine.Rigidbody (InternalCall.h); value types cross by pointer.
struct Calls
{
    using set_useGravity = InternalCall<"OvrinEngine.Rigidbody::set_useGravity(System.Boolean)", void(Rigidbody*, bool)>;
    using set_isKinematic =
        InternalCall<"OvrinEngine.Rigidbody::set_isKinematic(System.Boolean)", void(Rigidbody*, bool)>;
    using INTERNAL_get_rotation =
        InternalCall<"OvrinEngine.Rigidbody::INTERNAL_get_rotation(OvrinEngine.Quaternion&)", void(Rigidbody*, Quaternion*)>;
    using INTERNAL_CALL_MovePosition =
        InternalCall<"OvrinEngine.Rigidbody::INTERNAL_CALL_MovePosition(OvrinEngine.Rigidbody,OvrinEngine.Vector3&)",
                     void(Rigidbody*, Vector3*)>;
    using INTERNAL_CALL_MoveRotation =
        InternalCall<"OvrinEngine.Rigidbody::INTERNAL_CALL_MoveRotation(OvrinEngine.Rigidbody,OvrinEngine.Quaternion&)",
                     void(Rigidbody*, Quaternion*)>;
};
