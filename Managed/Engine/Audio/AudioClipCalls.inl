// The internal calls of OvrinEngine.AudioClip (InternalCall.h).
struct Calls
{
    using get_length = InternalCall<"OvrinEngine.AudioClip::get_length()", float(AudioClip*)>;
    using Construct_Internal = InternalCall<"OvrinEngine.AudioClip::Construct_Internal()", AudioClip*()>;
    using Init_Internal =
        InternalCall<"OvrinEngine.AudioClip::Init_Internal(System.String,System.Int32,System.Int32,System.Int32,System.Boolean,"
                     "System.Boolean)",
                     void(AudioClip*, TavrecString*, int32_t, int32_t, int32_t, bool, bool)>;
};
