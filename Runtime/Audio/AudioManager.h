#pragma once
// AudioManager: the project's audio settings and the owner of the audio kit's system, its mixing
// hierarchy of channel groups (master ← "FX_IgnoreVol" ← "FX_UseVol", master ← "NoFX_IgnoreVol" ←
// "NoFX_UseVol"), the global pause on the DSP clock and the kit's result messages.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <atomic>
#include <cstdint>
#include <string>

class AudioListener;
class AudioReverbZone;
class AudioSource;
class GameObject;

// A growable array of 16-bit values (UTF-16 file names); storage it does not own is copied on the
// first growth. The top bit of the capacity marks storage that is not owned.
class DynamicUInt16Array
{
public:
    explicit DynamicUInt16Array(MemoryLabel label) : m_Label(label) {}
    DynamicUInt16Array(uint16_t* borrowed, uint32_t size, MemoryLabel label)
        : m_Data(borrowed), m_Label(label), m_Size(size), m_Capacity(size | kNotOwned) {}
    ~DynamicUInt16Array();
    DynamicUInt16Array(const DynamicUInt16Array&) = delete;
    DynamicUInt16Array& operator=(const DynamicUInt16Array&) = delete;

    // Nothing when the capacity suffices; borrowed storage is copied into owned storage.
    void Reserve(uint32_t capacity);
    // The new last element, for the caller to fill.
    uint16_t& PushBack();
    uint16_t* Data() { return m_Data; }
    uint32_t Size() const { return m_Size; }
    uint32_t Capacity() const { return m_Capacity & ~kNotOwned; }
    bool OwnsStorage() const { return (m_Capacity & kNotOwned) == 0; }

private:
    static constexpr uint32_t kNotOwned = 0x80000000u;
    uint16_t* m_Data = nullptr;
    MemoryLabel m_Label;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0;
};

// A UTF-8 path as UTF-16 with two zero units after it, as the kit's UTF-16 names are passed.
void ConvertPathToUTF16(const char* path, DynamicUInt16Array& out);

// Where a platform's audio session settings come from: the player installs it; false/false before.
struct AudioSessionSettings
{
    bool prepareForRecording = false;
    bool overrideIPodMusic = false;
};
using AudioSessionSettingsHook = AudioSessionSettings (*)();
void SetAudioSessionSettingsHook(AudioSessionSettingsHook hook);
AudioSessionSettings GetAudioSessionSettings();

// The start-up data handed to the kit's iOS output, in its order.
struct AudioSessionStartup
{
    int sessionCategory;
    bool forceSpeaker;
    bool mixWithOthers;
};
AudioSessionStartup MakeAudioSessionStartup(const AudioSessionSettings& settings);

class AudioManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager, 11)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The kit's channels: the most sounds that play at once.
    static constexpr int kChannelCount = 100;

    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    ~AudioManager() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;

    // Creates or re-initialises the kit system and the groups; false at the first failing step.
    bool InitializeAudioSystem();
    bool InitializeDevice();
    // True for result 0; otherwise keeps the result as the last error and logs the step message
    // followed by the result's text.
    bool CheckAudioKitResult(int result, const char* stepMessage);
    void CloseAudioSystem();
    void ReloadAudioSystem();

    // Nothing when already in that state; the pause moment and the paused time are DSP-clock ticks.
    void SetPause(bool pause);
    bool GetPause() const { return m_IsPaused; }
    void Update();
    void FixedUpdate();

    // The start clock of a play at time seconds: positive is an absolute time on the audio clock
    // (shifted by the time spent paused), negative a delay from now. Saturates instead of
    // overflowing; a NaN time starts now.
    uint64_t GetScheduledStartClock(double time) const;

    // A kit sound from a path (turned into UTF-16) or bytes, or null with the last error kept.
    audiokit::Sound* CreateSound(const char* nameOrData, audiokit::CreateSoundInfo* info, uint32_t mode, bool useHardware);
    // Plays on any free channel, paused when asked or when the manager is paused; a null channel
    // (the last error kept) when the kit gives none.
    audiokit::Channel PlaySound(audiokit::Sound* sound, bool paused);
    void SetListenerAttributes(const float* position, const float* velocity, const float* forward, const float* up);
    // The callbacks' arrays, made at the first request (also from the mixer thread) with lengths
    // 4096 and DSP buffer length × the larger of the output and input channel counts.
    AudioScratchBuffer* GetScratchBuffer();

    // The lists: listeners in join order; sources playing (active), paused by the global pause, or
    // played this frame and not yet started (pending).
    void AddListener(ListNode<AudioListener>& node);
    void RemoveListener(ListNode<AudioListener>& node);
    // The first listener of the list (the one sources measure their distance to), or null.
    AudioListener* GetActiveListener() const;
    void AddReverbZone(ListNode<AudioReverbZone>& node);
    void ScheduleSource(AudioSource& source, double time);
    void LinkSource(AudioSource& source, bool paused);
    void UnlinkSource(AudioSource& source);
    // Starts this frame's plays: their start clocks, then the active or paused list.
    void ProcessPendingSources();
    bool IsSourceActive(AudioSource& source) const;
    bool IsSourcePaused(AudioSource& source) const;
    // 1 (fixed step) when the game object or an ancestor has a Rigidbody, else 2 (per frame).
    static int GetUpdateMode(GameObject* gameObject);
    float GetRolloffScale() const { return m_RolloffScale; }
    void SetRolloffScale(float scale);
    // "Rolloff Scale" as the rolloff callback reads it on the mixer thread (1 without a manager).
    static float GetPublishedRolloffScale();

    audiokit::System* GetAudioKitSystem() const { return m_System; }
    audiokit::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
    audiokit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_FXIgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_FXUseVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_NoFXIgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_NoFXUseVolume; }
    const std::string& GetLastError() const { return m_LastErrorString; }
    int GetLastErrorCode() const { return m_LastErrorCode; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    uint64_t GetAccumulatedPauseTicks() const { return m_AccumulatedPauseTicks; }

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    bool IsAudioDisabled() const { return m_DisableAudio; }
    int GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }

private:
    void StoreLastError(int result);
    void ApplySettings();

    // Serialized, in transfer order.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_SpeedOfSound = 347.0f;
    float m_DopplerFactor = 1.0f;
    int m_DefaultSpeakerMode = audiokit::kSpeakerStereo;
    int m_DSPBufferSize = 0;
    bool m_DisableAudio = false;

    audiokit::System* m_System = nullptr;
    audiokit::ChannelGroup* m_MasterGroup = nullptr;
    audiokit::ChannelGroup* m_FXIgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_FXUseVolume = nullptr;
    audiokit::ChannelGroup* m_NoFXIgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_NoFXUseVolume = nullptr;
    float m_AppliedVolume = 1.0f;
    int m_ActiveSpeakerMode = audiokit::kSpeakerStereo;
    unsigned m_DriverCaps = 0;
    int m_DriverSpeakerMode = audiokit::kSpeakerStereo;
    std::string m_LastErrorString;
    int m_LastErrorCode = 0;
    bool m_IsPaused = false;
    uint64_t m_PauseStartTicks = 0;
    uint64_t m_AccumulatedPauseTicks = 0;
    std::atomic<AudioScratchBuffer*> m_ScratchBuffer{nullptr};
    List<AudioSource> m_ActiveSources;
    List<AudioSource> m_PausedSources;
    List<AudioSource> m_PendingSources;
    List<AudioListener> m_Listeners;
    List<AudioReverbZone> m_ReverbZones;
};

// The manager in global slot 3; PeekAudioManager is null before the global managers exist.
inline AudioManager& GetAudioManager()
{
    return *static_cast<AudioManager*>(GetGameManagerBySlot(kAudioManagerSlot));
}
inline AudioManager* PeekAudioManager()
{
    return static_cast<AudioManager*>(PeekGameManagerSlot(kAudioManagerSlot));
}

// The kit's memory callbacks: 16-byte aligned, under "AudioKitStream" (stream file and decode
// buffers), "AudioKitSample" (sample data), "AudioKitExtraDSP" (DSP buffers) or "AudioKit" (the rest).
void* AudioKitMemoryAlloc(unsigned size, uint32_t type);
void* AudioKitMemoryRealloc(void* pointer, unsigned size, uint32_t type);
void AudioKitMemoryFree(void* pointer, uint32_t type);
MemoryLabel AudioKitMemoryLabel(uint32_t type);

void RegisterClassCallbacks_AudioManager();
