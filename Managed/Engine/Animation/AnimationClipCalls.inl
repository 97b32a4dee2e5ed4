// The internal call of OvrinEngine.AnimationClip (InternalCall.h).
struct Calls
{
    using get_length = InternalCall<"OvrinEngine.AnimationClip::get_length()", float(AnimationClip*)>;
};
