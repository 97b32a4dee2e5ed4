// The internal calls of OvrinEngine.HingeJoint (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_get_motor =
        InternalCall<"OvrinEngine.HingeJoint::INTERNAL_get_motor(OvrinEngine.JointMotor&)", void(HingeJoint*, JointMotor*)>;
    using INTERNAL_set_motor =
        InternalCall<"OvrinEngine.HingeJoint::INTERNAL_set_motor(OvrinEngine.JointMotor&)", void(HingeJoint*, JointMotor*)>;
    using INTERNAL_get_limits = InternalCall<"OvrinEngine.HingeJoint::INTERNAL_get_limits(OvrinEngine.JointLimits&)",
                                             void(HingeJoint*, JointLimits*)>;
    using INTERNAL_set_limits = InternalCall<"OvrinEngine.HingeJoint::INTERNAL_set_limits(OvrinEngine.JointLimits&)",
                                             void(HingeJoint*, JointLimits*)>;
    using INTERNAL_get_spring = InternalCall<"OvrinEngine.HingeJoint::INTERNAL_get_spring(OvrinEngine.JointSpring&)",
                                             void(HingeJoint*, JointSpring*)>;
    using INTERNAL_set_spring = InternalCall<"OvrinEngine.HingeJoint::INTERNAL_set_spring(OvrinEngine.JointSpring&)",
                                             void(HingeJoint*, JointSpring*)>;
    using get_useMotor = InternalCall<"OvrinEngine.HingeJoint::get_useMotor()", bool(HingeJoint*)>;
    using set_useMotor = InternalCall<"OvrinEngine.HingeJoint::set_useMotor(System.Boolean)", void(HingeJoint*, bool)>;
    using get_useLimits = InternalCall<"OvrinEngine.HingeJoint::get_useLimits()", bool(HingeJoint*)>;
    using set_useLimits = InternalCall<"OvrinEngine.HingeJoint::set_useLimits(System.Boolean)", void(HingeJoint*, bool)>;
    using get_useSpring = InternalCall<"OvrinEngine.HingeJoint::get_useSpring()", bool(HingeJoint*)>;
    using set_useSpring = InternalCall<"OvrinEngine.HingeJoint::set_useSpring(System.Boolean)", void(HingeJoint*, bool)>;
    using get_angle = InternalCall<"OvrinEngine.HingeJoint::get_angle()", float(HingeJoint*)>;
    using get_velocity = InternalCall<"OvrinEngine.HingeJoint::get_velocity()", float(HingeJoint*)>;
};
