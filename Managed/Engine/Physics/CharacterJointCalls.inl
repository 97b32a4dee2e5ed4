// The internal calls of OvrinEngine.CharacterJoint (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_get_swingAxis = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_get_swingAxis(OvrinEngine.Vector3&)", void(CharacterJoint*, Vector3*)>;
    using INTERNAL_set_swingAxis = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_set_swingAxis(OvrinEngine.Vector3&)", void(CharacterJoint*, Vector3*)>;
    using INTERNAL_get_lowTwistLimit = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_get_lowTwistLimit(OvrinEngine.SoftJointLimit&)", void(CharacterJoint*, SoftJointLimit*)>;
    using INTERNAL_set_lowTwistLimit = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_set_lowTwistLimit(OvrinEngine.SoftJointLimit&)", void(CharacterJoint*, SoftJointLimit*)>;
    using INTERNAL_get_highTwistLimit = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_get_highTwistLimit(OvrinEngine.SoftJointLimit&)", void(CharacterJoint*, SoftJointLimit*)>;
    using INTERNAL_set_highTwistLimit = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_set_highTwistLimit(OvrinEngine.SoftJointLimit&)", void(CharacterJoint*, SoftJointLimit*)>;
    using INTERNAL_get_swing1Limit = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_get_swing1Limit(OvrinEngine.SoftJointLimit&)", void(CharacterJoint*, SoftJointLimit*)>;
    using INTERNAL_set_swing1Limit = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_set_swing1Limit(OvrinEngine.SoftJointLimit&)", void(CharacterJoint*, SoftJointLimit*)>;
    using INTERNAL_get_swing2Limit = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_get_swing2Limit(OvrinEngine.SoftJointLimit&)", void(CharacterJoint*, SoftJointLimit*)>;
    using INTERNAL_set_swing2Limit = InternalCall<"OvrinEngine.CharacterJoint::INTERNAL_set_swing2Limit(OvrinEngine.SoftJointLimit&)", void(CharacterJoint*, SoftJointLimit*)>;
};
