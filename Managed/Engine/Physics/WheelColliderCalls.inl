// The internal calls of OvrinEngine.WheelCollider (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_get_center = InternalCall<"OvrinEngine.WheelCollider::INTERNAL_get_center(OvrinEngine.Vector3&)",
                                             void(WheelCollider*, Vector3*)>;
    using INTERNAL_set_center = InternalCall<"OvrinEngine.WheelCollider::INTERNAL_set_center(OvrinEngine.Vector3&)",
                                             void(WheelCollider*, Vector3*)>;
    using get_radius = InternalCall<"OvrinEngine.WheelCollider::get_radius()", float(WheelCollider*)>;
    using set_radius = InternalCall<"OvrinEngine.WheelCollider::set_radius(System.Single)", void(WheelCollider*, float)>;
    using get_suspensionDistance =
        InternalCall<"OvrinEngine.WheelCollider::get_suspensionDistance()", float(WheelCollider*)>;
    using set_suspensionDistance =
        InternalCall<"OvrinEngine.WheelCollider::set_suspensionDistance(System.Single)", void(WheelCollider*, float)>;
    using INTERNAL_get_suspensionSpring =
        InternalCall<"OvrinEngine.WheelCollider::INTERNAL_get_suspensionSpring(OvrinEngine.JointSpring&)",
                     void(WheelCollider*, JointSpring*)>;
    using INTERNAL_set_suspensionSpring =
        InternalCall<"OvrinEngine.WheelCollider::INTERNAL_set_suspensionSpring(OvrinEngine.JointSpring&)",
                     void(WheelCollider*, JointSpring*)>;
    using INTERNAL_get_forwardFriction =
        InternalCall<"OvrinEngine.WheelCollider::INTERNAL_get_forwardFriction(OvrinEngine.WheelFrictionCurve&)",
                     void(WheelCollider*, WheelFrictionCurve*)>;
    using INTERNAL_set_forwardFriction =
        InternalCall<"OvrinEngine.WheelCollider::INTERNAL_set_forwardFriction(OvrinEngine.WheelFrictionCurve&)",
                     void(WheelCollider*, WheelFrictionCurve*)>;
    using INTERNAL_get_sidewaysFriction =
        InternalCall<"OvrinEngine.WheelCollider::INTERNAL_get_sidewaysFriction(OvrinEngine.WheelFrictionCurve&)",
                     void(WheelCollider*, WheelFrictionCurve*)>;
    using INTERNAL_set_sidewaysFriction =
        InternalCall<"OvrinEngine.WheelCollider::INTERNAL_set_sidewaysFriction(OvrinEngine.WheelFrictionCurve&)",
                     void(WheelCollider*, WheelFrictionCurve*)>;
    using get_mass = InternalCall<"OvrinEngine.WheelCollider::get_mass()", float(WheelCollider*)>;
    using set_mass = InternalCall<"OvrinEngine.WheelCollider::set_mass(System.Single)", void(WheelCollider*, float)>;
    using get_isGrounded = InternalCall<"OvrinEngine.WheelCollider::get_isGrounded()", bool(WheelCollider*)>;
};
