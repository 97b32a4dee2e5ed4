/*
 * Turns an audio source's stored settings into sounding kit channels and keeps those channels in
 * step with the game object. Each play first passes ManagerForPlay, then makes a paused channel,
 * hangs it under the dry group, tags it with user data, pushes the settings through the setters,
 * and only then lets it sound. Update or FixedUpdate later moves the channels and drops finished
 * ones. Distance gain takes a separate path: setters publish an immutable snapshot, and
 * RolloffCallback finds the source through the channel's user data and reads it. That user data
 * must therefore be cleared before a channel's source or record goes away.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioSource)

using namespace audiokit;

namespace
{
const uint32_t kPlayOnAwakeMetaFlags = 2048;
// Usable as a tag because a record holds pointers and is aligned accordingly, so bit 0 of its real
// address is 0. FromChannel masks it off again.
const uintptr_t kOneShotTag = 1;
const int kRigidbodyClassID = 54; // physics sits below audio, but only its velocity is needed, through IPhysics

// Null both without a manager and with a manager whose kit system is not up, so callers that need
// the kit make a single check.
AudioManager* LiveManager()
{
    AudioManager* manager = PeekAudioManager();
    return manager != nullptr && manager->GetAudioKitSystem() != nullptr ? manager : nullptr;
}

void LogKitError(Result result)
{
    if (result != kOK)
        ErrorString(ResultText(result));
}

// A NaN passes every comparison: it becomes the default, the rest is clamped.
float Clamp(float value, float low, float high, float fallback)
{
    if (std::isnan(value))
        return fallback;
    return std::clamp(value, low, high);
}

// The value of a curve's only key, or the curve at t clamped to its key range.
float EvaluateDistanceCurve(const AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    std::pair<float, float> range = curve.GetRange();
    return curve.Evaluate(std::clamp(t, range.first, range.second));
}

// An empty curve takes the defaults, and a single key has its value clamped to 0..1, a NaN
// becoming the first default's value. A single key of 3 ends up as 1. Curves with two or more keys
// are left as they are. The defaults must hold at least one key, since the first is read without a
// check.
void FixCurve(AnimationCurve& curve, std::initializer_list<Keyframe> defaults)
{
    if (curve.GetKeyCount() == 0)
    {
        for (const Keyframe& key : defaults)
            curve.AddKey(key);
    }
    else if (curve.GetKeyCount() == 1)
    {
        Keyframe key = curve.GetKey(0);
        key.value = Clamp(key.value, 0.0f, 1.0f, defaults.begin()->value);
        curve.Assign(&key, &key + 1);
    }
}

void StopPlayingSource(AudioSource& source)
{
    source.Stop(true);
}

// A component added later may bring a filter, so the whole chain is attached again. Before the wet
// group exists, ApplyFilters does nothing and the next play picks the filter up.
void OnSourceDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

void InitializeAudioSourceClass()
{
    // Lets code that knows only the hook stop a source completely, one-shots included.
    SetStopPlayingSourceHook(&StopPlayingSource);
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(AudioSource::kClassID, kMsgOnDidAddComponent, &OnSourceDidAddComponent, 0);
}
}

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // One key makes a constant curve: pan level 1 and spread 0 at every distance.
    m_PanLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(Keyframe(0.0f, 0.0f));
    // Has to happen before anything asks for attenuation: GetAttenuation dereferences the
    // published snapshot without a null check.
    PublishRolloff();
    if (PeekAudioManager() != nullptr)
        ApplyAllSettings();
}

AudioSource::~AudioSource()
{
    // The game object's other components may be gone already: only the source's own state is touched.
    StopChannels(true);
    // Comes after the channels are stopped, since they play inside these groups.
    ReleaseGroups();
    // StopChannels does not tell the manager, unlike Stop, so the source takes itself out of both
    // lists here. A node left behind would point into freed memory.
    m_Node.RemoveFromList();
    m_PendingNode.RemoveFromList();
}

// Order and names make up the stored layout, including the mixed spelling of the names, so neither
// can change without affecting existing data. The cone settings are not part of it and keep the
// value the object already has.
template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kPlayOnAwakeMetaFlags);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    // Reading writes the fields directly and bypasses the setters, so the mixer's snapshot has to
    // be renewed here.
    if constexpr (TransferFunction::IsReading())
        PublishRolloff();
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioSource)

// ---- Settings.
void AudioSource::CheckConsistency()
{
    // Repairs the fields only and republishes the rolloff. Channels already playing get the
    // repaired values when ApplyAllSettings next runs.
    Super::CheckConsistency();
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = Clamp(m_Pitch, -3.0f, 3.0f, 1.0f);
    m_DopplerLevel = Clamp(m_DopplerLevel, 0.0f, 5.0f, 1.0f);
    m_Pan2D = Clamp(m_Pan2D, -1.0f, 1.0f, 0.0f);
    // The minimum is settled before the maximum, because the maximum is derived from it below.
    m_MinDistance = std::isnan(m_MinDistance) ? 1.0f : std::max(m_MinDistance, 0.0f);
    // The largest float leaves no room above it for the maximum.
    if (!std::isfinite(m_MinDistance) || m_MinDistance == std::numeric_limits<float>::max())
        m_MinDistance = 1.0f;
    // A minimum of 500 shows why two lower bounds are needed: floats near 500 are about 0.00003
    // apart, so adding 0.000001 gives 500 again, and the next float, about 500.00003, wins.
    // Keeping the two apart keeps the linear rolloff's divisor above zero.
    if (std::isnan(m_MaxDistance))
        m_MaxDistance = 500.0f;
    // Above the minimum by 1e-6, or by the next float where 1e-6 is lost in the minimum's size.
    m_MaxDistance = std::max({m_MaxDistance, m_MinDistance + 0.000001f,
                              std::nextafter(m_MinDistance, std::numeric_limits<float>::infinity())});
    FixCurve(m_RolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)});
    FixCurve(m_PanLevelCustomCurve, {Keyframe(0.0f, 1.0f)});
    FixCurve(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    PublishRolloff();
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_Pan2D = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_ConeInsideAngle = 360.0f;
    m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_Mute = false;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    // The curves are only emptied here. CheckConsistency at the end fills them with their default
    // keys and publishes the result, so it has to stay last.
    m_RolloffCustomCurve = AnimationCurve();
    m_PanLevelCustomCurve = AnimationCurve();
    m_SpreadCustomCurve = AnimationCurve();
    CheckConsistency();
}

void AudioSource::PublishRolloff()
{
    auto snapshot = std::make_shared<AudioRolloffSnapshot>();
    snapshot->minDistance = m_MinDistance;
    snapshot->maxDistance = m_MaxDistance;
    snapshot->mode = m_RolloffMode;
    snapshot->curve = m_RolloffCustomCurve;
    // The old snapshot is replaced, never edited. A mixer callback that has already loaded it
    // holds its own reference, so it stays alive until that callback is done. The release order
    // pairs with the acquire loads in the readers and makes the filled fields visible to them.
    m_Rolloff.store(std::move(snapshot), std::memory_order_release);
}

// Visits the main channel with a null record, then each one-shot with its own, so a visitor can
// tell the two apart. The visitor must not add or free one-shots, as that would invalidate the
// loop over the vector.
template <class Visit>
void AudioSource::ForEachChannel(Visit&& visit)
{
    if (!m_Channel.IsNull())
        visit(m_Channel, static_cast<AudioSourceOneShot*>(nullptr));
    for (AudioSourceOneShot* oneShot : m_OneShots)
        visit(oneShot->channel, oneShot);
}

void AudioSource::SetVolume(float volume)
{
    if (std::isnan(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    // A one-shot's scale multiplies the source volume: volume 0.5 with scale 0.5 plays at 0.25.
    // The scale itself is not clamped, so the product can exceed 1.
    ForEachChannel([this](Channel channel, AudioSourceOneShot* oneShot) {
        channel.SetVolume(oneShot ? m_Volume * oneShot->volumeScale : m_Volume);
    });
}

// Works from the sound's default frequency and not from the channel's current one, so repeated
// calls do not compound: 44100 Hz at pitch 0.5 gives 22050 Hz however often it is set. A channel
// without a sound, such as one playing a custom filter, is left alone.
void AudioSource::ApplyPitch(Channel channel)
{
    Sound* sound = nullptr;
    float frequency = 0;
    if (channel.GetCurrentSound(&sound) != kOK || sound == nullptr ||
        sound->GetDefaults(&frequency, nullptr, nullptr, nullptr) != kOK)
        return;
    channel.SetFrequency(frequency * m_Pitch);
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        ErrorStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    // The main channel has a clip's rate to scale only when a clip is set; one-shots always come
    // from a clip.
    if (m_AudioClip.Resolve() != nullptr && !m_Channel.IsNull())
        ApplyPitch(m_Channel);
    for (AudioSourceOneShot* oneShot : m_OneShots)
        ApplyPitch(oneShot->channel);
}

void AudioSource::ApplyDistances(Channel channel)
{
    channel.Set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetMinDistance(float distance)
{
    if (std::isnan(distance))
        return;
    m_MinDistance = std::max(distance, 0.0f);
    PublishRolloff();
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { ApplyDistances(channel); });
}

void AudioSource::SetMaxDistance(float distance)
{
    if (std::isnan(distance))
        return;
    // A maximum below the minimum is raised to it: with a minimum of 10, asking for 4 stores 10.
    // ComputeAttenuation handles the resulting zero range in linear mode by returning full gain.
    m_MaxDistance = std::max(distance, m_MinDistance);
    PublishRolloff();
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { ApplyDistances(channel); });
}

void AudioSource::SetRolloffMode(int mode)
{
    // The mode is stored unchecked and no channel is touched: it takes effect only through the
    // snapshot the callback reads. A value outside the enum gives a constant gain of 1.
    m_RolloffMode = mode;
    PublishRolloff();
}

void AudioSource::SetRolloffCurve(const AnimationCurve& curve)
{
    m_RolloffCustomCurve = curve;
    PublishRolloff();
}

void AudioSource::ApplyCone(Channel channel)
{
    channel.Set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeInsideAngle(float angle)
{
    if (std::isnan(angle))
        return;
    m_ConeInsideAngle = angle;
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { ApplyCone(channel); });
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    if (std::isnan(angle))
        return;
    m_ConeOutsideAngle = angle;
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { ApplyCone(channel); });
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    if (std::isnan(volume))
        return;
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { ApplyCone(channel); });
}

void AudioSource::SetDopplerLevel(float level)
{
    if (std::isnan(level))
        return;
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { channel.Set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { channel.SetPriority(m_Priority); });
}

void AudioSource::SetPan(float pan)
{
    if (std::isnan(pan))
        return;
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { channel.SetPan(m_Pan2D); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ForEachChannel([this](Channel channel, AudioSourceOneShot* oneShot) {
        // One-shots are never looped, whatever the source's setting, because UpdateChannels frees
        // them when they stop playing and a looping one would not end by itself.
        channel.SetMode(m_Loop && oneShot == nullptr ? kModeLoopNormal : kModeLoopOff);
    });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { channel.SetMute(m_Mute); });
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    // Only groups that already exist need relinking. Otherwise the stored flag is read when
    // CreateFilterGroups first makes them.
    if (m_DryGroup != nullptr)
        CreateFilterGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    if (m_DryGroup != nullptr)
        CreateFilterGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { ApplyReverbSend(channel); });
}

void AudioSource::ApplyReverbSend(Channel channel)
{
    ReverbChannelProperties send;
    send.room = m_BypassReverbZones ? -10000 : 0;
    channel.SetReverbProperties(&send);
}

void AudioSource::SetClip(PPtr<AudioClip> clip)
{
    if (clip == m_AudioClip)
        return;
    // Stops first, while the channels still belong to the old clip. The new clip is not started
    // here; it waits for the next Play.
    Stop(true);
    m_AudioClip = clip;
}

// Sends every stored setting through its own setter, so the values are clamped once more and reach
// all channels. It can run without any channel, in which case the channel pushes do nothing. The
// plays call it after their new channel is stored, as the setters reach only channels the source
// already holds.
void AudioSource::ApplyAllSettings()
{
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    CreateFilterGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan2D);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    // The clip decides between 2D and 3D. With no clip, the mode Play gave a custom filter's
    // channel is kept.
    AudioClip* clip = m_AudioClip.Resolve();
    if (clip != nullptr && !m_Channel.IsNull())
        m_Channel.SetMode(clip->Is3D() ? kMode3D : kMode2D);
}

// ---- Rolloff.
float AudioSource::ComputeAttenuation(const AudioRolloffSnapshot& settings, float rolloffScale, float distance)
{
    // Example for the logarithmic mode: minimum 1, scale 2 and distance 5 give d = 1 + 2 * 4 = 9
    // and a gain of 1/9. The scale stretches only the part beyond the minimum. Inside the minimum
    // the quotient is 1 or more and is clamped to 1, while a minimum of 0 gives silence
    // everywhere.
    const float min = settings.minDistance, max = settings.maxDistance;
    float gain = 1.0f;
    switch (settings.mode)
    {
    case kRolloffLogarithmic:
    {
        float d = distance;
        if (distance > min && rolloffScale != 1.0f)
            d = min + rolloffScale * (distance - min);
        gain = min / std::max(d, 0.000001f);
        break;
    }
    case kRolloffLinear:
        // With a minimum of 10 and a maximum of 110, distance 60 gives 50 / 100 = 0.5. An empty
        // range cannot be divided by and counts as full gain.
        gain = max - min > 0 ? (max - distance) / (max - min) : 1.0f;
        break;
    case kRolloffCustom:
        // The curve runs over distance as a fraction of the maximum, so 250 of 500 reads it at
        // 0.5. The cache is avoided because this also runs on the mixer thread, with the snapshot
        // shared between threads.
        gain = max > 0 ? settings.curve.EvaluateWithoutCache(distance / max) : 1.0f;
        break;
    default:
        break;
    }
    // A NaN from a NaN distance or curve would silence the mix through the clamp: it counts as 0.
    return std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
}

float AudioSource::GetAttenuation(float distance) const
{
    // Uses the same published snapshot and scale as the mixer callback, so both arrive at the same
    // gain.
    return ComputeAttenuation(*m_Rolloff.load(std::memory_order_acquire), AudioManager::GetPublishedRolloffScale(), distance);
}

float AudioSource::RolloffCallback(Channel channel, float distance)
{
    // No source is found once the user data has been cleared, which happens just before a channel
    // is stopped. Such a channel is silent for whatever the mixer still asks.
    AudioSource* source = FromChannel(channel);
    if (source == nullptr)
        return 0.0f;
    std::shared_ptr<const AudioRolloffSnapshot> settings = source->m_Rolloff.load(std::memory_order_acquire);
    return settings ? ComputeAttenuation(*settings, AudioManager::GetPublishedRolloffScale(), distance) : 0.0f;
}

AudioSource* AudioSource::FromChannel(Channel channel)
{
    void* userData = nullptr;
    if (channel.GetUserData(&userData) != kOK || userData == nullptr)
        return nullptr;
    // A main channel carries the source's plain address, a one-shot its record's address with the
    // tag. User data 0x5001 therefore means the record at 0x5000, whose owner is returned.
    auto bits = reinterpret_cast<uintptr_t>(userData);
    if (bits & kOneShotTag)
        return reinterpret_cast<AudioSourceOneShot*>(bits & ~kOneShotTag)->owner;
    return static_cast<AudioSource*>(userData);
}

// ---- Filter chain.
void AudioSource::CreateFilterGroups()
{
    // Can be called repeatedly: groups are made only while their pointers are null, and the links
    // are set anew from the current bypass flags each time.
    AudioManager* manager = LiveManager();
    if (manager == nullptr)
        return;
    System* system = manager->GetAudioKitSystem();
    if (m_DryGroup == nullptr)
        LogKitError(system->CreateChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogKitError(system->CreateChannelGroup("Wet Group", &m_WetGroup));
    ChannelGroup* parent = m_BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume() : manager->GetChannelGroup_FX_UseVolume();
    // Without the groups (a kit step failed) the source plays nowhere but does not crash.
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || parent == nullptr)
        return;
    // Normally the dry group feeds the wet group, whose filters feed the parent. With effects
    // bypassed, the dry group goes straight to the parent and the wet group is left out of the
    // path.
    if (!m_BypassEffects)
    {
        LogKitError(m_WetGroup->AddGroup(m_DryGroup));
        LogKitError(parent->AddGroup(m_WetGroup));
    }
    else
    {
        LogKitError(parent->AddGroup(m_DryGroup));
    }
    GameObject* gameObject = GetGameObjectPtr();
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        // A filter's DSP is bypassed either because the source bypasses effects or because that
        // filter is disabled. Clearing the source's flag thus does not switch a disabled filter
        // back on.
        if (component != nullptr && component->IsDerivedFrom<AudioFilter>())
            if (DSP* dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP())
                dsp->SetBypass(m_BypassEffects || !static_cast<AudioFilter*>(component)->GetEnabled());
        gameObject = GetGameObjectPtr(); // creating a DSP runs no handler, but stay safe
    }
    ForEachChannel([this](Channel channel, AudioSourceOneShot*) { ApplyReverbSend(channel); });
}

// Component order matters: it sets the order of the chain, and Play uses the first entry as the
// sound generator when there is no clip. The create flag reaches only script behaviours; built-in
// filters get their DSP either way. Entries are appended, and the result tells whether the vector
// holds anything.
bool AudioSource::CollectFilterDSPs(std::vector<DSP*>& dsps, bool create)
{
    GameObject* gameObject = GetGameObjectPtr();
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        DSP* dsp = nullptr;
        if (component == nullptr)
            continue;
        if (component->IsDerivedFrom<AudioFilter>())
            dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP();
        else if (component->IsDerivedFrom<Behaviour>())
            dsp = ScriptBehaviourFilterDSP(static_cast<Behaviour&>(*component), create);
        if (dsp != nullptr)
            dsps.push_back(dsp);
        // Looked up again after each component, since obtaining a script's DSP may lead outside
        // this class. The loop ends if the object is gone.
        gameObject = GetGameObjectPtr();
    }
    return !dsps.empty();
}

void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<DSP*> dsps;
    CollectFilterDSPs(dsps, true);
    for (DSP* dsp : dsps)
    {
        // The played DSP generates the channel's sound, so it must not also sit in the wet group
        // as a filter of its own output.
        if (dsp == m_PlayedDSP)
            continue;
        // Taken out before it is added, so that a DSP already attached does not end up there twice
        // and the chain is rebuilt in the current component order.
        LogKitError(dsp->Remove());
        LogKitError(m_WetGroup->AddDSP(dsp));
    }
}

void AudioSource::DetachFilters()
{
    std::vector<DSP*> dsps;
    CollectFilterDSPs(dsps, false);
    for (DSP* dsp : dsps)
        LogKitError(dsp->Remove());
}

void AudioSource::ReleaseGroups()
{
    // The pointers become null even if a release reports an error. Null is what makes
    // CreateFilterGroups build new groups and ApplyFilters skip its work.
    ChannelGroup** groups[] = {&m_DryGroup, &m_WetGroup};
    for (ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            LogKitError((*group)->Release());
        *group = nullptr;
    }
}

void AudioSource::ReleaseAll()
{
    // Goes from user to used: channels stop first, then the DSPs are released, then the groups
    // that held them.
    Stop(true);
    GameObject* gameObject = GetGameObjectPtr();
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom<AudioFilter>())
            static_cast<AudioFilter*>(component)->ReleaseDSP();
        else if (component != nullptr && component->IsDerivedFrom<Behaviour>())
            if (AudioCustomFilter* filter = AudioCustomFilter::Find(static_cast<Behaviour&>(*component)))
                filter->ReleaseDSP();
    }
    ReleaseGroups();
}

// ---- Playing.
AudioManager* AudioSource::ManagerForPlay()
{
    AudioManager* manager = LiveManager();
    // Missing or disabled audio is passed over silently; only a disabled or inactive source earns
    // the warning.
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    if (!GetEnabled() || !IsActiveInHierarchy())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return nullptr;
    }
    CreateFilterGroups();
    return manager;
}

// Has three outcomes. A paused main channel is resumed where it was, a running one is stopped and
// started afresh, and without a channel a new one is made from the clip or, lacking a clip, from
// the first custom filter on the game object.
void AudioSource::Play(double time)
{
    AudioManager* manager = ManagerForPlay();
    if (manager == nullptr)
        return;
    AudioClip* clip = m_AudioClip.Resolve();
    // Checked before the current channel is touched, so a clip that fails to load leaves what is
    // playing undisturbed.
    if (clip != nullptr && !clip->EnsureLoaded())
        return;
    if (!m_Channel.IsNull())
    {
        m_Channel.SetChannelGroup(m_DryGroup);
        bool paused = false;
        if (m_Channel.GetPaused(&paused) == kOK && paused)
        {
            // Resumed in place.
            ApplyAllSettings();
            // The manager's global pause wins: the channel stays paused while that is on, and
            // m_Paused records the same state. The time argument plays no part in a resume.
            m_Channel.SetPaused(manager->GetPause());
            if (clip != nullptr)
                m_Channel.SetMode(clip->Is3D() ? kMode3D : kMode2D);
            m_Paused = manager->GetPause();
            manager->LinkSource(*this, m_Paused);
            return;
        }
        // One-shots started earlier go on sounding; only the main channel is replaced.
        Stop(false);
    }
    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel();
    }
    else
    {
        std::vector<DSP*> dsps;
        if (!CollectFilterDSPs(dsps, true))
            return;
        void* userData = nullptr;
        int type = 0;
        // Only a DSP of the custom type carries an AudioCustomFilter in its user data, so both are
        // checked before the cast below.
        dsps[0]->GetType(&type);
        dsps[0]->GetUserData(&userData);
        if (type != kDSPCustom || userData == nullptr)
        {
            GameObject* gameObject = GetGameObjectPtr();
            WarningStringFormat("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                                "audiosource (%s).", gameObject != nullptr ? gameObject->GetName() : "");
            return;
        }
        // The filter now knows which source plays it. StopChannels takes this back through
        // m_PlayedDSP, which is why both are set together.
        static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(this);
        m_PlayedDSP = dsps[0];
        LogKitError(m_PlayedDSP->Remove());
        Result result = manager->GetAudioKitSystem()->PlayDSP(m_PlayedDSP, true, &m_Channel);
        LogKitError(result);
        if (result == kOK)
            LogKitError(m_Channel.SetMode(kMode3D));
    }
    if (m_Channel.IsNull())
        return;
    m_Channel.SetChannelGroup(m_DryGroup);
    ApplyFilters();
    // Needed before the channel sounds: without it RolloffCallback finds no source and returns a
    // gain of 0.
    m_Channel.SetUserData(this);
    ApplyAllSettings();
    // Places the channel while it is still paused, so its first audible frame already has the
    // right position, direction and pan level.
    Update3D(m_Channel, nullptr);
    m_Channel.SetPosition(0);
    manager->ScheduleSource(*this, time);
    m_Paused = false;
    // A scheduled play stays paused until the pending step has set its start clock, so that no
    // frame sounds early; a play now sounds from the next mixed frame.
    if (time == 0.0)
    {
        m_Channel.SetPaused(manager->GetPause());
        manager->LinkSource(*this, manager->GetPause());
    }
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = ManagerForPlay();
    if (manager == nullptr)
        return;
    auto* oneShot = OVRIN_NEW(AudioSourceOneShot, kMemAudio)();
    oneShot->channel = clip.CreateChannel();
    ApplyFilters();
    if (oneShot->channel.IsNull())
    {
        OVRIN_DELETE(oneShot, kMemAudio);
        return;
    }
    // Bit 0 marks this pointer as a record, which keeps FromChannel from reading it as a source.
    oneShot->channel.SetUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(oneShot) | kOneShotTag));
    oneShot->clip = PPtr<AudioClip>(&clip);
    oneShot->volumeScale = std::isnan(volumeScale) ? 1.0f : volumeScale;
    oneShot->owner = this;
    if (m_DryGroup != nullptr)
        oneShot->channel.SetChannelGroup(m_DryGroup);
    Vector3f position = GetWorldPosition();
    // A new one-shot starts with zero velocity, so it has no Doppler shift until UpdateChannels
    // first runs Update3D on it.
    const float zero[3] = {0, 0, 0};
    oneShot->channel.Set3DAttributes(&position.x, zero);
    // Has to precede ApplyAllSettings, whose setters walk this list. Otherwise the new channel
    // would start without the source's volume, pitch and distances.
    m_OneShots.push_back(oneShot);
    ApplyAllSettings();
    oneShot->channel.SetPaused(manager->GetPause());
    manager->LinkSource(*this, manager->GetPause());
}

void AudioSource::AddToManager()
{
    // A source that already plays is not restarted when it is added again.
    if (m_PlayOnAwake && IsWorldPlaying() && !IsPlaying() && IsActiveInHierarchy() && GetEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

void AudioSource::Deactivate(int mode)
{
    if (mode == 1)
        return;
    Super::Deactivate(mode);
    // Leaves null pointers, so a later load or play builds the groups anew.
    ReleaseGroups();
}

// ---- Stopping.
void AudioSource::FreeOneShot(size_t index)
{
    AudioSourceOneShot* oneShot = m_OneShots[index];
    // The mixer may look the owner up through the channel's user data: clear it and stop the
    // channel before the record goes.
    oneShot->channel.SetUserData(nullptr);
    oneShot->channel.Stop();
    m_OneShots.erase(m_OneShots.begin() + static_cast<std::ptrdiff_t>(index));
    OVRIN_DELETE(oneShot, kMemAudio);
}

void AudioSource::Stop(bool stopOneShots)
{
    StopChannels(stopOneShots);
    // Remaining one-shots still sound through the wet group's filters and still need the manager's
    // updates. Detaching and unlinking therefore wait until the last one is gone.
    if (m_OneShots.empty())
    {
        DetachFilters();
        if (AudioManager* manager = PeekAudioManager())
            manager->UnlinkSource(*this);
    }
}

void AudioSource::StopChannels(bool stopOneShots)
{
    // Without a channel there is no start clock left to move, and ShiftStartDelay checks this
    // flag.
    m_HasStartDelay = false;
    if (!m_Channel.IsNull())
    {
        m_Channel.SetUserData(nullptr);
        m_Channel.Stop();
    }
    // An empty handle is how the rest of the class recognises that nothing is on the main channel.
    m_Channel = Channel();
    if (stopOneShots)
        while (!m_OneShots.empty())
            FreeOneShot(m_OneShots.size() - 1);
    // Undoes what Play set up for a custom filter: the DSP leaves the graph and its filter forgets
    // this source, so it keeps no pointer to a source that may be destroyed next.
    if (m_PlayedDSP != nullptr)
    {
        m_PlayedDSP->Remove();
        void* userData = nullptr;
        m_PlayedDSP->GetUserData(&userData);
        if (userData != nullptr)
            static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(nullptr);
        m_PlayedDSP = nullptr;
    }
}

void AudioSource::StopChannel(Channel channel)
{
    // The main channel goes through Stop, which does its own cleanup. For a one-shot the same
    // cleanup follows below, and only if neither the main channel nor another one-shot remains.
    if (channel == m_Channel)
    {
        Stop(false);
        return;
    }
    for (size_t i = 0; i < m_OneShots.size(); ++i)
        if (m_OneShots[i]->channel == channel)
        {
            FreeOneShot(i);
            break;
        }
    if (m_Channel.IsNull() && m_OneShots.empty())
    {
        DetachFilters();
        if (AudioManager* manager = PeekAudioManager())
            manager->UnlinkSource(*this);
    }
}

// ---- Pause bookkeeping.
bool AudioSource::IsPlaying() const
{
    // Only the main channel counts; a source with nothing but one-shots running reports false.
    if (m_Channel.IsNull())
        return false;
    bool paused = false;
    if (m_Channel.GetPaused(&paused) != kOK)
        return false;
    // With the flag clear, a valid channel counts as playing even if the kit holds it paused. This
    // covers a scheduled play waiting for its start and one begun under the global pause.
    if (!m_Paused)
        return true;
    bool playing = false;
    return m_Channel.IsPlaying(&playing) == kOK && playing && !paused;
}

void AudioSource::Pause()
{
    // Marks the pause as the source's own, which IsPlaying takes into account. One-shots are not
    // affected; PauseOneShots handles them.
    m_Paused = true;
    m_Channel.SetPaused(true);
}

void AudioSource::PauseOneShots()
{
    for (AudioSourceOneShot* oneShot : m_OneShots)
        oneShot->channel.SetPaused(true);
}

void AudioSource::UpdateOneShotPause()
{
    AudioManager* manager = PeekAudioManager();
    // One-shots follow the global pause alone, so they can run while the main channel is paused by
    // Pause.
    bool paused = manager != nullptr && manager->GetPause();
    for (AudioSourceOneShot* oneShot : m_OneShots)
        oneShot->channel.SetPaused(paused);
}

void AudioSource::ShiftStartDelay(uint64_t ticks)
{
    if (!m_HasStartDelay)
        return;
    uint64_t start = 0;
    // Moves the start clock later, for example from 1000 by 480 ticks to 1480. The sum stops at
    // the largest value, as wrapping round would put the start in the past.
    if (m_Channel.GetDelay(&start) == kOK)
        m_Channel.SetDelay(start > UINT64_MAX - ticks ? UINT64_MAX : start + ticks);
}

// ---- Per-frame update.
int AudioSource::ResolveUpdateMode()
{
    // Looked up on first use and then kept, as nothing in this class sets it back to unknown. It
    // makes either Update or FixedUpdate do the work, not both.
    if (m_UpdateMode == kUpdateUnknown)
        m_UpdateMode = AudioManager::GetUpdateMode(GetGameObjectPtr());
    return m_UpdateMode;
}

void AudioSource::Update()
{
    if (ResolveUpdateMode() == kUpdatePerFrame)
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (ResolveUpdateMode() == kUpdateFixed)
        UpdateChannels();
}

void AudioSource::UpdateChannels()
{
    if (!GetEnabled() || !IsActiveInHierarchy())
        return;
    // The index moves on only when the one-shot is kept. Freeing entry 1 of three shifts the third
    // into its place, so the same index must be looked at again.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        bool playing = false;
        if (m_OneShots[i]->channel.IsPlaying(&playing) == kOK && playing && Update3D(m_OneShots[i]->channel, m_OneShots[i]))
            ++i;
        else
            FreeOneShot(i);
    }
    if (m_Channel.IsNull())
        return;
    bool paused = false;
    Result result = m_Channel.GetPaused(&paused);
    // The kit no longer knows the channel, so the handle is simply dropped. There is nothing left
    // to stop, and keeping it would make the source look occupied.
    if (result == kErrInvalidHandle)
    {
        m_HasStartDelay = false;
        m_Channel = Channel();
        return;
    }
    if (!paused)
        Update3D(m_Channel, nullptr);
}

Vector3f AudioSource::GetWorldPosition() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

bool AudioSource::Update3D(Channel channel, AudioSourceOneShot* /*oneShot*/)
{
    bool playing = false;
    // Only an empty or invalid handle gives false, which makes UpdateChannels free a one-shot. A
    // channel that has merely stopped is still updated here.
    if (channel.IsNull() || channel.IsPlaying(&playing) == kErrInvalidHandle)
        return false;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    Vector3f velocity(0, 0, 0);
    // A rigidbody's velocity comes from physics. Without one it is estimated from the movement
    // since the last stored position: 0.1 units at an inverse delta time of 60 gives 6 units per
    // second.
    Object* body = gameObject != nullptr ? gameObject->FindComponentOfClassID(kRigidbodyClassID) : nullptr;
    if (body != nullptr && GetIPhysics() != nullptr)
    {
        velocity = GetIPhysics()->GetRigidbodyVelocity(*body);
    }
    else if (TimeManager* time = PeekTimeManager())
    {
        float inverse = time->GetInvDeltaTime();
        velocity = Vector3f((position.x - m_LastPosition.x) * inverse, (position.y - m_LastPosition.y) * inverse,
                            (position.z - m_LastPosition.z) * inverse);
    }
    Vector3f forward = transform != nullptr ? NormalizeSafe(transform->TransformDirection(Vector3f(0, 0, 1))) : Vector3f(0, 0, 0);
    channel.Set3DConeOrientation(&forward.x);
    channel.Set3DAttributes(&position.x, &velocity.x);
    AudioManager* manager = PeekAudioManager();
    if (manager != nullptr && manager->GetActiveListener() != nullptr)
    {
        Vector3f listener = manager->GetActiveListener()->GetLastPosition();
        Vector3f offset(position.x - listener.x, position.y - listener.y, position.z - listener.z);
        float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Both curves and the low-pass curve below run over distance as a fraction of the maximum.
        // EvaluateDistanceCurve holds them at their last key beyond its time.
        float t = m_MaxDistance > 0 ? distance / m_MaxDistance : 0.0f;
        channel.Set3DPanLevel(EvaluateDistanceCurve(m_PanLevelCustomCurve, t));
        // The spread curve holds a fraction of a full circle: 0.25 becomes 90 degrees.
        if (m_AudioClip.Resolve() != nullptr)
            channel.Set3DSpread(360.0f * EvaluateDistanceCurve(m_SpreadCustomCurve, t));
        AudioLowPassFilter* lowPass = gameObject != nullptr ? gameObject->QueryComponent<AudioLowPassFilter>() : nullptr;
        // A curve with at most one key does not vary with distance, so the filter's own cutoff is
        // left alone. Otherwise curve value 0 gives 22000 Hz, 0.5 gives 11005 Hz and 1 gives 10
        // Hz.
        if (lowPass != nullptr && lowPass->GetCustomLowpassCurve().GetKeyCount() > 1)
        {
            lowPass->SetCutoffFrequency(22000.0f - 21990.0f * EvaluateDistanceCurve(lowPass->GetCustomLowpassCurve(), t));
            lowPass->Update();
        }
    }
    m_LastPosition = position;
    return true;
}

// ---- Life cycle.
void AudioSource::AfterLoad(int mode)
{
    if (IsActiveInHierarchy())
        CreateFilterGroups();
    ApplyAllSettings();
    // Seeds the position used for the velocity estimate. Without it, a source loaded 100 units
    // from the origin would seem to have covered that distance in one step, about 6000 units per
    // second at 60 steps a second.
    if (IsActiveInHierarchy() && (mode & (0x1 | 0x4 | 0x8)) != 0)
        m_LastPosition = GetWorldPosition();
    Super::AfterLoad(mode);
}

void RegisterClassCallbacks_AudioSource()
{
    RegisterClassCallbacks(AudioSource::kClassID, &AudioSource::RegisterClass, &InitializeAudioSourceClass, nullptr, nullptr);
}
