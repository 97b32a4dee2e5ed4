// The native halves of OvrinEngine.AudioSource and OvrinEngine.AudioClip. Every source binding
// resolves self and throws NullReferenceException for a null or destroyed one, except where the
// call is refused before: a non-finite pitch (a warning) and a one-shot of no clip (nothing).

#include "Managed/Engine/Audio/AudioSource.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cmath>

namespace AudioClipBindings
{
using Managed = ovrinengine::AudioClip;

float get_length(Managed* self)
{
    return ScriptingWrapperToOrThrow<AudioClip>(Wrapper(self))->GetLength();
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_length>(&get_length),
};
}

namespace AudioSourceBindings
{
using Managed = ovrinengine::AudioSource;
using ManagedClip = ovrinengine::AudioClip;

AudioSource& Source(Managed* self)
{
    return *ScriptingWrapperToOrThrow<AudioSource>(Wrapper(self));
}

// The source as a log context when it resolves, without throwing.
int ContextOf(Managed* self)
{
    AudioSource* source = ScriptingWrapperTo<AudioSource>(Wrapper(self));
    return source != nullptr ? source->GetInstanceID() : 0;
}

float get_volume(Managed* self)
{
    return Source(self).GetVolume();
}

void set_volume(Managed* self, float value)
{
    Source(self).SetVolume(value);
}

float get_pitch(Managed* self)
{
    return Source(self).GetPitch();
}

void set_pitch(Managed* self, float value)
{
    if (std::isinf(value))
    {
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", ContextOf(self));
        return;
    }
    if (std::isnan(value))
    {
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", ContextOf(self));
        return;
    }
    Source(self).SetPitch(value);
}

ManagedClip* get_clip(Managed* self)
{
    return ManagedAs<ManagedClip>(ObjectToScriptingWrapper(Source(self).GetClip().Resolve()));
}

void set_clip(Managed* self, ManagedClip* clip)
{
    Source(self).SetClip(PPtr<AudioClip>(ScriptingWrapperTo<AudioClip>(Wrapper(clip))));
}

void Play(Managed* self, uint64_t delay)
{
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                            ContextOf(self));
    Source(self).Play(-(static_cast<double>(delay) / 44100.0));
}

void PlayOneShot(Managed* self, ManagedClip* clip, float volumeScale)
{
    AudioClip* resolved = ScriptingWrapperTo<AudioClip>(Wrapper(clip));
    if (resolved == nullptr)
        return;
    Source(self).PlayOneShot(*resolved, volumeScale);
}

void set_loop(Managed* self, ManagedBoolean value)
{
    Source(self).SetLoop(value);
}

void set_playOnAwake(Managed* self, ManagedBoolean value)
{
    Source(self).SetPlayOnAwake(value);
}

void set_maxDistance(Managed* self, float value)
{
    Source(self).SetMaxDistance(value);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_volume>(&get_volume),
    Bind<Managed::Calls::set_volume>(&set_volume),
    Bind<Managed::Calls::get_pitch>(&get_pitch),
    Bind<Managed::Calls::set_pitch>(&set_pitch),
    Bind<Managed::Calls::get_clip>(&get_clip),
    Bind<Managed::Calls::set_clip>(&set_clip),
    Bind<Managed::Calls::Play>(&Play),
    Bind<Managed::Calls::PlayOneShot>(&PlayOneShot),
    Bind<Managed::Calls::set_loop>(&set_loop),
    Bind<Managed::Calls::set_playOnAwake>(&set_playOnAwake),
    Bind<Managed::Calls::set_maxDistance>(&set_maxDistance),
};
}
