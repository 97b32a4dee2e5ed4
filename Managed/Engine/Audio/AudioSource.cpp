// The bodies of OvrinEngine.AudioSource and AudioClip: each forwards to its internal call; the
// overloads without a delay or scale are the calls with 0 and 1, those of Create without callbacks
// the call with null ones. The two invokers run the clip's delegates.

#include "Managed/Engine/Audio/AudioSource.h"

namespace ovrinengine
{
float AudioClip::get_length()
{
    return Calls::get_length::Call(this);
}

Ref<AudioClip> AudioClip::CreateBody(StringRef name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool _3D,
                                     bool stream)
{
    return Create(name, lengthSamples, channels, frequency, _3D, stream, nullptr, nullptr);
}
Ref<AudioClip> AudioClip::CreateBody(StringRef name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool _3D,
                                     bool stream, Ref<PCMReaderCallback> pcmreadercallback)
{
    return Create(name, lengthSamples, channels, frequency, _3D, stream, pcmreadercallback, nullptr);
}
// The longest Create does the work for the two shorter ones. Construct_Internal returns the clip
// object, the delegates go into its fields, and Init_Internal then passes on the name and sample
// settings. A null callback is accepted: the matching invoker finds the null field and does
// nothing.
Ref<AudioClip> AudioClip::CreateBody(StringRef name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool _3D,
                                     bool stream, Ref<PCMReaderCallback> pcmreadercallback,
                                     Ref<PCMSetPositionCallback> pcmsetpositioncallback)
{
    Ref<AudioClip> clip = Construct_Internal();
    // Before Init_Internal: a clip read at creation calls them there.
    clip->m_PCMReaderCallback = pcmreadercallback;
    clip->m_PCMSetPositionCallback = pcmsetpositioncallback;
    clip->Init_Internal(name, lengthSamples, channels, frequency, _3D, stream);
    return clip;
}
Ref<AudioClip> AudioClip::Construct_InternalBody()
{
    return Calls::Construct_Internal::Call();
}
void AudioClip::Init_Internal(StringRef name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool _3D,
                              bool stream)
{
    Calls::Init_Internal::Call(this, name, lengthSamples, channels, frequency, _3D, stream);
}
// Hands the reader the very array it was given, so samples the delegate writes land in the
// caller's array. Without a reader the array stays as it came.
void AudioClip::InvokePCMReaderCallback_Internal(ArrayRef<float> data)
{
    // The field is read once into a local, so the null test and the Invoke see the same delegate
    // even if the field changes between them.
    if (Ref<PCMReaderCallback> reader = m_PCMReaderCallback; reader.Get() != nullptr)
        reader->Invoke(data);
}
void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    // As for the reader, one read serves both the test and the call. A clip without this delegate
    // ignores the position.
    if (Ref<PCMSetPositionCallback> setPosition = m_PCMSetPositionCallback; setPosition.Get() != nullptr)
        setPosition->Invoke(position);
}

float AudioSource::get_volume()
{
    return Calls::get_volume::Call(this);
}
void AudioSource::set_volume(float value)
{
    Calls::set_volume::Call(this, value);
}
float AudioSource::get_pitch()
{
    return Calls::get_pitch::Call(this);
}
void AudioSource::set_pitch(float value)
{
    Calls::set_pitch::Call(this, value);
}
Ref<AudioClip> AudioSource::get_clip()
{
    return Calls::get_clip::Call(this);
}
void AudioSource::set_clip(Ref<AudioClip> value)
{
    Calls::set_clip::Call(this, value);
}
void AudioSource::set_loop(bool value)
{
    Calls::set_loop::Call(this, value);
}
void AudioSource::set_playOnAwake(bool value)
{
    Calls::set_playOnAwake::Call(this, value);
}
void AudioSource::set_maxDistance(float value)
{
    Calls::set_maxDistance::Call(this, value);
}
// The delay is unsigned, so a negative argument wraps: -1 arrives as 18446744073709551615. Pass
// zero or more.
void AudioSource::Play(uint64_t delay)
{
    Calls::Play::Call(this, delay);
}
void AudioSource::Play()
{
    Calls::Play::Call(this, 0);
}
void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale)
{
    Calls::PlayOneShot::Call(this, clip, volumeScale);
}
// Goes to the binding directly, not through the overload above, so logic added there must be added
// here too.
void AudioSource::PlayOneShot(Ref<AudioClip> clip)
{
    Calls::PlayOneShot::Call(this, clip, 1.0f);
}
}
