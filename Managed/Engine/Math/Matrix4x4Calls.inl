// The internal calls of OvrinEngine.Matrix4x4 (InternalCall.h); value types cross by pointer.
struct Calls
{
    using INTERNAL_CALL_TRS = InternalCall<
        "OvrinEngine.Matrix4x4::INTERNAL_CALL_TRS(OvrinEngine.Vector3&,OvrinEngine.Quaternion&,OvrinEngine.Vector3&)",
        Matrix4x4(Vector3*, Quaternion*, Vector3*)>;
    using INTERNAL_CALL_Inverse =
        InternalCall<"OvrinEngine.Matrix4x4::INTERNAL_CALL_Inverse(OvrinEngine.Matrix4x4&)", Matrix4x4(Matrix4x4*)>;
    using INTERNAL_CALL_Invert =
        InternalCall<"OvrinEngine.Matrix4x4::INTERNAL_CALL_Invert(OvrinEngine.Matrix4x4&,OvrinEngine.Matrix4x4&)",
                     bool(Matrix4x4*, Matrix4x4*)>;
    using INTERNAL_CALL_Transpose =
        InternalCall<"OvrinEngine.Matrix4x4::INTERNAL_CALL_Transpose(OvrinEngine.Matrix4x4&)", Matrix4x4(Matrix4x4*)>;
    using get_isIdentity = InternalCall<"OvrinEngine.Matrix4x4::get_isIdentity()", bool(Matrix4x4*)>;
    using Ortho = InternalCall<
        "OvrinEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,System.Single,System.Single,System.Single)",
        Matrix4x4(float, float, float, float, float, float)>;
    using Perspective =
        InternalCall<"OvrinEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,System.Single)",
                     Matrix4x4(float, float, float, float)>;
};
