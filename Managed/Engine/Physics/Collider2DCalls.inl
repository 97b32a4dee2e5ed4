// The internal calls of OvrinEngine.Collider2D (InternalCall.h).
struct Calls
{
    using get_attachedRigidbody =
        InternalCall<"OvrinEngine.Collider2D::get_attachedRigidbody()", Rigidbody2D*(Collider2D*)>;
};
