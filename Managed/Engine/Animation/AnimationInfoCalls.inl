// The internal call of OvrinEngine.AnimationInfo (InternalCall.h).
struct Calls
{
    using ClipInstanceToScriptingObject =
        InternalCall<"OvrinEngine.AnimationInfo::ClipInstanceToScriptingObject(System.Int32)", AnimationClip*(int32_t)>;
};
