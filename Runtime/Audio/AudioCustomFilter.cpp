/*
 * Puts a behaviour's script audio callback into the kit's mixing. Each filter record links itself
 * into a global list and makes a DSP that carries the record as user data. For each block the kit
 * calls ReadCallback, which copies the input into a managed float array, lets the script change it
 * and copies the result to the output. Calls into the script runtime go through the installed
 * hooks, so without hooks the callback returns at once and a new scratch buffer stays empty.
 * Releasing the DSP has to come before the record goes away, because the mixer thread uses both.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

using namespace audiokit;

namespace
{
const ScriptAudioHooks* g_Hooks = nullptr;
StopPlayingSourceHook g_StopPlayingSource = nullptr;

}

void SetScriptAudioHooks(const ScriptAudioHooks* hooks)
{
    g_Hooks = hooks;
}

const ScriptAudioHooks* GetScriptAudioHooks()
{
    return g_Hooks;
}

void SetStopPlayingSourceHook(StopPlayingSourceHook hook)
{
    g_StopPlayingSource = hook;
}

// ---- AudioScratchBuffer.
AudioScratchBuffer::AudioScratchBuffer(int pcmLength, int filterLength)
{
    Init(pcmLength, filterLength);
}

void AudioScratchBuffer::Init(int pcmLength, int filterLength)
{
    if (g_Hooks == nullptr)
        return;
    m_PCMHandle = g_Hooks->newFloatArray(pcmLength);
    // The length is kept only with a handle, so a failed allocation leaves 0 and 0 and later
    // requests get temporary arrays.
    m_PCMLength = m_PCMHandle ? pcmLength : 0;
    m_FilterHandle = g_Hooks->newFloatArray(filterLength);
    m_FilterLength = m_FilterHandle ? filterLength : 0;
}

AudioScratchBuffer::~AudioScratchBuffer()
{
    if (g_Hooks == nullptr)
        return;
    if (m_PCMHandle)
        g_Hooks->freeHandle(m_PCMHandle);
    if (m_FilterHandle)
        g_Hooks->freeHandle(m_FilterHandle);
}

// Lends the cached array only on an exact length match, since a managed array carries its own
// length. With 2048 cached, a request for 2048 shares it, while 1024 gets a new array that the
// caller must free.
uint32_t AudioScratchBuffer::Borrow(uint32_t cached, int cachedLength, int n, bool* temporary)
{
    *temporary = cached == 0 || n != cachedLength;
    return *temporary ? g_Hooks->newFloatArray(n) : cached;
}

uint32_t AudioScratchBuffer::GetPCMArray(int n, bool* temporary)
{
    return Borrow(m_PCMHandle, m_PCMLength, n, temporary);
}

uint32_t AudioScratchBuffer::GetFilterArray(int n, bool* temporary)
{
    return Borrow(m_FilterHandle, m_FilterLength, n, temporary);
}

// ---- AudioCustomFilter.
namespace
{
AudioCustomFilter* g_FirstFilter = nullptr;
AudioCustomFilter* g_LastFilter = nullptr;
}

AudioCustomFilter::AudioCustomFilter(Behaviour& behaviour) : m_Behaviour(behaviour)
{
    // Appending at the tail is what makes ForEach visit records in creation order.
    m_Previous = g_LastFilter;
    (g_LastFilter ? g_LastFilter->m_Next : g_FirstFilter) = this;
    g_LastFilter = this;
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // Comes before the unlinking and the end of the members, as a read callback may still be using
    // this record until the release returns.
    ReleaseDSP();
    (m_Previous ? m_Previous->m_Next : g_FirstFilter) = m_Next;
    (m_Next ? m_Next->m_Previous : g_LastFilter) = m_Previous;
}

AudioCustomFilter* AudioCustomFilter::Find(const Behaviour& behaviour)
{
    for (AudioCustomFilter* filter = g_FirstFilter; filter != nullptr; filter = filter->m_Next)
        if (&filter->m_Behaviour == &behaviour)
            return filter;
    return nullptr;
}

audiokit::DSP* ScriptBehaviourFilterDSP(Behaviour& behaviour, bool create)
{
    const ScriptAudioHooks* hooks = GetScriptAudioHooks();
    // With the hook present its answer is final, even when null; the list is searched only when
    // not creating or when there is no hook.
    if (create && hooks != nullptr && hooks->getOrCreateBehaviourFilter != nullptr)
        return hooks->getOrCreateBehaviourFilter(behaviour);
    AudioCustomFilter* filter = AudioCustomFilter::Find(behaviour);
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

void AudioCustomFilter::ForEach(void (*visit)(AudioCustomFilter& filter))
{
    for (AudioCustomFilter* filter = g_FirstFilter; filter != nullptr;)
    {
        // Read before the visit, so the visitor may destroy the record it is given.
        AudioCustomFilter* next = filter->m_Next;
        visit(*filter);
        filter = next;
    }
}

void AudioCustomFilter::CreateDSP()
{
    AudioManager* manager = PeekAudioManager();
    if (m_DSP == nullptr && manager && manager->GetAudioKitSystem())
    {
        DSPDescription description;
        description.read = &AudioCustomFilter::ReadCallback;
        description.userData = this;
        Result result = manager->GetAudioKitSystem()->CreateDSP(&description, &m_DSP);
        if (result != kOK)
        {
            ErrorString(ResultText(result));
            m_DSP = nullptr;
        }
        else
        {
            // A new DSP starts bypassed with m_Enabled false, so the script is not called until
            // SetBypass(false) on an enabled behaviour.
            SetBypass(true);
        }
    }
    m_Domain = g_Hooks ? g_Hooks->rootDomain() : nullptr;
}

DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // The source must stop while the DSP it plays still exists.
    if (m_PlayingSource && g_StopPlayingSource)
        g_StopPlayingSource(*m_PlayingSource);
    m_PlayingSource = nullptr;
    // The kit's release waits for a read callback of this DSP that is running.
    Result result = m_DSP->Release();
    if (result != kOK)
        ErrorString(ResultText(result));
    m_DSP = nullptr;
}

void AudioCustomFilter::SetBypass(bool bypass)
{
    m_Enabled.store(m_Behaviour.GetEnabled() && !bypass, std::memory_order_relaxed);
    if (m_DSP)
        m_DSP->SetBypass(bypass);
}

Result AudioCustomFilter::ReadCallback(DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    void* userData = nullptr;
    state->instance->GetUserData(&userData);
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    AudioManager* manager = PeekAudioManager();
    if (filter == nullptr || !filter->m_Enabled.load(std::memory_order_relaxed) || g_Hooks == nullptr || manager == nullptr)
        return kOK;
    // Declared before the array is borrowed, so the thread detaches only after a temporary handle
    // has been freed below.
    ScriptThreadScope attached(*g_Hooks, filter->m_Domain);
    AudioScratchBuffer* scratch = manager->GetScratchBuffer();
    if (scratch == nullptr)
        return kOK;
    // The length counts frames and n counts floats: 1024 frames of 2 channels make 2048.
    const int n = static_cast<int>(length) * inChannels;
    bool temporary = false;
    uint32_t array = scratch->GetFilterArray(n, &temporary);
    float* elements = array ? g_Hooks->floatArrayData(array) : nullptr;
    if (elements != nullptr || n == 0)
    {
        if (n > 0)
            std::memcpy(elements, in, sizeof(float) * static_cast<size_t>(n));
        // A throw has been logged and leaves the output as it was.
        if (g_Hooks->invokeFilterRead(filter->m_Behaviour, array, inChannels) == ScriptCallResult::kDone)
        {
            // Never past the output: it holds length × outChannels floats.
            int written = std::min(n, static_cast<int>(length) * outChannels);
            // Six channels into two at 1024 frames gives min(6144, 2048) = 2048 floats. The
            // elements are looked up again, as the script has run since the first lookup.
            if (written > 0)
                std::memcpy(out, g_Hooks->floatArrayData(array), sizeof(float) * static_cast<size_t>(written));
        }
    }
    if (temporary && array)
        g_Hooks->freeHandle(array);
    return kOK;
}
