// The internal calls of OvrinEngine.AudioClip (InternalCall.h).
struct Calls
{
    using get_length = InternalCall<"OvrinEngine.AudioClip::get_length()", float(AudioClip*)>;
};
