/*
 * Turns a clip's source into audio kit sounds and hands out channels that play them. The source is
 * bytes in m_AudioData, a region of a resource file, a download, or script callbacks that supply
 * PCM. LoadSound asks GetMode for the mode, builds the sound through CreateSound and reads the
 * real format back. CreateChannel then follows m_SoundMode: samples share m_Sound, while streams
 * use an idle pooled instance or a newly made sound. The source fields must be set before
 * LoadSound runs.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"

#include <algorithm>
#include <cstring>

OVRIN_IMPLEMENT_OBJECT_CLASS(AudioClip)

using namespace audiokit;

namespace
{
const uint32_t kClipFieldMetaFlags = 16;
const unsigned kDownloadDecodeBufferSize = 16384;

// Types outside this list, kSoundOggVorbis among them, are opened by GetMode as a stream over the
// stored bytes instead of as a compressed sample.
bool IsCompressedSampleType(int type)
{
    switch (type)
    {
    case kSoundAIFF: case kSoundIT: case kSoundMOD: case kSoundMPEG: case kSoundS3M: case kSoundWAV: case kSoundXM:
    case kSoundXMA:
        return true;
    default:
        return false;
    }
}

bool IsTrackerType(int type)
{
    return type == kSoundIT || type == kSoundMOD || type == kSoundS3M || type == kSoundXM;
}

bool NeedsAccurateTime(int type)
{
    return IsTrackerType(type) || type == kSoundMPEG;
}

AudioManager* Manager()
{
    return PeekAudioManager();
}

// ---- The kit's file callbacks over a download's bytes.
struct DownloadCursor
{
    // Not retained by the cursor: the clip holds the reference, and its destructor releases the
    // sounds before it lets go of the download.
    AudioDownload* download;
    unsigned position;
};

// Without a single byte the open fails with kErrNotReady; EnsureLoaded gives the clip another try
// at a later play.
Result DownloadOpen(const char*, int, unsigned* fileSize, void** handle, void** userData)
{
    auto* download = static_cast<AudioDownload*>(*userData);
    std::lock_guard<std::mutex> hold(download->Lock());
    size_t size = download->GetSize();
    if (size == 0)
        return kErrNotReady;
    // The total is estimated from the progress, which is 0 at the start: unknown (0) until then.
    float progress = download->GetProgress();
    // A finished download reports its exact size. Before that, 1000 bytes at progress 0.25 give an
    // estimate of 4000. The sum is done in double so that a result too large for 32 bits can be
    // capped below instead of wrapping.
    double estimate = download->IsDone() ? static_cast<double>(size)
                      : progress > 0 ? static_cast<double>(size) / progress : 0.0;
    *fileSize = estimate >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned>(estimate);
    *handle = OVRIN_NEW(DownloadCursor, kMemAudio)(DownloadCursor{download, 0});
    return kOK;
}

Result DownloadClose(void* handle, void*)
{
    OVRIN_DELETE(static_cast<DownloadCursor*>(handle), kMemAudio);
    return kOK;
}

// Copies what has arrived, up to the size asked for. With 1000 bytes received and the cursor at
// 900, a request for 256 yields 100 bytes, moves the cursor to 1000 and answers kErrFileEOF. The
// bytes delivered still count, as bytesRead tells.
Result DownloadRead(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void*)
{
    auto* cursor = static_cast<DownloadCursor*>(handle);
    // Held over both the size check and the copy, so the buffer measured is the buffer read.
    std::lock_guard<std::mutex> hold(cursor->download->Lock());
    size_t size = cursor->download->GetSize();
    size_t available = size > cursor->position ? size - cursor->position : 0;
    size_t count = std::min<size_t>(available, sizeBytes);
    if (count)
        std::memcpy(buffer, cursor->download->GetData() + cursor->position, count);
    cursor->position += static_cast<unsigned>(count);
    *bytesRead = static_cast<unsigned>(count);
    return count < sizeBytes ? kErrFileEOF : kOK;
}

Result DownloadSeek(void* handle, unsigned position, void*)
{
    auto* cursor = static_cast<DownloadCursor*>(handle);
    std::lock_guard<std::mutex> hold(cursor->download->Lock());
    // A target beyond the bytes received so far is refused and the cursor stays put; a target
    // exactly at the end is allowed, and the next read there finds nothing unless more has
    // arrived.
    if (position > cursor->download->GetSize())
        return kErrFileCouldNotSeek;
    cursor->position = position;
    return kOK;
}

// Query and fragment are cut first, so dots and slashes in them do not count:
// "music/v1.2/Song.MP3?id=7.ogg" becomes "music/v1.2/Song.MP3", then "Song.MP3", then "mp3".
// Looking at the last segment alone keeps the dot in "v1.2" from being taken for an extension. No
// dot gives an empty string.
std::string ExtensionOfURL(const std::string& url)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    size_t slash = path.rfind('/');
    std::string segment = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = segment.rfind('.');
    return dot == std::string::npos ? std::string() : ToLowerASCIICopy(segment.substr(dot + 1));
}
}

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

AudioClip::~AudioClip()
{
    // The sounds go before the download, because their file callbacks read through a pointer to
    // it.
    ReleaseSounds();
    if (m_Download)
    {
        // The download may outlive this clip if others hold references, so its link back is cut
        // before the release.
        m_Download->SetAudioClip(nullptr);
        m_Download->Release();
        m_Download = nullptr;
    }
}

// Reads a size and then an offset in place of the audio bytes, in that stored order, although
// AssignSourceFileName takes the offset first. Clearing the pending image afterwards marks it as
// used.
template <class TransferFunction>
void AudioClip::ReadStreamRegion(TransferFunction& transfer)
{
    int32_t size = 0;
    int32_t offset = 0;
    transfer.Transfer(size, "size");
    transfer.Transfer(offset, "offset");
    CachedReader& reader = transfer.GetCachedReader();
    reader.AssignSourceFileName(static_cast<uint32_t>(offset), static_cast<uint32_t>(size), m_StreamedResource);
    reader.ClearPendingResourceImage();
}

// The call order is the stored layout, including the alignment after the two flags; moving a line
// would make existing data read wrongly.
template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Format, "m_Format", kClipFieldMetaFlags);
    transfer.Transfer(m_Type, "m_Type", kClipFieldMetaFlags);
    transfer.Transfer(m_3D, "m_3D", kClipFieldMetaFlags);
    transfer.Transfer(m_UseHardware, "m_UseHardware", kClipFieldMetaFlags);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", kClipFieldMetaFlags);
    // Decided at compile time, so transfer types that do not read need no GetCachedReader.
    if constexpr (TransferFunction::IsReading())
    {
        // A clip streamed from disc stores a region instead of bytes when a resource image is
        // pending. The return matters: reading m_AudioData after the region would consume data
        // that belongs to whatever follows.
        if (m_Stream == kStreamFromDisc && transfer.GetCachedReader().HasPendingResourceImage())
        {
            ReadStreamRegion(transfer);
            m_AudioData.clear();
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AudioClip)

int AudioClip::GetTypeFromExtension(const std::string& extension)
{
    // The extension is expected without its dot, in any letter case: "WAV" matches, ".wav" gives
    // kSoundUnknown.
    std::string lower = ToLowerASCIICopy(extension);
    if (lower == "ogg")
        return kSoundOggVorbis;
    if (lower == "mp2" || lower == "mp3")
        return kSoundMPEG;
    if (lower == "wav")
        return kSoundWAV;
    if (lower == "it")
        return kSoundIT;
    if (lower == "xm")
        return kSoundXM;
    if (lower == "s3m")
        return kSoundS3M;
    if (lower == "mod")
        return kSoundMOD;
    return kSoundUnknown;
}

// Ogg is recognised as a type but not supported, in line with InitFromDownload, which refuses it
// with its own message.
bool AudioClip::IsSupportedExtension(const std::string& extension)
{
    int type = GetTypeFromExtension(extension);
    return type != kSoundUnknown && type != kSoundOggVorbis;
}

// Chooses how the kit opens the source, testing script PCM first, then downloads and resource
// files, then stored bytes. For example, kSoundMPEG with kCompressedInMemory gives a compressed
// sample from memory with accurate time, while kSoundOggVorbis with the same load mode gives a
// stream from memory.
uint32_t AudioClip::GetMode() const
{
    uint32_t mode = kModeLoopNormal | kModeSoftware | kModeMPEGSearch | kModeCustomRolloff | (m_3D ? kMode3D : kMode2D);
    if (m_ScriptPCM)
        return mode | kModeOpenUser | (m_ScriptPCMStream ? kModeCreateStream : 0u);
    // A download counts as a stream here even when CreateSoundFromDownload opens it as a sample.
    // Unless it plays while downloading or uses hardware, its plays therefore go through the
    // stream pool.
    if (m_FromDownload || !m_StreamedResource.path.empty())
        mode |= kModeCreateStream;
    else if (m_Stream != kCompressedInMemory && m_Stream != kStreamFromDisc)
        mode |= kModeOpenMemory;
    else
        mode |= kModeOpenMemory | (IsCompressedSampleType(m_Type) ? kModeCreateCompressedSample : kModeCreateStream);
    if (NeedsAccurateTime(m_Type))
        mode |= kModeAccurateTime;
    return mode;
}

void AudioClip::FillCreationInfo(CreateSoundInfo& info) const
{
    info = CreateSoundInfo{};
    info.suggestedSoundType = m_Type;
    info.format = m_Format;
    info.length = static_cast<unsigned>(m_AudioData.size());
    info.defaultFrequency = m_Frequency;
    info.numChannels = m_Channels;
    // A resource file replaces the length of the stored bytes with the region's own size and
    // start.
    if (!m_StreamedResource.path.empty())
    {
        info.length = m_StreamedResource.size;
        info.fileOffset = m_StreamedResource.offset;
    }
    // The PCM callbacks cast this pointer back to the clip. Sounds made by CreateSoundFromDownload
    // carry the download here instead.
    info.userData = const_cast<AudioClip*>(this);
    if (m_ScriptPCM)
    {
        // Length is in bytes, at 4 per float sample: 2 channels of 44100 samples give 352800.
        info.length = static_cast<unsigned>(m_Channels) * m_ScriptPCMLength * 4;
        info.format = kFormatPCMFloat;
        info.pcmRead = &AudioClip::PCMReadCallback;
        info.pcmSetPosition = &AudioClip::PCMSetPositionCallback;
    }
}

Sound* AudioClip::CreateSoundFromDownload()
{
    AudioManager* manager = Manager();
    if (manager == nullptr || manager->GetAudioKitSystem() == nullptr)
        return nullptr;
    CreateSoundInfo info;
    info.decodeBufferSize = kDownloadDecodeBufferSize;
    info.suggestedSoundType = m_Type;
    info.format = m_Format;
    info.defaultFrequency = m_Frequency;
    info.numChannels = m_Channels;
    // The file callbacks find their bytes through this pointer: DownloadOpen receives it and
    // stores it in the cursor that the other callbacks work on.
    info.userData = m_Download;
    info.fileOpen = &DownloadOpen;
    info.fileClose = &DownloadClose;
    info.fileRead = &DownloadRead;
    info.fileSeek = &DownloadSeek;
    uint32_t mode = (m_3D ? kMode3D : kMode2D) | kModeSoftware | kModeLoopNormal | kModeCustomRolloff;
    mode |= m_Type == kSoundMPEG ? kModeMPEGSearch : kModeIgnoreTags;
    if (m_Type == kSoundRaw)
        mode |= kModeOpenRaw;
    // Streaming wins over m_KeepCompressed, which matters only for a clip that waits for the whole
    // download.
    mode |= m_StreamWhileDownloading ? kModeCreateStream : m_KeepCompressed ? kModeCreateCompressedSample : kModeCreateSample;
    if (m_Type == kSoundMPEG && !m_StreamWhileDownloading)
        mode |= kModeAccurateTime;
    // The callbacks name no file: the kit passes the name to the open callback only.
    return manager->CreateSound("download", &info, mode, m_UseHardware);
}

Sound* AudioClip::CreateSound()
{
    AudioManager* manager = Manager();
    if (manager == nullptr)
        return nullptr;
    if (m_FromDownload)
    {
        if (m_Download == nullptr)
            return nullptr;
        {
            // The lock ends with this block. DownloadOpen takes the same std::mutex, which is not
            // recursive, so creating the sound while still holding it could deadlock.
            std::lock_guard<std::mutex> hold(m_Download->Lock());
            if (!m_Download->IsDone() && !m_StreamWhileDownloading)
                return nullptr;
        }
        return CreateSoundFromDownload();
    }
    CreateSoundInfo info;
    FillCreationInfo(info);
    uint32_t mode = GetMode();
    if (m_ScriptPCM)
        return manager->CreateSound(GetName(), &info, mode, false);
    // The path is tested before m_AudioData, since a clip with a streamed region normally has no
    // bytes of its own.
    if (!m_StreamedResource.path.empty())
        return manager->CreateSound(m_StreamedResource.path.c_str(), &info, mode, m_UseHardware);
    if (m_AudioData.empty())
        return nullptr;
    // Under kModeOpenMemory the name argument carries the address of the bytes, and info.length
    // says how many there are. Streams keep m_AudioData afterwards, because PlayFromStreamPool
    // calls CreateSound again for each further instance.
    Sound* sound = manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), &info, mode, m_UseHardware);
    if (sound && (mode & kModeCreateStream) == 0)
    {
        // The kit holds its own copy or the decoded sample.
        m_AudioData.clear();
        m_AudioData.shrink_to_fit();
    }
    return sound;
}

// Needs a non-null m_Sound. Type and format are filled in only where they were 0, so values given
// by the caller survive; channels, bits, frequency and m_3D are always taken from the sound.
void AudioClip::ReadFormat()
{
    int type = 0, format = 0, channels = 0, bits = 0;
    m_Sound->GetFormat(&type, &format, &channels, &bits);
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0;
    m_Sound->GetDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = static_cast<int>(frequency);
    uint32_t mode = 0;
    m_Sound->GetMode(&mode);
    m_3D = (mode & kMode3D) != 0;
}

// Replaces the clip's sounds, releasing the old ones before it tries to make a new one. On failure
// m_Sound stays null and the load state is left as it was.
bool AudioClip::LoadSound()
{
    ReleaseSounds();
    uint32_t mode = GetMode();
    // The type read from the sound may change what GetMode answers: plays follow the sound made.
    m_SoundMode = mode;
    m_Sound = CreateSound();
    if (m_Sound == nullptr)
    {
        // A stored clip whose sound cannot be made would fail silently at every play: say so once.
        AudioManager* manager = Manager();
        // A clip without bytes or path, or a manager without a kit system, is no loading failure
        // and stays unreported.
        if (!m_FromDownload && !m_ReportedSoundFailure && manager && manager->GetAudioKitSystem() &&
            (!m_AudioData.empty() || !m_StreamedResource.path.empty()))
        {
            m_ReportedSoundFailure = true;
            ErrorStringObjectFormat(GetInstanceID(), "The audio clip '%s' could not be loaded: %s", GetName(),
                                    manager->GetLastError().c_str());
        }
        return false;
    }
    m_LoadState = kLoadReady;
    // The first sound joins the pool with a null channel, so the first play can use it instead of
    // creating another.
    if ((mode & kModeCreateStream) && !m_UseHardware && !m_StreamWhileDownloading)
        m_StreamInstances.push_back(AudioClipStreamInstance{m_Sound, Channel()});
    ReadFormat();
    // A hardware stream is opened here just to read its format. CreateChannel makes a new one for
    // each play, and until then GetLength and GetSampleCount answer 0.
    if (m_UseHardware && (mode & kModeCreateStream))
    {
        m_Sound->Release();
        m_Sound = nullptr;
    }
    return true;
}

void AudioClip::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Loading is left out when mode has the bit of value 2. LoadSound should run from one of the
    // two load hooks only: a second run releases the first sound, and by then a sample's bytes
    // have been dropped.
    if ((mode & 2) == 0)
        LoadSound();
}

void AudioClip::AfterLoadThreaded()
{
    Super::AfterLoadThreaded();
    LoadSound();
}

void AudioClip::ReleaseSounds()
{
    // When the pool is filled, m_Sound is the sound of one of its instances, so it is released
    // with the pool and not a second time by itself.
    if (m_StreamInstances.empty())
    {
        if (m_Sound)
            m_Sound->Release();
    }
    else
    {
        for (AudioClipStreamInstance& instance : m_StreamInstances)
        {
            // The channel stops before the sound it plays is released.
            instance.channel.Stop();
            if (instance.sound)
                instance.sound->Release();
        }
        m_StreamInstances.clear();
    }
    m_Sound = nullptr;
}

bool AudioClip::EnsureLoaded()
{
    // Clips that are not downloads pass without a look at m_Sound. A download that is not ready
    // tries LoadSound again on each call.
    if (!m_FromDownload || m_LoadState == kLoadReady)
        return true;
    LoadSound();
    m_LoadState = m_Sound ? kLoadReady : kLoadNotReady;
    return m_Sound != nullptr;
}

void AudioClip::ReloadForAudioReset()
{
    // Lets a failure after the reset be reported again, even if one was logged before.
    m_ReportedSoundFailure = false;
    // LoadSound releases first, so it is called only when there is still something to build a new
    // sound from.
    if (!m_AudioData.empty() || !m_StreamedResource.path.empty() || m_FromDownload || m_ScriptPCM)
        LoadSound();
}

Channel AudioClip::PlayFromStreamPool()
{
    // Not tested for null here: CreateChannel has done so before it calls this.
    AudioManager* manager = Manager();
    for (AudioClipStreamInstance& instance : m_StreamInstances)
    {
        bool playing = false;
        bool paused = false;
        bool known = instance.channel.IsPlaying(&playing) == kOK;
        // Paused counts as busy, so a paused play is not taken over by a new one. If either query
        // fails, as it may for a channel that is gone, the instance is treated as free.
        if (known && instance.channel.GetPaused(&paused) == kOK && (playing || paused))
            continue;
        Channel channel = manager->PlaySound(instance.sound, true);
        if (!channel.IsNull())
        {
            instance.channel = channel;
            return channel;
        }
    }
    // Every instance busy: one more, but never more than the kit has channels.
    const int channels = AudioManager::kChannelCount;
    // A full pool drops the play and returns a null channel; the warning is given once, not at
    // every dropped play.
    if (m_StreamInstances.size() >= static_cast<size_t>(channels))
    {
        if (!m_ReportedInstanceLimit)
        {
            m_ReportedInstanceLimit = true;
            WarningStringObjectFormat(GetInstanceID(), "The audio clip '%s' is already playing on %d channels: the play is dropped.",
                                      GetName(), channels);
        }
        return Channel();
    }
    Sound* sound = CreateSound();
    if (sound == nullptr)
        return Channel();
    Channel channel = manager->PlaySound(sound, true);
    if (channel.IsNull())
    {
        // The new sound is not in the pool yet, so nothing else would release it.
        sound->Release();
        return Channel();
    }
    m_StreamInstances.push_back(AudioClipStreamInstance{sound, channel});
    return channel;
}

// Returns a null channel when there is no manager, no kit system or no loaded download.
// EnsureLoaded is tested last, so a download is not loaded without a kit to load it into.
Channel AudioClip::CreateChannel()
{
    AudioManager* manager = Manager();
    if (manager == nullptr || manager->GetAudioKitSystem() == nullptr || !EnsureLoaded())
        return Channel();
    // The mode the sound was made with, not a fresh GetMode: a compressed in-memory clip of type 0
    // is made as a stream, but once ReadFormat has filled in kSoundMPEG, GetMode would answer
    // compressed sample.
    uint32_t mode = m_SoundMode;
    Channel channel;
    if ((mode & kModeCreateStream) == 0)
    {
        channel = manager->PlaySound(m_Sound, true);
    }
    else if (m_StreamWhileDownloading || m_UseHardware)
    {
        // One instance at a time: the sound is made afresh for every play.
        ReleaseSounds();
        m_Sound = CreateSound();
        channel = manager->PlaySound(m_Sound, true);
    }
    else
    {
        channel = PlayFromStreamPool();
    }
    // Set3D changes m_Sound and the pool's channels but not the other pooled sounds, so every new
    // channel is given the current setting.
    if (!channel.IsNull())
        channel.SetMode(m_3D ? kMode3D : kMode2D);
    return channel;
}

float AudioClip::GetLength() const
{
    if (m_Sound == nullptr)
        return 0.0f;
    unsigned milliseconds = 0;
    // The flag selects milliseconds, so 2500 becomes 2.5 seconds; GetSampleCount passes false to
    // get sample frames.
    m_Sound->GetLength(&milliseconds, true);
    return milliseconds / 1000.0f;
}

unsigned AudioClip::GetSampleCount() const
{
    if (m_Sound == nullptr)
        return 0;
    unsigned frames = 0;
    m_Sound->GetLength(&frames, false);
    return frames;
}

void AudioClip::Set3D(bool is3D)
{
    m_3D = is3D;
    if (m_Sound)
        m_Sound->SetMode(is3D ? kMode3D : kMode2D);
    for (AudioClipStreamInstance& instance : m_StreamInstances)
        instance.channel.SetMode(is3D ? kMode3D : kMode2D);
}

void AudioClip::SetData(const uint8_t* bytes, size_t size, bool is3D, bool useHardware, int loadMode, int type, int format)
{
    m_3D = is3D;
    m_UseHardware = useHardware;
    m_Stream = loadMode;
    m_Type = type;
    m_Format = format;
    // Copies the caller's bytes, which need not outlive the call. LoadSound may empty the copy
    // again once a sample has been made.
    m_AudioData.assign(bytes, bytes + size);
    m_ReportedSoundFailure = false;
    LoadSound();
}

void AudioClip::SetScriptPCMSource(unsigned lengthSamples, int channels, int frequency, bool stream)
{
    m_ScriptPCM = true;
    m_ScriptPCMLength = lengthSamples;
    m_ScriptPCMStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_Format = kFormatPCMFloat;
    const ScriptAudioHooks* hooks = GetScriptAudioHooks();
    // Stored before LoadSound, because the PCM callbacks attach their thread to this domain and
    // can run once the sound exists.
    m_ScriptDomain = hooks ? hooks->rootDomain() : nullptr;
    LoadSound();
}

namespace
{
// The clip a script-fed sound reads for, when the hooks and the manager are there.
AudioClip* ScriptFedClip(Sound* sound)
{
    // The cast holds only for sounds set up by FillCreationInfo, whose user data is the clip.
    void* userData = nullptr;
    sound->GetUserData(&userData);
    return GetScriptAudioHooks() && PeekAudioManager() ? static_cast<AudioClip*>(userData) : nullptr;
}
}

// On the kit's stream thread: the reader fills a float array of byteCount / 4; a throw leaves the
// data as it was (logged twice by the hook).
Result AudioClip::PCMReadCallback(Sound* sound, void* data, unsigned byteCount)
{
    AudioClip* clip = ScriptFedClip(sound);
    if (clip == nullptr)
        return kOK;
    const ScriptAudioHooks& hooks = *GetScriptAudioHooks();
    // Keeps the thread attached until the function returns, which covers freeing the temporary
    // array as well.
    ScriptThreadScope attached(hooks, clip->m_ScriptDomain);
    AudioScratchBuffer* scratch = PeekAudioManager()->GetScratchBuffer();
    // Counts floats, not frames: 4096 bytes make 1024 elements, shared among the channels.
    const int n = static_cast<int>(byteCount / 4);
    bool temporary = false;
    uint32_t array = scratch ? scratch->GetPCMArray(n, &temporary) : 0;
    // The reused array holds the last block read: a clip without a reader, or one that writes only
    // part, sounds silent there instead of repeating it.
    if (float* elements = array != 0 ? hooks.floatArrayData(array) : nullptr)
        std::fill_n(elements, static_cast<size_t>(n), 0.0f);
    // The element pointer is asked for again after the script has run instead of being kept across
    // the call. The copy happens only on kDone, so without an array, or after a failed call, data
    // is not written.
    if (array != 0 && hooks.invokePCMReader(*clip, array) == ScriptCallResult::kDone)
        if (const float* elements = hooks.floatArrayData(array))
            std::memcpy(data, elements, static_cast<size_t>(n) * sizeof(float));
    // The scratch buffer's reused array stays with it; only one made for this call is freed.
    if (temporary && array != 0)
        hooks.freeHandle(array);
    return kOK;
}

Result AudioClip::PCMSetPositionCallback(Sound* sound, int, unsigned position, unsigned)
{
    AudioClip* clip = ScriptFedClip(sound);
    if (clip == nullptr)
        return kOK;
    const ScriptAudioHooks& hooks = *GetScriptAudioHooks();
    ScriptThreadScope attached(hooks, clip->m_ScriptDomain);
    hooks.invokePCMSetPosition(*clip, static_cast<int>(position));
    return kOK;
}

// Only records the region: LoadSound has to follow before the clip plays from it. The old bytes
// are dropped, as CreateSound prefers the path anyway.
void AudioClip::SetStreamedRegion(const std::string& path, uint32_t offset, uint32_t size)
{
    m_StreamedResource.path = path;
    m_StreamedResource.offset = offset;
    m_StreamedResource.size = size;
    m_Stream = kStreamFromDisc;
    m_AudioData.clear();
}

bool AudioClip::InitFromDownload(AudioDownload* download, bool streamWhileDownloading, bool keepCompressed, int type)
{
    std::string url = download->GetURL();
    std::string extension = ExtensionOfURL(url);
    // A type given by the caller wins over the extension of the URL.
    if (type == 0)
        type = GetTypeFromExtension(extension);
    m_Type = type;
    if (type == kSoundUnknown)
    {
        ErrorStringObjectFormat(GetInstanceID(), "Unable to determine the audio type from the URL (%s) . Please specify the type.",
                                url.c_str());
        return false;
    }
    if (streamWhileDownloading && IsTrackerType(type))
    {
        ErrorStringObjectFormat(GetInstanceID(), "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be "
                                                 "fully downloaded before they can play.");
        return false;
    }
    if (type == kSoundOggVorbis)
    {
        ErrorStringObjectFormat(GetInstanceID(), "Streaming of '%s' on this platform is not supported", extension.c_str());
        return false;
    }
    // All refusals return above this point, so a false result leaves the download neither retained
    // nor linked to the clip. The destructor gives this reference back.
    download->Retain();
    download->SetAudioClip(this);
    m_Download = download;
    m_FromDownload = true;
    m_StreamWhileDownloading = streamWhileDownloading;
    m_KeepCompressed = keepCompressed;
    // The result is ignored on purpose of the return value: true means the download was accepted,
    // and EnsureLoaded makes the sound at a later play if it cannot be made yet.
    LoadSound();
    return true;
}

void RegisterClassCallbacks_AudioClip()
{
    RegisterClassCallbacks(AudioClip::kClassID, &AudioClip::RegisterClass, nullptr, nullptr, nullptr);
}
