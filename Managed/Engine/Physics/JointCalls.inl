// The internal calls of OvrinEngine.Joint (InternalCall.h); value types cross by pointer.
struct Calls
{
    using get_connectedBody = InternalCall<"OvrinEngine.Joint::get_connectedBody()", Rigidbody*(Joint*)>;
    using set_connectedBody =
        InternalCall<"OvrinEngine.Joint::set_connectedBody(OvrinEngine.Rigidbody)", void(Joint*, Rigidbody*)>;
    using INTERNAL_get_axis = InternalCall<"OvrinEngine.Joint::INTERNAL_get_axis(OvrinEngine.Vector3&)", void(Joint*, Vector3*)>;
    using INTERNAL_set_axis = InternalCall<"OvrinEngine.Joint::INTERNAL_set_axis(OvrinEngine.Vector3&)", void(Joint*, Vector3*)>;
    using INTERNAL_get_anchor =
        InternalCall<"OvrinEngine.Joint::INTERNAL_get_anchor(OvrinEngine.Vector3&)", void(Joint*, Vector3*)>;
    using INTERNAL_set_anchor =
        InternalCall<"OvrinEngine.Joint::INTERNAL_set_anchor(OvrinEngine.Vector3&)", void(Joint*, Vector3*)>;
    using get_breakForce = InternalCall<"OvrinEngine.Joint::get_breakForce()", float(Joint*)>;
    using set_breakForce = InternalCall<"OvrinEngine.Joint::set_breakForce(System.Single)", void(Joint*, float)>;
    using get_breakTorque = InternalCall<"OvrinEngine.Joint::get_breakTorque()", float(Joint*)>;
    using set_breakTorque = InternalCall<"OvrinEngine.Joint::set_breakTorque(System.Single)", void(Joint*, float)>;
};
