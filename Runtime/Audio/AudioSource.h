#pragma once
// AudioSource: plays clips in the scene. One main kit channel for Play, one per PlayOneShot, all
// under the source's own "Dry Group" (and "Wet Group", which holds the filters of its game object),
// attenuated by the source's own rolloff, which the kit asks for on the mixer thread.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <atomic>
#include <memory>
#include <vector>

class AudioClip;
class AudioManager;
class AudioSource;

// A channel started by PlayOneShot; its channel's user data is the record's address with bit 0 set.
struct AudioSourceOneShot
{
    audiokit::Channel channel;
    PPtr<AudioClip> clip;
    float volumeScale = 1.0f;
    AudioSource* owner = nullptr;
};

// What the rolloff callback reads on the mixer thread: a copy made on every change of the distance
// settings or the curve and published whole, so that the mixer never reads keys being reallocated.
struct AudioRolloffSnapshot
{
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    int mode = 0;
    AnimationCurve curve;
};

class AudioSource : public AudioBehaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour, 82)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };
    enum UpdateMode
    {
        kUpdateUnknown = 0,
        kUpdateFixed = 1,
        kUpdatePerFrame = 2,
    };

    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    ~AudioSource() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Setters store (clamped as each says) and push to the main and one-shot channels.
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    // Not clamped (only CheckConsistency clamps to -3..3); NaN and infinity are refused with an error.
    void SetPitch(float pitch);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode);
    const AnimationCurve& GetRolloffCurve() const { return m_RolloffCustomCurve; }
    void SetRolloffCurve(const AnimationCurve& curve);
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    void SetConeInsideAngle(float angle);
    void SetConeOutsideAngle(float angle);
    void SetConeOutsideVolume(float volume);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetPan() const { return m_Pan2D; }
    void SetPan(float pan);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass);

    PPtr<AudioClip> GetClip() const { return m_AudioClip; }
    // Nothing for the current clip; otherwise stops everything and stores the clip (null allowed).
    void SetClip(PPtr<AudioClip> clip);

    // time 0 plays now, a positive time is an absolute time on the audio clock (seconds), a negative
    // one a delay of |time| seconds.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots = true);
    void StopChannel(audiokit::Channel channel);
    bool IsPlaying() const;
    void Pause();
    void PauseOneShots();
    void UpdateOneShotPause();
    void ShiftStartDelay(uint64_t ticks);

    // The distance attenuation of the rolloff mode, clamped to 0..1 (main thread: the stored fields).
    float GetAttenuation(float distance) const;
    static float ComputeAttenuation(const AudioRolloffSnapshot& settings, float rolloffScale, float distance);
    // The kit's rolloff callback (mixer thread): the owning source's published settings, 0 without one.
    static float RolloffCallback(audiokit::Channel channel, float distance);
    static AudioSource* FromChannel(audiokit::Channel channel);

    // Filter chain: the private groups, the filters' DSPs collected in component order, and their
    // attachment under "Wet Group".
    void CreateFilterGroups();
    bool CollectFilterDSPs(std::vector<audiokit::DSP*>& dsps, bool create);
    void ApplyFilters();
    void ReleaseGroups();
    // The audio system closes: everything stops and every DSP and group goes.
    void ReleaseAll();
    void ApplyAllSettings();

    audiokit::Channel GetMainChannel() const { return m_Channel; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    const AudioSourceOneShot& GetOneShot(size_t index) const { return *m_OneShots[index]; }
    audiokit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    audiokit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    int GetUpdateMode() const { return m_UpdateMode; }

    // The manager's bookkeeping (AudioManager::ProcessPendingSources, SetPause).
    double GetPlayTime() const { return m_PlayTime; }
    void SetPlayTime(double time) { m_PlayTime = time; }
    bool HasStartDelay() const { return m_HasStartDelay; }
    void SetHasStartDelay(bool delayed) { m_HasStartDelay = delayed; }
    bool IsPausedFlagSet() const { return m_Paused; }
    ListNode<AudioSource>& GetListNode() { return m_Node; }
    ListNode<AudioSource>& GetPendingNode() { return m_PendingNode; }

private:
    template <class Visit>
    void ForEachChannel(Visit&& visit);
    void UpdateChannels();
    bool Update3D(audiokit::Channel channel, AudioSourceOneShot* oneShot);
    void ApplyPitch(audiokit::Channel channel);
    void ApplyDistances(audiokit::Channel channel);
    void ApplyCone(audiokit::Channel channel);
    void ApplyReverbSend(audiokit::Channel channel);
    // The manager when a play may go on (audio on, the source enabled and active, with the warning
    // otherwise), with the filter groups made.
    AudioManager* ManagerForPlay();
    void FreeOneShot(size_t index);
    // Stops the channels (and the played custom filter) without touching the game object.
    void StopChannels(bool stopOneShots);
    void DetachFilters();
    void PublishRolloff();
    int ResolveUpdateMode();
    Vector3f GetWorldPosition() const;

    // Serialized, in transfer order.
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    int m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;

    float m_ConeInsideAngle = 360.0f;
    float m_ConeOutsideAngle = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    audiokit::Channel m_Channel;
    audiokit::ChannelGroup* m_DryGroup = nullptr;
    audiokit::ChannelGroup* m_WetGroup = nullptr;
    std::vector<AudioSourceOneShot*> m_OneShots;
    double m_PlayTime = 0.0;
    bool m_Paused = true;
    bool m_HasStartDelay = false;
    int m_UpdateMode = kUpdateUnknown;
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    audiokit::DSP* m_PlayedDSP = nullptr;
    ListNode<AudioSource> m_Node{this};
    ListNode<AudioSource> m_PendingNode{this};
    std::atomic<std::shared_ptr<const AudioRolloffSnapshot>> m_Rolloff;
};

void RegisterClassCallbacks_AudioSource();
