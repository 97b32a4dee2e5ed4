// The bodies of OvrinEngine.AudioSource and AudioClip: each forwards to its internal call; the
// overloads without a delay or scale are the calls with 0 and 1.

#include "Managed/Engine/Audio/AudioSource.h"

namespace ovrinengine
{
float AudioClip::get_length()
{
    return Calls::get_length::Call(this);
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
void AudioSource::PlayOneShot(Ref<AudioClip> clip)
{
    Calls::PlayOneShot::Call(this, clip, 1.0f);
}
}
