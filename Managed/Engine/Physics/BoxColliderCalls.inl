// The internal calls of OvrinEngine.BoxCollider (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_get_center =
        InternalCall<"OvrinEngine.BoxCollider::INTERNAL_get_center(OvrinEngine.Vector3&)", void(BoxCollider*, Vector3*)>;
    using INTERNAL_set_center =
        InternalCall<"OvrinEngine.BoxCollider::INTERNAL_set_center(OvrinEngine.Vector3&)", void(BoxCollider*, Vector3*)>;
    using INTERNAL_set_size =
        InternalCall<"OvrinEngine.BoxCollider::INTERNAL_set_size(OvrinEngine.Vector3&)", void(BoxCollider*, Vector3*)>;
};
