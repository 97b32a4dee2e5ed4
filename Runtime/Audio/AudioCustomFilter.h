#pragma once
// Script audio callbacks: a script behaviour with OnAudioFilterRead gets a custom kit DSP whose
// read callback, on the mixer thread, hands each block to the script as a float array and copies
// it back; a script-fed clip reads its PCM the same way. The script runtime sits above this layer:
// it installs ScriptAudioHooks, and managed arrays are held only through collector handles.

#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdint>

class AudioClip;
class AudioSource;
class Behaviour;

enum class ScriptCallResult
{
    kDone,
    kThrew,    // logged twice: by the invocation, then with the behaviour or clip as context
    kNoScript, // no script object: nothing ran
};

// What the script runtime does for the audio layer; every entry may be called from the kit's threads.
struct ScriptAudioHooks
{
    // Attaches the calling thread to the runtime (domain as fetched by rootDomain); true when it
    // attached here, and then detachThread undoes it.
    void* (*rootDomain)();
    bool (*attachThread)(void* domain);
    void (*detachThread)();
    // A new managed float array of length elements under a collector handle (0 when none).
    uint32_t (*newFloatArray)(int length);
    void (*freeHandle)(uint32_t handle);
    // The elements of the array a handle holds (null for none).
    float* (*floatArrayData)(uint32_t handle);
    // OnAudioFilterRead(array, channels) on the behaviour's script object.
    ScriptCallResult (*invokeFilterRead)(Behaviour& behaviour, uint32_t arrayHandle, int channels);
    // The reader and set-position methods of a script-fed clip.
    ScriptCallResult (*invokePCMReader)(AudioClip& clip, uint32_t arrayHandle);
    ScriptCallResult (*invokePCMSetPosition)(AudioClip& clip, int position);
    // The DSP of a script behaviour's custom filter, made when the behaviour has OnAudioFilterRead
    // (main thread); null for other behaviours.
    audiokit::DSP* (*getOrCreateBehaviourFilter)(Behaviour& behaviour);
};
void SetScriptAudioHooks(const ScriptAudioHooks* hooks);
const ScriptAudioHooks* GetScriptAudioHooks();

// Attaches a kit thread to the script runtime for the rest of a callback and detaches it at the end
// when it was attached here.
class ScriptThreadScope
{
public:
    ScriptThreadScope(const ScriptAudioHooks& hooks, void* domain) : m_Hooks(hooks), m_Attached(hooks.attachThread(domain)) {}
    ~ScriptThreadScope()
    {
        if (m_Attached)
            m_Hooks.detachThread();
    }
    ScriptThreadScope(const ScriptThreadScope&) = delete;
    ScriptThreadScope& operator=(const ScriptThreadScope&) = delete;

private:
    const ScriptAudioHooks& m_Hooks;
    bool m_Attached;
};

// The arrays the callbacks borrow. Owned by the audio manager; only handles are kept here.
class AudioScratchBuffer
{
public:
    AudioScratchBuffer(int pcmLength, int filterLength);
    ~AudioScratchBuffer();
    AudioScratchBuffer(const AudioScratchBuffer&) = delete;
    AudioScratchBuffer& operator=(const AudioScratchBuffer&) = delete;

    // The cached array when its length is n, else a new one for this call only: the caller frees
    // the handle when *temporary is set.
    uint32_t GetPCMArray(int n, bool* temporary);
    uint32_t GetFilterArray(int n, bool* temporary);
    int GetPCMLength() const { return m_PCMLength; }
    int GetFilterLength() const { return m_FilterLength; }

private:
    void Init(int pcmLength, int filterLength);
    static uint32_t Borrow(uint32_t cached, int cachedLength, int n, bool* temporary);

    uint32_t m_PCMHandle = 0;
    int m_PCMLength = 0;
    uint32_t m_FilterHandle = 0;
    int m_FilterLength = 0;
};

// A behaviour's custom filter: a kit DSP whose read callback calls the behaviour's
// OnAudioFilterRead. Owned by the behaviour; not an engine object.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(Behaviour& behaviour);
    virtual ~AudioCustomFilter();

    void CreateDSP();
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    // Stops a source playing the DSP as its sound, then releases the DSP (waiting for a read of it).
    void ReleaseDSP();
    // Bypass and the enabled state the mixer reads: set together.
    void SetBypass(bool bypass);

    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    Behaviour& GetBehaviour() const { return m_Behaviour; }

    static audiokit::Result ReadCallback(audiokit::DSPState* state, float* in, float* out, unsigned length,
                                         int inChannels, int outChannels);
    // Every live record, in the order made (main thread): the audio manager's close releases their
    // DSPs and its reload makes them again.
    static void ForEach(void (*visit)(AudioCustomFilter& filter));
    // The live record of a behaviour, or null.
    static AudioCustomFilter* Find(const Behaviour& behaviour);

private:
    void* m_Domain = nullptr;
    audiokit::DSP* m_DSP = nullptr;
    Behaviour& m_Behaviour;
    AudioSource* m_PlayingSource = nullptr;
    // The behaviour's enabled state as the mixer thread reads it.
    std::atomic<bool> m_Enabled{false};
    // The list of live records.
    AudioCustomFilter* m_Previous = nullptr;
    AudioCustomFilter* m_Next = nullptr;
};

// The DSP a behaviour contributes to a chain: its custom filter's, made when create is set (through
// the script runtime's hook), only an existing one otherwise.
audiokit::DSP* ScriptBehaviourFilterDSP(Behaviour& behaviour, bool create);

// Stops a source that plays a custom filter's DSP; installed by the audio source (none until then).
using StopPlayingSourceHook = void (*)(AudioSource& source);
void SetStopPlayingSourceHook(StopPlayingSourceHook hook);
