// The internal calls of OvrinEngine.Transform (InternalCall.h). Value types cross by pointer: the
// getter twins write through it, the setter twins and INTERNAL_CALL_ methods read from it.
struct Calls
{
    using INTERNAL_get_position =
        InternalCall<"OvrinEngine.Transform::INTERNAL_get_position(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_set_position =
        InternalCall<"OvrinEngine.Transform::INTERNAL_set_position(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_get_localPosition = InternalCall<"OvrinEngine.Transform::INTERNAL_get_localPosition(OvrinEngine.Vector3&)",
                                                    void(Transform*, Vector3*)>;
    using INTERNAL_set_localPosition = InternalCall<"OvrinEngine.Transform::INTERNAL_set_localPosition(OvrinEngine.Vector3&)",
                                                    void(Transform*, Vector3*)>;
    using INTERNAL_get_localScale =
        InternalCall<"OvrinEngine.Transform::INTERNAL_get_localScale(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_set_localScale =
        InternalCall<"OvrinEngine.Transform::INTERNAL_set_localScale(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_get_lossyScale =
        InternalCall<"OvrinEngine.Transform::INTERNAL_get_lossyScale(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_CALL_TransformDirection = InternalCall<
        "OvrinEngine.Transform::INTERNAL_CALL_TransformDirection(OvrinEngine.Transform,OvrinEngine.Vector3&)",
        Vector3(Transform*, Vector3*)>;
    using INTERNAL_CALL_InverseTransformDirection = InternalCall<
        "OvrinEngine.Transform::INTERNAL_CALL_InverseTransformDirection(OvrinEngine.Transform,OvrinEngine.Vector3&)",
        Vector3(Transform*, Vector3*)>;
    using INTERNAL_CALL_TransformPoint =
        InternalCall<"OvrinEngine.Transform::INTERNAL_CALL_TransformPoint(OvrinEngine.Transform,OvrinEngine.Vector3&)",
                     Vector3(Transform*, Vector3*)>;
    using INTERNAL_CALL_InverseTransformPoint = InternalCall<
        "OvrinEngine.Transform::INTERNAL_CALL_InverseTransformPoint(OvrinEngine.Transform,OvrinEngine.Vector3&)",
        Vector3(Transform*, Vector3*)>;
    using get_parentInternal = InternalCall<"OvrinEngine.Transform::get_parentInternal()", Transform*(Transform*)>;
    using SetParent = InternalCall<"OvrinEngine.Transform::SetParent(OvrinEngine.Transform,System.Boolean)",
                                   void(Transform*, Transform*, bool)>;
    using get_childCount = InternalCall<"OvrinEngine.Transform::get_childCount()", int32_t(Transform*)>;
    using GetChild = InternalCall<"OvrinEngine.Transform::GetChild(System.Int32)", Transform*(Transform*, int32_t)>;
    using get_hasChanged = InternalCall<"OvrinEngine.Transform::get_hasChanged()", bool(Transform*)>;
    using set_hasChanged = InternalCall<"OvrinEngine.Transform::set_hasChanged(System.Boolean)", void(Transform*, bool)>;
};
