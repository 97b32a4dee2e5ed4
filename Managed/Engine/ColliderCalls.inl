// The internal calls of OvrinEngine.Collider (InternalCall.h).
struct Calls
{
    using get_attachedRigidbody = InternalCall<"OvrinEngine.Collider::get_attachedRigidbody()", Rigidbody*(Collider*)>;
};
