// The internal calls of OvrinEngine.Collider (InternalCall.h).
struct Calls
{
    using get_enabled = InternalCall<"OvrinEngine.Collider::get_enabled()", bool(Collider*)>;
    using set_enabled = InternalCall<"OvrinEngine.Collider::set_enabled(System.Boolean)", void(Collider*, bool)>;
    using get_attachedRigidbody = InternalCall<"OvrinEngine.Collider::get_attachedRigidbody()", Rigidbody*(Collider*)>;
    using set_isTrigger = InternalCall<"OvrinEngine.Collider::set_isTrigger(System.Boolean)", void(Collider*, bool)>;
    using INTERNAL_CALL_ClosestPointOnBounds =
        InternalCall<"OvrinEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds(OvrinEngine.Collider,"
                     "OvrinEngine.Vector3&)",
                     Vector3(Collider*, Vector3*)>;
};
