// The internal calls of OvrinEngine.SpringJoint (InternalCall.h); value types cross by pointer.
struct Calls
{
    using get_spring = InternalCall<"OvrinEngine.SpringJoint::get_spring()", float(SpringJoint*)>;
    using set_spring = InternalCall<"OvrinEngine.SpringJoint::set_spring(System.Single)", void(SpringJoint*, float)>;
    using get_damper = InternalCall<"OvrinEngine.SpringJoint::get_damper()", float(SpringJoint*)>;
    using set_damper = InternalCall<"OvrinEngine.SpringJoint::set_damper(System.Single)", void(SpringJoint*, float)>;
    using get_minDistance = InternalCall<"OvrinEngine.SpringJoint::get_minDistance()", float(SpringJoint*)>;
    using set_minDistance = InternalCall<"OvrinEngine.SpringJoint::set_minDistance(System.Single)", void(SpringJoint*, float)>;
    using get_maxDistance = InternalCall<"OvrinEngine.SpringJoint::get_maxDistance()", float(SpringJoint*)>;
    using set_maxDistance = InternalCall<"OvrinEngine.SpringJoint::set_maxDistance(System.Single)", void(SpringJoint*, float)>;
};
