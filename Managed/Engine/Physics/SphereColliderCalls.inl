// The internal calls of OvrinEngine.SphereCollider (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_set_center = InternalCall<"OvrinEngine.SphereCollider::INTERNAL_set_center(OvrinEngine.Vector3&)",
                                             void(SphereCollider*, Vector3*)>;
    using set_radius = InternalCall<"OvrinEngine.SphereCollider::set_radius(System.Single)", void(SphereCollider*, float)>;
};
