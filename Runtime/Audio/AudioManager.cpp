/*
 * Brings the audio kit's system up and down, builds four channel groups under the master, and
 * drives listeners, sources and reverb zones on each update. AfterLoad creates or reloads the
 * system and then applies the settings, because fresh groups do not carry them yet. A scheduled
 * play waits in the pending list until ProcessPendingSources gives its channel a start clock and
 * moves the source to the active or the paused list. Failed start-up steps, sound creations and
 * plays leave their result in StoreLastError. The rolloff scale and the scratch buffer are atomics
 * because the mixer thread reaches them too.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioManager)

using namespace audiokit;

namespace
{
const uint32_t kVolumeMetaFlags = 2048;
const unsigned kStreamBufferSize = 64000;
const unsigned kProfilingFlag = 0x20;
const char* const kInitializeStep = "Audio kit failed to initialize ... ";
const char* const kGroupStep = "Audio kit failed to setup channel groups ... ";

AudioSessionSettings NoSessionSettings()
{
    return {};
}
// Never null: it starts at NoSessionSettings, and the setter replaces a null hook with the same
// function, so GetAudioSessionSettings calls it unchecked.
AudioSessionSettingsHook g_SessionSettings = &NoSessionSettings;

Result OnDeviceListChanged(System* system, int callbackType, void*, void*)
{
    if (callbackType != 0)
        return kOK;
    int drivers = 0;
    Result result = system->GetNumDrivers(&drivers);
    // With no driver left, the kOK of the count call is returned and no driver is selected.
    if (result != kOK || drivers == 0)
        return result;
    result = system->SetDriver(0);
    if (result != kOK)
        ErrorStringFormat("Default audio device was changed, but the audio system failed to initialize it (%s). This "
                          "may be because the audio device that Ovrin was started on and the device switched to have "
                          "different sampling rates or speaker configurations. To get sound back you can either adjust "
                          "the sampling rate on the new device (on Windows using the control panel, on Mac via the "
                          "Audio MIDI Setup application), switch back to the old device or restart Ovrin.",
                          ResultText(result));
    return result;
}

// Written on the main thread whenever "Rolloff Scale" changes, read by the rolloff callback.
std::atomic<float> g_PublishedRolloffScale{1.0f};

template <class T>
void ForEachLive(void (*visit)(T&))
{
    // The objects are gathered first and visited afterwards, so no visit runs while the search is
    // still under way. The visitor is a plain function pointer, so a lambda passed here cannot
    // capture anything.
    std::vector<Object*> objects;
    Object::FindObjectsOfClassID(T::kClassID, &objects, false);
    for (Object* object : objects)
        visit(*static_cast<T*>(object));
}
}

// ---- DynamicUInt16Array.
DynamicUInt16Array::~DynamicUInt16Array()
{
    if (OwnsStorage())
        OVRIN_FREE(m_Label, m_Data);
}

void DynamicUInt16Array::Reserve(uint32_t capacity)
{
    if (capacity <= Capacity())
        return;
    // Borrowed storage must be copied, since a block that is not ours cannot go to the
    // reallocation. An array that starts empty counts as owning, so its first growth takes the
    // other branch with a null pointer.
    if (!OwnsStorage())
    {
        auto* owned = static_cast<uint16_t*>(OVRIN_MALLOC_ALIGNED(m_Label, capacity * sizeof(uint16_t), 2));
        if (m_Size)
            std::memcpy(owned, m_Data, m_Size * sizeof(uint16_t));
        m_Data = owned;
    }
    else
    {
        m_Data = static_cast<uint16_t*>(ReallocLabelled(m_Data, capacity * sizeof(uint16_t), 2, m_Label,
                                                         kAllocateOptionNone, __FILE__, __LINE__));
    }
    // Storing the plain count also clears the not-owned bit, so a borrowed array that has grown
    // frees its new block in the destructor.
    m_Capacity = capacity;
}

uint16_t& DynamicUInt16Array::PushBack()
{
    // The capacity doubles from 1 to 2, 4, 8 and so on, which keeps reallocations rare. The
    // returned reference holds until the next growth, which may move the data.
    if (m_Size + 1 > Capacity())
        Reserve(Capacity() == 0 ? 1 : Capacity() * 2);
    return m_Data[m_Size++];
}

void ConvertPathToUTF16(const char* path, DynamicUInt16Array& out)
{
    auto* p = reinterpret_cast<const unsigned char*>(path);
    while (*p)
    {
        uint32_t c = *p++;
        // The lead byte tells how many continuation bytes follow. Shifting 0x3F by that number
        // keeps the payload bits of the lead: 0x1F for one, 0x0F for two, 0x07 for three.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            c &= 0x3Fu >> extra;
        // Stops at the first byte that is not a continuation. The terminating zero is not one
        // either, so a sequence cut short by the end of the path does not read past it.
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i)
            c = (c << 6) | (*p++ & 0x3F);
        if (c >= 0x10000)
        {
            // Code points above 0xFFFF become a surrogate pair. For 0x1F600 the remainder is
            // 0xF600, its upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
            c -= 0x10000;
            out.PushBack() = static_cast<uint16_t>(0xD800 + (c >> 10));
            out.PushBack() = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
        }
        else
        {
            out.PushBack() = static_cast<uint16_t>(c);
        }
    }
    out.PushBack() = 0;
    out.PushBack() = 0;
}

void SetAudioSessionSettingsHook(AudioSessionSettingsHook hook)
{
    g_SessionSettings = hook ? hook : &NoSessionSettings;
}

AudioSessionSettings GetAudioSessionSettings()
{
    return g_SessionSettings();
}

AudioSessionStartup MakeAudioSessionStartup(const AudioSessionSettings& settings)
{
    // Recording takes precedence for the category, while mixing depends on the override alone:
    // with both settings true the result is category 4 and no mixing.
    int category = settings.prepareForRecording ? 4 : settings.overrideIPodMusic ? 2 : 1;
    return {category, false, !settings.overrideIPodMusic};
}

// ---- Memory callbacks.
MemoryLabel AudioKitMemoryLabel(uint32_t type)
{
    // Allocation, reallocation and release all take their label from this one mapping. A block is
    // therefore freed under the label it was made with, as long as the kit passes the same type
    // each time.
    switch (type)
    {
    case kMemoryStreamFile:
    case kMemoryStreamDecode: return kMemAudioKitStream;
    case kMemorySampleData: return kMemAudioKitSample;
    case kMemoryDSPBuffer: return kMemAudioKitExtraDSP;
    default: return kMemAudioKit;
    }
}

void* AudioKitMemoryAlloc(unsigned size, uint32_t type)
{
    return AllocLabelledWithOptions(size, 16, AudioKitMemoryLabel(type), kAllocateOptionMayFail, __FILE__, __LINE__);
}

void* AudioKitMemoryRealloc(void* pointer, unsigned size, uint32_t type)
{
    return ReallocLabelled(pointer, size, 16, AudioKitMemoryLabel(type), kAllocateOptionMayFail, __FILE__, __LINE__);
}

void AudioKitMemoryFree(void* pointer, uint32_t type)
{
    FreeLabelled(pointer, AudioKitMemoryLabel(type));
}

// ---- The manager.
AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

AudioManager::~AudioManager()
{
    // Closing keeps m_System so that a reload can initialise the same object again; the final
    // release happens here.
    CloseAudioSystem();
    if (m_System)
    {
        m_System->Release();
        m_System = nullptr;
    }
}

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The two small platforms store only what they use.
    bool shortForm = false;
    // Reading goes through all seven fields; the four in the block below are left out when writing
    // for platform 18 or 20.
    if constexpr (TransferFunction::IsWriting())
        shortForm = transfer.GetTargetPlatform() == 18 || transfer.GetTargetPlatform() == 20;
    transfer.Transfer(m_Volume, "m_Volume", kVolumeMetaFlags);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    if (!shortForm)
    {
        transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    }
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioManager)

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN passes every clamp and would silence or derail the whole mix: it becomes the default.
    if (!std::isfinite(m_Volume))
        m_Volume = 1.0f;
    if (!std::isfinite(m_RolloffScale))
        m_RolloffScale = 1.0f;
    if (!std::isfinite(m_DopplerFactor))
        m_DopplerFactor = 1.0f;
    if (!std::isfinite(m_SpeedOfSound))
        m_SpeedOfSound = 347.0f;
    // Stored after the checks above, so this store cannot hand the mixer thread a NaN.
    g_PublishedRolloffScale.store(m_RolloffScale, std::memory_order_relaxed);
}

float AudioManager::GetPublishedRolloffScale()
{
    return g_PublishedRolloffScale.load(std::memory_order_relaxed);
}

void AudioManager::SetRolloffScale(float scale)
{
    // A non-finite scale is ignored and the old one stays, unlike SetVolume, which turns such a
    // value into 1.
    if (!std::isfinite(scale))
        return;
    m_RolloffScale = scale;
    g_PublishedRolloffScale.store(scale, std::memory_order_relaxed);
    if (m_System)
        m_System->Set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::StoreLastError(int result)
{
    m_LastErrorCode = result;
    m_LastErrorString = ResultText(result);
}

bool AudioManager::CheckAudioKitResult(int result, const char* stepMessage)
{
    // Success does not clear the stored error, so GetLastError can still tell of an earlier
    // failure.
    if (result == kOK)
        return true;
    StoreLastError(result);
    std::string message = std::string(stepMessage) + m_LastErrorString;
    ErrorString(message.c_str());
    return false;
}

bool AudioManager::InitializeAudioSystem()
{
    std::string level = GetFirstCommandLineValue("audiokitdebuglevel");
    SetDebugLevel(level.empty() ? 0 : std::atoi(level.c_str()));
    // After a close the system object still exists, so creation is skipped and the device is
    // initialised again. The memory callbacks are installed before CreateSystem so that the
    // allocations made while creating the system already go through them.
    if (m_System == nullptr)
    {
        SetMemoryCallbacks(&AudioKitMemoryAlloc, &AudioKitMemoryRealloc, &AudioKitMemoryFree);
        if (!CheckAudioKitResult(CreateSystem(&m_System), kInitializeStep))
            return false;
    }
    if (!InitializeDevice())
        return false;
    if (!CheckAudioKitResult(m_System->SetStreamBufferSize(kStreamBufferSize, 2), kInitializeStep))
        return false;
    if (!CheckAudioKitResult(m_System->SetCallback(&OnDeviceListChanged), "Audio kit failed to setup system callbacks ... "))
        return false;
    if (!CheckAudioKitResult(m_System->Set3DRolloffCallback(&AudioSource::RolloffCallback), "Audio kit failed to setup channel callbacks ... "))
        return false;
    if (!CheckAudioKitResult(m_System->GetMasterChannelGroup(&m_MasterGroup), kGroupStep))
        return false;
    ChannelGroup** groups[] = {&m_FXIgnoreVolume, &m_FXUseVolume, &m_NoFXIgnoreVolume, &m_NoFXUseVolume};
    const char* names[] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};
    for (int i = 0; i < 4; ++i)
        if (!CheckAudioKitResult(m_System->CreateChannelGroup(names[i], groups[i]), kGroupStep))
            return false;
    // The nesting decides what reaches a sound. SetVolume touches just the two UseVol groups, so
    // sounds played directly in an IgnoreVol group keep their level, while filters on FX_IgnoreVol
    // also process FX_UseVol beneath it.
    if (!CheckAudioKitResult(m_MasterGroup->AddGroup(m_FXIgnoreVolume), kGroupStep) ||
        !CheckAudioKitResult(m_FXIgnoreVolume->AddGroup(m_FXUseVolume), kGroupStep) ||
        !CheckAudioKitResult(m_MasterGroup->AddGroup(m_NoFXIgnoreVolume), kGroupStep) ||
        !CheckAudioKitResult(m_NoFXIgnoreVolume->AddGroup(m_NoFXUseVolume), kGroupStep))
        return false;
    // Records the requested mode, not the one the driver allowed. AfterLoad compares this field
    // with the setting, so keeping a lowered mode here would make each AfterLoad reload the whole
    // system.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    return true;
}

bool AudioManager::InitializeDevice()
{
    int drivers = 0;
    if (!CheckAudioKitResult(m_System->GetNumDrivers(&drivers), "Audio kit failed to get number of drivers ... "))
        return false;
    // On a machine without an audio driver the no-sound output is chosen, so the remaining steps
    // run as usual.
    if (drivers == 0 && !CheckAudioKitResult(m_System->SetOutput(kOutputNoSound), "Audio kit failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    DriverCaps caps;
    if (!CheckAudioKitResult(m_System->GetDriver(&driver), "Audio kit failed to get driver capabilities ... ") ||
        !CheckAudioKitResult(m_System->GetDriverCaps(driver, &caps), "Audio kit failed to get driver capabilities ... "))
        return false;
    m_DriverCaps = caps.caps;
    m_DriverSpeakerMode = caps.speakerMode;
    // The requested mode is lowered to the driver's when the driver's value is smaller.
    // kSpeakerStereoMatrix is exempt from that comparison and is passed on as requested.
    int mode = m_DriverSpeakerMode >= m_DefaultSpeakerMode || m_DefaultSpeakerMode == kSpeakerStereoMatrix
                   ? m_DefaultSpeakerMode : m_DriverSpeakerMode;
    m_ActiveSpeakerMode = mode;
    Result result = m_System->SetSpeakerMode(mode);
    if (result != kOK)
    {
        ErrorString("Audio kit could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        result = m_System->SetSpeakerMode(kSpeakerStereo);
    }
    if (!CheckAudioKitResult(result, "Audio kit failed to set speaker mode ... "))
        return false;
    bool profiling = HasCommandLineArgument("audiokitprofiler");
    AudioSessionStartup startup = MakeAudioSessionStartup(GetAudioSessionSettings());
    // A size of 0 leaves the buffer size to the kit. The output, speaker mode and buffer size are
    // all set before Init opens the device.
    if (m_DSPBufferSize != 0 &&
        !CheckAudioKitResult(m_System->SetDSPBufferSize(static_cast<unsigned>(m_DSPBufferSize), 4), "Audio kit failed to set DSP Buffer size ... "))
        return false;
    return CheckAudioKitResult(m_System->Init(AudioManager::kChannelCount, profiling ? kProfilingFlag : 0, &startup), kInitializeStep);
}

void AudioManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A system without a master group is one that was closed or whose start-up stopped before the
    // groups, so it is initialised again.
    if (m_System == nullptr || m_MasterGroup == nullptr)
    {
        InitializeAudioSystem();
        m_IsPaused = false;
        if (m_System == nullptr)
            return;
    }
    // A complete start-up leaves both modes equal, so a difference here usually means the setting
    // has changed since. The mode is chosen before Init, hence the full reload.
    if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
    {
        ReloadAudioSystem();
        if (m_System == nullptr)
            return;
    }
    ApplySettings();
}

void AudioManager::ApplySettings()
{
    SetVolume(m_Volume);
    g_PublishedRolloffScale.store(m_RolloffScale, std::memory_order_relaxed);
    if (m_System)
        m_System->Set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::SetVolume(float volume)
{
    m_Volume = std::isfinite(volume) ? volume : 1.0f;
    m_AppliedVolume = m_Volume;
    // Before start-up the groups are null; the value is still kept, and ApplySettings puts it on
    // the groups once they exist.
    if (m_FXUseVolume)
        m_FXUseVolume->SetVolume(m_AppliedVolume);
    if (m_NoFXUseVolume)
        m_NoFXUseVolume->SetVolume(m_AppliedVolume);
}

void AudioManager::CloseAudioSystem()
{
    if (m_System)
    {
        // Every DSP goes before the kit closes: nothing may keep a handle the kit has freed. Sources
        // and listeners release their chains' filters, then every other filter is released here.
        ForEachLive<AudioSource>([](AudioSource& source) { source.ReleaseAll(); });
        ForEachLive<AudioListener>([](AudioListener& listener) { listener.ReleaseFilterDSPs(); });
        ForEachLive<AudioReverbZone>([](AudioReverbZone& zone) { zone.ReleaseReverb(); });
        ForEachLive<AudioFilter>([](AudioFilter& filter) { filter.ReleaseDSP(); });
        AudioCustomFilter::ForEach([](AudioCustomFilter& filter) { filter.ReleaseDSP(); });
        ChannelGroup** groups[] = {&m_FXIgnoreVolume, &m_NoFXIgnoreVolume, &m_FXUseVolume, &m_NoFXUseVolume};
        for (ChannelGroup** group : groups)
        {
            if (*group)
                (*group)->Release();
            *group = nullptr;
        }
        // The master group was obtained from the system and not created here, so the pointer is
        // just dropped. The null also tells AfterLoad to initialise again.
        m_MasterGroup = nullptr;
        // Sounds go after the sources have let go of what they were playing, and while the system
        // that made them is still open.
        ForEachLive<AudioClip>([](AudioClip& clip) { clip.ReleaseSounds(); });
        m_System->Close();
    }
    // Only now: no callback can still be using it.
    if (AudioScratchBuffer* scratch = m_ScratchBuffer.exchange(nullptr))
        OVRIN_DELETE(scratch, kMemAudio);
}

AudioScratchBuffer* AudioManager::GetScratchBuffer()
{
    AudioScratchBuffer* scratch = m_ScratchBuffer.load(std::memory_order_acquire);
    if (scratch != nullptr || m_System == nullptr)
        return scratch;
    unsigned length = 0;
    int outputs = 0, inputs = 0;
    m_System->GetDSPBufferSize(&length, nullptr);
    m_System->GetSoftwareFormat(nullptr, &outputs, &inputs);
    // Sized for the wider side of the mixer: a DSP buffer of 1024 samples with 6 outputs and 2
    // inputs gives a second length of 6144.
    auto* made = OVRIN_NEW(AudioScratchBuffer, kMemAudio)(4096, static_cast<int>(length) * std::max(outputs, inputs));
    // Two threads may both get here with a new buffer, and one exchange wins. The loser's exchange
    // loads the winner's pointer into scratch, so it deletes its own buffer and returns the shared
    // one.
    if (m_ScratchBuffer.compare_exchange_strong(scratch, made, std::memory_order_acq_rel))
        return made;
    OVRIN_DELETE(made, kMemAudio);
    return scratch;
}

void AudioManager::ReloadAudioSystem()
{
    CloseAudioSystem();
    InitializeAudioSystem();
    // Clips come before sources, so that the sources are set up again when the clips have already
    // been reloaded into the new system.
    ForEachLive<AudioClip>([](AudioClip& clip) { clip.ReloadForAudioReset(); });
    // Every script filter gets its DSP again, bypassed unless its behaviour is enabled. Built-in
    // filters make theirs when a chain asks for it.
    AudioCustomFilter::ForEach([](AudioCustomFilter& filter) {
        filter.GetOrCreateDSP();
        filter.SetBypass(!filter.GetBehaviour().GetEnabled());
    });
    ForEachLive<AudioSource>([](AudioSource& source) { source.AfterLoad(0); });
    ForEachLive<AudioListener>([](AudioListener& listener) { listener.ApplyFilters(); });
    m_ReverbZones.VisitAllowingRemoval([](AudioReverbZone* zone) { zone->ActivateReverb(); });
}

void AudioManager::SetPause(bool pause)
{
    // A second pause would otherwise overwrite the start tick and lose the time already spent
    // paused, and a second resume would add the same span again.
    if (m_IsPaused == pause)
        return;
    m_IsPaused = pause;
    uint64_t clock = 0;
    if (m_System)
        m_System->GetDSPClock(&clock);
    if (pause)
    {
        m_PauseStartTicks = clock;
        // A source uses the same list node for the active and the paused list, so pushing it moves
        // it while the list is being walked; the visit has to allow removal. Sources that are not
        // playing stay in the active list, but their one-shots are paused as well.
        m_ActiveSources.VisitAllowingRemoval([this](AudioSource* source) {
            if (source->IsPlaying())
            {
                source->Pause();
                m_PausedSources.PushBack(source->GetListNode());
            }
            source->PauseOneShots();
        });
    }
    else
    {
        // Pausing at tick 48000 and resuming at 144000 gives 96000 ticks. They are added to the
        // total that shifts later absolute start times, and each resumed source has its own start
        // delay moved by the same amount.
        const uint64_t elapsed = clock - m_PauseStartTicks;
        m_AccumulatedPauseTicks += elapsed;
        m_PausedSources.VisitAllowingRemoval([elapsed](AudioSource* source) {
            source->Play(0.0);
            source->ShiftStartDelay(elapsed);
        });
        m_ActiveSources.VisitAllowingRemoval([](AudioSource* source) { source->UpdateOneShotPause(); });
    }
}

// ---- The lists.
void AudioManager::AddListener(ListNode<AudioListener>& node)
{
    m_Listeners.PushBack(node);
}

void AudioManager::RemoveListener(ListNode<AudioListener>& node)
{
    node.RemoveFromList();
}

AudioListener* AudioManager::GetActiveListener() const
{
    ListNode<AudioListener>* first = m_Listeners.First();
    return first != nullptr ? first->GetOwner() : nullptr;
}

void AudioManager::AddReverbZone(ListNode<AudioReverbZone>& node)
{
    m_ReverbZones.PushBack(node);
}

void AudioManager::ScheduleSource(AudioSource& source, double time)
{
    // Nothing starts yet: the time is stored on the source and used when the next Update processes
    // the pending list. The pending node is separate from the list node, so a source can wait here
    // while it is also linked as active or paused.
    source.SetPlayTime(time);
    m_PendingSources.PushBack(source.GetPendingNode());
}

void AudioManager::LinkSource(AudioSource& source, bool paused)
{
    (paused ? m_PausedSources : m_ActiveSources).PushBack(source.GetListNode());
}

void AudioManager::UnlinkSource(AudioSource& source)
{
    // Both nodes are taken out, otherwise a play still waiting would bring the source back into a
    // list at the next Update.
    source.GetListNode().RemoveFromList();
    source.GetPendingNode().RemoveFromList();
}

namespace
{
template <class T>
bool ListHolds(const List<T>& list, T& member)
{
    for (ListNode<T>* node = list.First(); node != nullptr; node = list.Next(*node))
        if (node->GetOwner() == &member)
            return true;
    return false;
}
}

bool AudioManager::IsSourceActive(AudioSource& source) const
{
    return ListHolds(m_ActiveSources, source);
}

bool AudioManager::IsSourcePaused(AudioSource& source) const
{
    return ListHolds(m_PausedSources, source);
}

void AudioManager::ProcessPendingSources()
{
    m_PendingSources.VisitAllowingRemoval([this](AudioSource* source) {
        // Unlinked before anything else, so a source whose channel is null is dropped instead of
        // being tried again on each update.
        source->GetPendingNode().RemoveFromList();
        Channel channel = source->GetMainChannel();
        if (channel.IsNull())
            return;
        double time = source->GetPlayTime();
        // Exactly 0 means play at once, without a start delay. The delay is set before the channel
        // is unpaused, so the channel does not begin ahead of its start clock.
        if (time != 0.0)
        {
            channel.SetDelay(GetScheduledStartClock(time));
            source->SetHasStartDelay(true);
        }
        // A play made during the global pause joins the paused list, from which SetPause resumes
        // it with the others.
        if (source->IsPausedFlagSet() || m_IsPaused)
        {
            channel.SetPaused(true);
            m_PausedSources.PushBack(source->GetListNode());
        }
        else
        {
            channel.SetPaused(false);
            m_ActiveSources.PushBack(source->GetListNode());
        }
    });
}

int AudioManager::GetUpdateMode(GameObject* gameObject)
{
    const int kRigidbodyClassID = 54;
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    // Without a transform there are no ancestors to walk, so just the object itself is tested; a
    // null object gives 2.
    if (transform == nullptr)
        return gameObject != nullptr && gameObject->FindComponentOfClassID(kRigidbodyClassID) != nullptr ? 1 : 2;
    for (; transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner != nullptr && owner->FindComponentOfClassID(kRigidbodyClassID) != nullptr)
            return 1;
    }
    return 2;
}

uint64_t AudioManager::GetScheduledStartClock(double time) const
{
    int rate = 44100;
    uint64_t now = 0;
    if (m_System)
    {
        m_System->GetSoftwareFormat(&rate, nullptr, nullptr);
        m_System->GetDSPClock(&now);
    }
    // The sign of the time selects the base below, so the distance in ticks is taken as an
    // absolute value. At 44100 Hz, 2.0 seconds with 1000 paused ticks gives 88200 + 1000 = 89200,
    // and -0.5 seconds at clock 100000 gives 22050 + 100000 = 122050.
    double ticks = std::fabs(time * rate);
    // A NaN starts now; a time past what 64 bits count saturates rather than wrapping.
    if (std::isnan(ticks))
        return time > 0 ? m_AccumulatedPauseTicks : now;
    uint64_t base = time > 0 ? m_AccumulatedPauseTicks : now;
    const double limit = 18446744073709549568.0; // the largest double below 2^64
    // Checked before the cast, because converting a double too large for 64 bits is undefined
    // behaviour.
    if (ticks >= limit)
        return UINT64_MAX;
    uint64_t whole = static_cast<uint64_t>(ticks);
    // Compares against the room left above the base, so the overflow is found without performing
    // the addition that would wrap.
    return whole > UINT64_MAX - base ? UINT64_MAX : whole + base;
}

void AudioManager::Update()
{
    // Pending plays go first, so a source started since the last update is already active and
    // updated in this pass. Listeners come before sources, which measure their distance to the
    // first listener, and the kit's own update runs last, after the scene objects have made their
    // changes.
    ProcessPendingSources();
    m_Listeners.VisitAllowingRemoval([](AudioListener* listener) { listener->Update(); });
    m_ActiveSources.VisitAllowingRemoval([](AudioSource* source) { source->Update(); });
    m_ReverbZones.VisitAllowingRemoval([](AudioReverbZone* zone) { zone->Update(); });
    if (m_System)
        m_System->Update();
}

void AudioManager::FixedUpdate()
{
    // The fixed step neither starts pending plays nor updates the kit; both are left to Update.
    m_Listeners.VisitAllowingRemoval([](AudioListener* listener) { listener->FixedUpdate(); });
    m_ActiveSources.VisitAllowingRemoval([](AudioSource* source) { source->FixedUpdate(); });
}

Sound* AudioManager::CreateSound(const char* nameOrData, CreateSoundInfo* info, uint32_t mode, bool useHardware)
{
    if (m_System == nullptr)
        return nullptr;
    DynamicUInt16Array unicodeName(kMemAudioKit);
    // Memory and user modes do not carry a path to convert, and a name already marked as Unicode
    // is passed through. The converted name lives in the local array, which lasts until both
    // creation attempts below are over.
    if ((mode & (kModeOpenMemory | kModeOpenUser | kModeOpenMemoryPoint | kModeUnicode)) == 0)
    {
        ConvertPathToUTF16(nameOrData, unicodeName);
        nameOrData = reinterpret_cast<const char*>(unicodeName.Data());
        mode |= kModeUnicode;
    }
    if ((mode & kModeCreateStream) && info)
    {
        // Streamed MPEG is first requested as the hardware type. This changes the caller's info in
        // place, so the caller sees the new type and policy afterwards.
        if (info->suggestedSoundType == kSoundMPEG)
            info->suggestedSoundType = kSoundHardwareMPEG;
        info->decoderPolicy = useHardware ? 0 : 1;
    }
    Sound* sound = nullptr;
    Result result = m_System->CreateSound(nameOrData, mode, info, &sound);
    // A format error is retried once with plain MPEG as the suggestion, which also replaces the
    // hardware type set above. Without an info there is nowhere to put the suggestion, so the
    // first result stands.
    if (result == kErrFormat && info)
    {
        info->suggestedSoundType = kSoundMPEG;
        result = m_System->CreateSound(nameOrData, mode, info, &sound);
    }
    if (result != kOK)
    {
        StoreLastError(result);
        return nullptr;
    }
    sound->SetMode(kModeLoopOff);
    return sound;
}

Channel AudioManager::PlaySound(Sound* sound, bool paused)
{
    Channel channel;
    if (m_System == nullptr || sound == nullptr)
        return channel;
    // During the global pause the channel starts paused whatever the caller asked for, so a new
    // sound is not heard before the resume.
    Result result = m_System->PlaySound(sound, paused || m_IsPaused, &channel);
    if (result != kOK)
    {
        StoreLastError(result);
        return Channel();
    }
    return channel;
}

void AudioManager::SetListenerAttributes(const float* position, const float* velocity, const float* forward, const float* up)
{
    if (m_System)
        m_System->Set3DListenerAttributes(0, position, velocity, forward, up);
}

void RegisterClassCallbacks_AudioManager()
{
    RegisterClassCallbacks(AudioManager::kClassID, &AudioManager::RegisterClass, nullptr, nullptr, nullptr);
}
