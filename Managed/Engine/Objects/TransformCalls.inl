// The internal calls of OvrinEngine.Transform (InternalCall.h). Value types cross by pointer: the
// getter twins write through it, the setter twins and INTERNAL_CALL_ methods read from it.
struct Calls
{
    // Moved every frame by tweens and scripts: the bindings unit defines these as the calls' direct
    // bindings; without that unit, their fallbacks in DirectBindingsByName.cpp (InternalCall.h).
    [[gnu::hot]] static void INTERNAL_get_positionBinding(Transform* self, Vector3* value);
    [[gnu::hot]] static void INTERNAL_set_positionBinding(Transform* self, Vector3* value);
    [[gnu::hot]] static void INTERNAL_get_localPositionBinding(Transform* self, Vector3* value);
    [[gnu::hot]] static void INTERNAL_set_localPositionBinding(Transform* self, Vector3* value);

    using INTERNAL_get_position = InternalCall<"OvrinEngine.Transform::INTERNAL_get_position(OvrinEngine.Vector3&)",
                                               void(Transform*, Vector3*), &INTERNAL_get_positionBinding>;
    using INTERNAL_set_position = InternalCall<"OvrinEngine.Transform::INTERNAL_set_position(OvrinEngine.Vector3&)",
                                               void(Transform*, Vector3*), &INTERNAL_set_positionBinding>;
    using INTERNAL_get_localPosition = InternalCall<"OvrinEngine.Transform::INTERNAL_get_localPosition(OvrinEngine.Vector3&)",
                                                    void(Transform*, Vector3*), &INTERNAL_get_localPositionBinding>;
    using INTERNAL_set_localPosition = InternalCall<"OvrinEngine.Transform::INTERNAL_set_localPosition(OvrinEngine.Vector3&)",
                                                    void(Transform*, Vector3*), &INTERNAL_set_localPositionBinding>;
    using INTERNAL_get_localScale =
        InternalCall<"OvrinEngine.Transform::INTERNAL_get_localScale(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_set_localScale =
        InternalCall<"OvrinEngine.Transform::INTERNAL_set_localScale(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_get_lossyScale =
        InternalCall<"OvrinEngine.Transform::INTERNAL_get_lossyScale(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_get_rotation =
        InternalCall<"OvrinEngine.Transform::INTERNAL_get_rotation(OvrinEngine.Quaternion&)", void(Transform*, Quaternion*)>;
    using INTERNAL_set_rotation =
        InternalCall<"OvrinEngine.Transform::INTERNAL_set_rotation(OvrinEngine.Quaternion&)", void(Transform*, Quaternion*)>;
    using INTERNAL_get_localRotation = InternalCall<"OvrinEngine.Transform::INTERNAL_get_localRotation(OvrinEngine.Quaternion&)",
                                                    void(Transform*, Quaternion*)>;
    using INTERNAL_set_localRotation = InternalCall<"OvrinEngine.Transform::INTERNAL_set_localRotation(OvrinEngine.Quaternion&)",
                                                    void(Transform*, Quaternion*)>;
    using INTERNAL_get_localEulerAngles = InternalCall<
        "OvrinEngine.Transform::INTERNAL_get_localEulerAngles(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_set_localEulerAngles = InternalCall<
        "OvrinEngine.Transform::INTERNAL_set_localEulerAngles(OvrinEngine.Vector3&)", void(Transform*, Vector3*)>;
    using INTERNAL_get_worldToLocalMatrix = InternalCall<
        "OvrinEngine.Transform::INTERNAL_get_worldToLocalMatrix(OvrinEngine.Matrix4x4&)", void(Transform*, Matrix4x4*)>;
    using INTERNAL_get_localToWorldMatrix = InternalCall<
        "OvrinEngine.Transform::INTERNAL_get_localToWorldMatrix(OvrinEngine.Matrix4x4&)", void(Transform*, Matrix4x4*)>;
    using INTERNAL_CALL_LookAt = InternalCall<
        "OvrinEngine.Transform::INTERNAL_CALL_LookAt(OvrinEngine.Transform,OvrinEngine.Vector3&,OvrinEngine.Vector3&)",
        void(Transform*, Vector3*, Vector3*)>;
    using set_parentInternal =
        InternalCall<"OvrinEngine.Transform::set_parentInternal(OvrinEngine.Transform)", void(Transform*, Transform*)>;
    using SetAsFirstSibling = InternalCall<"OvrinEngine.Transform::SetAsFirstSibling()", void(Transform*)>;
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
