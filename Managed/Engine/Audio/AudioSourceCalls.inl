// The internal calls of OvrinEngine.AudioSource (InternalCall.h).
struct Calls
{
    using get_volume = InternalCall<"OvrinEngine.AudioSource::get_volume()", float(AudioSource*)>;
    using set_volume = InternalCall<"OvrinEngine.AudioSource::set_volume(System.Single)", void(AudioSource*, float)>;
    using get_pitch = InternalCall<"OvrinEngine.AudioSource::get_pitch()", float(AudioSource*)>;
    using set_pitch = InternalCall<"OvrinEngine.AudioSource::set_pitch(System.Single)", void(AudioSource*, float)>;
    using get_clip = InternalCall<"OvrinEngine.AudioSource::get_clip()", AudioClip*(AudioSource*)>;
    using set_clip = InternalCall<"OvrinEngine.AudioSource::set_clip(OvrinEngine.AudioClip)", void(AudioSource*, AudioClip*)>;
    using Play = InternalCall<"OvrinEngine.AudioSource::Play(System.UInt64)", void(AudioSource*, uint64_t)>;
    using PlayOneShot = InternalCall<"OvrinEngine.AudioSource::PlayOneShot(OvrinEngine.AudioClip,System.Single)",
                                     void(AudioSource*, AudioClip*, float)>;
    using set_loop = InternalCall<"OvrinEngine.AudioSource::set_loop(System.Boolean)", void(AudioSource*, bool)>;
    using set_playOnAwake =
        InternalCall<"OvrinEngine.AudioSource::set_playOnAwake(System.Boolean)", void(AudioSource*, bool)>;
    using set_maxDistance =
        InternalCall<"OvrinEngine.AudioSource::set_maxDistance(System.Single)", void(AudioSource*, float)>;
};
