// The internal calls of OvrinEngine.AnimationCurve (InternalCall.h).
struct Calls
{
    using Init = InternalCall<"OvrinEngine.AnimationCurve::Init(OvrinEngine.Keyframe[])",
                              void(AnimationCurve*, tavrec::vm::ArrayOf<Keyframe>*)>;
    using Cleanup = InternalCall<"OvrinEngine.AnimationCurve::Cleanup()", void(AnimationCurve*)>;
    using Evaluate = InternalCall<"OvrinEngine.AnimationCurve::Evaluate(System.Single)", float(AnimationCurve*, float)>;
    using INTERNAL_CALL_AddKey_Internal =
        InternalCall<"OvrinEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal(OvrinEngine.AnimationCurve,OvrinEngine.Keyframe&)",
                     int32_t(AnimationCurve*, Keyframe*)>;
    using GetKeys = InternalCall<"OvrinEngine.AnimationCurve::GetKeys()", tavrec::vm::ArrayOf<Keyframe>*(AnimationCurve*)>;
};
