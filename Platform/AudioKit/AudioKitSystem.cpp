// The kit system: the outputs (OpenAL Soft playback and loopback, our null outputs), the mixer
// thread, channel groups, sounds and channels.

#include "Platform/AudioKit/AudioKitInternal.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>

namespace audiokit
{
// Implements the kit's public objects over one mix engine: a play claims a channel slot, and each
// mixed block walks the group tree from the master, sums the slots' frames through gains and DSP
// chains, adds the reverbs and frees the slots that ended. Auto-detect and no-sound outputs are
// driven by a mixer thread, while loopback and manual outputs mix inside Render on the caller's
// thread. The recursive lock guards the mix state between that mix and the API calls. Init builds
// the slots and output that playing needs; Close undoes them but keeps sounds, units and groups
// until Release.
std::atomic<int> g_SystemCount{0};
// A value of 0 or more replaces what DriverCount would detect; a negative value leaves the
// detection on. The speaker mode and default output overrides below follow the same convention,
// while the refused modes are a mask with bit n standing for mode n.
extern int g_TestDriverCount;
extern int g_TestDriverSpeakerMode;
extern unsigned g_TestRefusedSpeakerModes;
extern int g_TestDefaultOutput;

using Lock = std::unique_lock<std::recursive_mutex>;

// Owns the lists of groups, sounds, units and reverbs as raw pointers. The ReleaseXxxLocked
// methods unlink an object from everything that points to it before deleting it, and expect the
// caller to hold the lock.
struct SystemImpl : System
{
    // It is recursive because rolloff callbacks, the mix observer and read callbacks run inside a
    // mix and may call the API again on the same thread.
    std::recursive_mutex lock; // the mix state; the mixer holds it for a block
    // The _any variant is needed because the waits hold a unique_lock on a recursive mutex, which
    // the plain condition variable does not accept.
    std::condition_variable_any wake;
    // Joinable between Init and Close for the auto-detect and no-sound outputs; Close tests
    // joinable() to cover the outputs without a thread.
    std::thread mixer; // the real-time outputs' (the Render outputs mix on the caller's thread)
    bool initialized = false;
    bool stopping = false;
    int output = kOutputAutoDetect;
    int driver = 0;
    int speakerMode = kSpeakerStereo;
    unsigned dspLength = 1024;
    int dspCount = 4;
    unsigned streamBufferSize = 16384;
    int sampleRate = 44100;
    int loopbackType = kLoopbackFloat;
    int outChannels = 2;
    // Sized once in Init and not resized until Close. DSP units keep ChannelSlot pointers and
    // channel handles keep indices into it, so growing it during play would leave the pointers
    // dangling.
    KitVector<ChannelSlot> slots;
    KitVector<uint32_t> playing; // the slots in use, in slot order (capacity: every slot)
    // Made by the first Init, kept across Close and reused by the next Init. It is also an entry
    // of groups, which is where Release finds it.
    GroupImpl* master = nullptr;
    KitVector<GroupImpl*> groups;
    KitVector<SoundImpl*> sounds;
    KitVector<DSPImpl*> dsps;
    KitVector<ReverbImpl*> reverbs;
    // Frames mixed since Init. MixBlock advances it at the end of a block, so during a block it is
    // the time of the block's first frame; channel start times are compared with it.
    uint64_t clock = 0;
    // Grows by one per play and is copied to the slot's playOrder, so that stealing can tell the
    // older of two channels of equal priority.
    uint64_t playCounter = 0;
    MixObserver observer = nullptr;
    void* observerData = nullptr;
    SystemCallback systemCallback = nullptr;
    RolloffCallback rolloff = nullptr;
    float doppler = 1, distanceFactor = 1, rolloffScale = 1;
    float listener[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}; // position, velocity, forward, up
    // Mix scratch: a buffer per depth of groups that need their own, the channel's native frames,
    // a DSP's output, and the block handed to OpenAL. Grown only when a mix needs more than ever.
    KitVector<KitVector<float, kMemoryDSPBuffer>> levels;
    KitVector<float, kMemoryDSPBuffer> native;
    KitVector<float, kMemoryDSPBuffer> dspOut;
    KitVector<float, kMemoryDSPBuffer> block;
    // The 3D channels' sends to the active reverbs in this block, and a reverb's output.
    KitVector<float, kMemoryDSPBuffer> send;
    KitVector<float, kMemoryDSPBuffer> reverbOut;
    // Set at the start of each block from HasActiveReverb. While it is false, send may hold an old
    // block or be too small, so MixChannel must not write there.
    bool sending = false;
    // OpenAL.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    // OpenAL buffers that have been played and unqueued, waiting for QueueToOpenAL to refill them
    // instead of generating new ones.
    KitVector<ALuint> freeBuffers;
    ALenum bufferFormat = 0;

    Result OpenOutput();
    void CloseOutput();
    void MixerLoop();
    void MixBlock(float* out, unsigned frames);
    // True when nothing in the mix sees where a block ends (no DSP anywhere, no observer): then a
    // Render mixes up to kUnseenPassFrames at once, so that each voice reads one long run, which
    // memory serves much faster than a run per block; the sums are the same.
    bool BlocksUnseen() const;
    static constexpr unsigned kUnseenPassFrames = 16384;
    // Mixes the group's channels and children into out (its own buffer, or its parent's when it
    // leaves the sum as it is); depth is that of the buffers its children may take.
    void MixGroup(GroupImpl* group, float* out, size_t depth, unsigned frames);
    // The zeroed buffer of the given depth, for a group that shapes its sum.
    float* Level(size_t depth, size_t size);
    // Runs the unbypassed units of the chain over data, each writing into the other of data and
    // spare; the one that holds the result comes back.
    float* RunChain(const KitVector<DSPImpl*>& chain, float* data, float* spare, unsigned frames, int channels);
    void MixChannel(ChannelSlot& slot, float* out, unsigned frames);
    // The channel's gain and its front pair's balance for this block (the 3D equations of AudioKit.h).
    void ChannelGains(ChannelSlot& slot, float* gain, float* balance);
    // With mixTarget, the frames are mixed there with the gain when they can be taken as they are
    // (else nothing happens and kNotMixed comes back).
    // A mono sound mixed into a stereo target takes gain on the left and rightGain on the right.
    unsigned ReadNative(ChannelSlot& slot, float* native, unsigned count, int channels, float* mixTarget = nullptr,
                        float gain = 1.0f, float rightGain = 1.0f);
    // Answer of ReadNative when it was given a mix target but the frames need resampling. It lies
    // far above any frame count, so it can't be mistaken for a number of frames read.
    static constexpr unsigned kNotMixed = UINT32_MAX;
    // The run of frames from index on that is in memory (0 at the end) and where it starts.
    size_t FrameSpan(ChannelSlot& slot, uint64_t index, const float** span);
    // Back to the start of a looping sound.
    void RestartChannel(ChannelSlot& slot);
    bool FetchFrame(ChannelSlot& slot, int64_t index, const float** frame);
    void QueueToOpenAL(const float* frames, unsigned count);
    void FreeSlot(ChannelSlot& slot);
    ChannelSlot* Slot(const Channel& channel);
    Result StartChannel(SoundImpl* sound, DSPImpl* dsp, bool paused, Channel* channel);
    void ReleaseDSPLocked(DSPImpl* dsp);
    void ReleaseGroupLocked(GroupImpl* group);
    void ReleaseSoundLocked(SoundImpl* sound);
    void ReleaseReverbLocked(ReverbImpl* reverb);
    bool HasActiveReverb() const;
    // The channel's send gain to the reverbs this block (0: it sends nothing).
    float SendGain(const ChannelSlot& slot) const;
    // Runs every active reverb over the sends and adds its weighted output to out.
    void MixReverbs(float* out, unsigned frames);
};

namespace
{
SystemImpl* Impl(System* system) { return static_cast<SystemImpl*>(system); }
const SystemImpl* Impl(const System* system) { return static_cast<const SystemImpl*>(system); }

// Lets a test force a result: the macro returns from the method that uses it. It belongs at the
// head of a method, before any state changes, so that a forced failure leaves things as they were.
// The do/while wrapper makes it one statement that takes a semicolon.
#define AUDIOKIT_SEAM(op)                                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        Result forced_;                                                                                                \
        if (ShouldFail(op, &forced_))                                                                                  \
            return forced_;                                                                                            \
    } while (false)

// The kit never lets an allocation failure out as an exception: the caller gets kErrMemory.
template <class Body>
Result Guarded(Body body)
{
    // Only std::bad_alloc, which KitAllocator throws when a callback gives no memory, becomes a
    // result; other exceptions pass through. A Lock taken inside the body is released by the
    // unwinding before the error is returned.
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
}

// Counts by really opening the default device first, so the call costs a device open and close
// each time and is not a cheap getter.
int DriverCount()
{
    if (g_TestDriverCount >= 0)
        return g_TestDriverCount;
    // A listed device that cannot be opened (a machine without a sound server) is no driver: the
    // caller falls back to the no-sound output instead of failing at Init.
    ALCdevice* probe = alcOpenDevice(nullptr);
    if (probe == nullptr)
        return 0;
    alcCloseDevice(probe);
    const ALCchar* list = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")
                              ? alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER)
                              : alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    int count = 0;
    // The list is a run of zero-terminated names closed by an empty one: \"A\\0B\\0\\0\" steps
    // over A and B, stops at the empty name and gives 2. A null list gives 0.
    for (const ALCchar* p = list; p && *p; p += std::strlen(p) + 1)
        ++count;
    return count;
}

// Walks the same name list as DriverCount, counting id down to 0 at the wanted entry. An id past
// the end or below 0 never meets 0 and gives null. The pointer belongs to OpenAL and must not be
// freed.
const ALCchar* DriverName(int id)
{
    const ALCchar* list = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")
                              ? alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER)
                              : alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    for (const ALCchar* p = list; p && *p; p += std::strlen(p) + 1, --id)
        if (id == 0)
            return p;
    return nullptr;
}

ALenum FloatBufferFormat(int channels)
{
    // The mono and stereo formats are constants of the float extension, while the wider layouts
    // are looked up by name at run time and may be unknown to the library. OpenOutput treats both
    // 0 and -1 as a layout it cannot play.
    switch (channels)
    {
    case 1: return AL_FORMAT_MONO_FLOAT32;
    case 2: return AL_FORMAT_STEREO_FLOAT32;
    case 4: return alGetEnumValue("AL_FORMAT_QUAD32");
    case 6: return alGetEnumValue("AL_FORMAT_51CHN32");
    case 8: return alGetEnumValue("AL_FORMAT_71CHN32");
    default: return 0;
    }
}

ALCenum LoopbackChannels(int channels)
{
    // The loopback device wants channel layouts in its own enumeration, separate from the buffer
    // formats above; the two switches must list the same channel counts for a layout to work on
    // both outputs.
    switch (channels)
    {
    case 1: return ALC_MONO_SOFT;
    case 2: return ALC_STEREO_SOFT;
    case 4: return ALC_QUAD_SOFT;
    case 6: return ALC_5POINT1_SOFT;
    case 8: return ALC_7POINT1_SOFT;
    default: return 0;
    }
}

// Mixes count native frames of `channels` into out (outChannels wide) with the gain; with a
// balance, the front pair takes gain × left and gain × right.
void MixInto(float* out, int outChannels, const float* in, int channels, unsigned count, float gain,
             const float* balance = nullptr);

void MixBalanced(float* out, int outChannels, const float* in, int channels, unsigned count, float gain,
                 const float* balance)
{
    // Every output speaker has its own gain.
    float gains[8];
    // The balance touches the front pair and the other speakers keep the plain gain. With gain 0.8
    // and balance {0.5, 1}, stereo gets 0.4 and 0.8. MixInto passes at most 8 outputs, which is
    // what the array holds.
    for (int c = 0; c < outChannels && c < 8; ++c)
        gains[c] = gain * (c < 2 ? balance[c] : 1.0f);
    if (channels == 1 && outChannels == 2)
    {
        // The common case (a mono source placed in stereo), in one tight loop. The index is a size_t:
        // an unsigned 2 * i may wrap, which keeps the compiler from vectorising the loop.
        const float left = gains[0], right = gains[1];
        // The __restrict promise that in and out do not overlap is a precondition on the callers:
        // the source is a channel's frames, the target a group's or the send buffer.
        float* __restrict target = out;
        const float* __restrict from = in;
        for (size_t i = 0; i < count; ++i)
        {
            target[2 * i] += left * from[i];
            target[2 * i + 1] += right * from[i];
        }
        return;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        const float* frame = in + static_cast<size_t>(i) * channels;
        float* target = out + static_cast<size_t>(i) * outChannels;
        if (channels == 1)
        {
            // Mono goes to the front pair and leaves the other speakers untouched.
            int targets = outChannels < 2 ? outChannels : 2;
            for (int c = 0; c < targets; ++c)
                target[c] += gains[c] * frame[0];
        }
        else if (outChannels == 1)
        {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += frame[c];
            target[0] += gains[0] / static_cast<float>(channels) * sum;
        }
        else
        {
            // Channels are matched by index, and those without a counterpart are dropped: six
            // channels into stereo keep the first two, and stereo into six fills the first two.
            int shared = channels < outChannels ? channels : outChannels;
            for (int c = 0; c < shared; ++c)
                target[c] += gains[c] * frame[c];
        }
    }
}

void MixInto(float* out, int outChannels, const float* in, int channels, unsigned count, float gain, const float* balance)
{
    // A balance of exactly {1, 1} is the same as none and takes the simpler loops below. The test
    // for 2 to 8 outputs keeps MixBalanced within its gain array and means that a mono output
    // ignores the balance.
    if (balance != nullptr && outChannels >= 2 && outChannels <= 8 && (balance[0] != 1.0f || balance[1] != 1.0f))
    {
        MixBalanced(out, outChannels, in, channels, count, gain, balance);
        return;
    }
    // Equal layouts need no mapping, so the frames are treated as one flat run of values.
    if (channels == outChannels)
    {
        for (unsigned i = 0; i < count * static_cast<unsigned>(channels); ++i)
            out[i] += gain * in[i];
    }
    else if (channels == 1)
    {
        int targets = outChannels < 2 ? outChannels : 2; // mono reaches the front pair
        for (unsigned i = 0; i < count; ++i)
            for (int c = 0; c < targets; ++c)
                out[i * outChannels + c] += gain * in[i];
    }
    else if (outChannels == 1)
    {
        // Folding down to mono averages the channels: stereo at gain 1 adds half of each side, so
        // two equal sides come out at their own level and not at twice it.
        float share = gain / static_cast<float>(channels);
        for (unsigned i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                out[i] += share * in[i * channels + c];
    }
    else
    {
        int shared = channels < outChannels ? channels : outChannels;
        for (unsigned i = 0; i < count; ++i)
            for (int c = 0; c < shared; ++c)
                out[i * outChannels + c] += gain * in[i * channels + c];
    }
}

// A NaN or infinite volume would silence every mix it reaches: it counts as 1.
float CleanVolume(float volume)
{
    // Applied where volumes enter (channel, group and sound defaults), so the mixing loops need no
    // check of their own. Finite values pass unchanged, including negative ones and those above 1.
    return std::isfinite(volume) ? volume : 1.0f;
}
}

Result SetWaveFileOutput(const char* path)
{
    // The path is written as one line of an OpenAL configuration file below, so a line break in it
    // would end the value and start another setting.
    if (path == nullptr || *path == '\0' || std::strpbrk(path, "\r\n") != nullptr)
        return kErrInvalidParam;
    // The wave writer opens the file only with the device, and a device it cannot open leaves the
    // run silent without a word: a place no file can be made is refused here, errno saying why.
    struct stat target;
    // An existing directory at the path can't be opened as a file, although its parent passes the
    // checks further down; it is caught first. A path that does not exist yet is fine, since stat
    // then fails and the test is skipped.
    if (stat(path, &target) == 0 && S_ISDIR(target.st_mode))
    {
        errno = EISDIR;
        return kErrFileBad;
    }
    const char* slash = std::strrchr(path, '/');
    // The folder part of the path: \"out.wav\" gives \".\", \"/out.wav\" gives \"/\", and
    // \"/tmp/out.wav\" gives \"/tmp\". The middle case is needed because cutting at a leading
    // slash would leave an empty string.
    const std::string folder = slash == nullptr ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
    struct stat place;
    if (stat(folder.c_str(), &place) != 0)
        return kErrFileNotFound;
    if (!S_ISDIR(place.st_mode))
    {
        errno = ENOTDIR;
        return kErrFileNotFound;
    }
    if (access(folder.c_str(), W_OK) != 0)
        return kErrFileNotFound;
    // mkstemp overwrites the X characters in place, so this must be a writable array, and the name
    // is known only after the call. The file stays on disk because OpenAL opens it later by that
    // name.
    char config[] = "/tmp/ovrin-openal-XXXXXX";
    int fd = mkstemp(config);
    if (fd < 0)
        return kErrFileBad;
    FILE* file = fdopen(fd, "w");
    if (file == nullptr)
    {
        ::close(fd);
        return kErrFileBad;
    }
    std::fprintf(file, "[general]\ndrivers = wave\n[wave]\nfile = %s\n", path);
    std::fclose(file);
    // OpenAL Soft takes its configuration from these variables when it initialises, so this
    // function has to run before the first device is opened, and that includes the probe in
    // DriverCount.
    setenv("ALSOFT_CONF", config, 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return kOK;
}

Result CreateSystem(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = nullptr;
    AUDIOKIT_SEAM(kOpCreateSystem);
    SystemImpl* impl = KitNew<SystemImpl>(kMemoryPersistent);
    if (impl == nullptr)
        return kErrMemory;
    // A test can choose the starting output; otherwise the field keeps auto-detect. SetOutput may
    // still change it before Init.
    if (g_TestDefaultOutput >= 0)
        impl->output = g_TestDefaultOutput;
    ++g_SystemCount;
    *system = impl;
    return kOK;
}

Result System::Release()
{
    // Close comes first because it joins the mixer thread; after it nothing mixes, and the objects
    // can be taken down. Handles to the system's sounds, units and groups are dead after this
    // call.
    SystemImpl* self = Impl(this);
    Close();
    {
        Lock hold(self->lock);
        // Each ReleaseXxxLocked removes its object from the list it is drained from, which is what
        // ends these loops. Taking from the back keeps the erasing short.
        while (!self->sounds.empty())
            self->ReleaseSoundLocked(self->sounds.back());
        while (!self->dsps.empty())
            self->ReleaseDSPLocked(self->dsps.back());
        while (!self->groups.empty())
            self->ReleaseGroupLocked(self->groups.back());
    }
    // The deletion waits until the block above has let go of the lock, since the mutex is a member
    // of the object being destroyed.
    KitDelete(self, kMemoryPersistent);
    --g_SystemCount;
    return kOK;
}

// Only auto-detect asks OpenAL; the other outputs report one driver, which GetDriverName calls
// \"No sound\" at id 0. The number can change between calls as devices come and go.
Result System::GetNumDrivers(int* count)
{
    AUDIOKIT_SEAM(kOpGetNumDrivers);
    SystemImpl* self = Impl(this);
    if (count == nullptr)
        return kErrInvalidParam;
    *count = self->output == kOutputAutoDetect ? DriverCount() : 1;
    return kOK;
}

Result System::GetDriverName(int id, char* name, int length)
{
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    const char* text = Impl(this)->output == kOutputAutoDetect ? DriverName(id) : (id == 0 ? "No sound" : nullptr);
    if (text == nullptr)
        return kErrInvalidParam;
    // A name longer than the caller's buffer is cut and still terminated.
    std::snprintf(name, static_cast<size_t>(length), "%s", text);
    return kOK;
}

Result System::SetOutput(int output)
{
    // The setters for output, speaker mode, block size and sample format refuse once the system is
    // initialised, because Init sizes buffers and opens the device from these values.
    AUDIOKIT_SEAM(kOpSetOutput);
    SystemImpl* self = Impl(this);
    if (self->initialized)
        return kErrInitialized;
    if (output != kOutputAutoDetect && output != kOutputNoSound && output != kOutputLoopback && output != kOutputNoSoundManual)
        return kErrInvalidParam;
    self->output = output;
    return kOK;
}

Result System::GetOutput(int* output) const
{
    *output = Impl(this)->output;
    return kOK;
}

Result System::GetDriver(int* driver) const
{
    AUDIOKIT_SEAM(kOpGetDriver);
    *driver = Impl(this)->driver;
    return kOK;
}

Result System::SetDriver(int driver)
{
    AUDIOKIT_SEAM(kOpSetDriver);
    SystemImpl* self = Impl(this);
    int count = 0;
    // A failed count leaves 0, and a count of 0 is treated as 1. Driver 0 is therefore accepted
    // even on a machine without devices, and the lack of one shows up at Init.
    GetNumDrivers(&count);
    if (driver < 0 || driver >= (count > 0 ? count : 1))
        return kErrInvalidParam;
    if (self->initialized)
        return kErrInitialized;
    self->driver = driver;
    return kOK;
}

Result System::GetDriverCaps(int id, DriverCaps* caps)
{
    AUDIOKIT_SEAM(kOpGetDriverCaps);
    if (caps == nullptr || id < 0)
        return kErrInvalidParam;
    *caps = DriverCaps{};
    // The caps are fixed figures and not asked of the device; id is checked only for being
    // negative. The speaker mode is stereo unless a test overrides it.
    caps->minFrequency = 8000;
    caps->maxFrequency = 192000;
    caps->speakerMode = g_TestDriverSpeakerMode >= 0 ? g_TestDriverSpeakerMode : kSpeakerStereo;
    return kOK;
}

Result System::SetSpeakerMode(int mode)
{
    AUDIOKIT_SEAM(kOpSetSpeakerMode);
    SystemImpl* self = Impl(this);
    if (self->initialized)
        return kErrInitialized;
    if (SpeakerModeChannels(mode) == 0)
        return kErrInvalidParam;
    // The mask has 32 bits, so modes from 32 up are not looked up in it; shifting by that much
    // would be undefined.
    if (mode < 32 && (g_TestRefusedSpeakerModes & (1u << mode)) != 0)
        return kErrInvalidSpeaker;
    self->speakerMode = mode;
    return kOK;
}

Result System::GetSpeakerMode(int* mode) const
{
    *mode = Impl(this)->speakerMode;
    return kOK;
}

Result System::SetDSPBufferSize(unsigned length, int count)
{
    AUDIOKIT_SEAM(kOpSetDSPBufferSize);
    SystemImpl* self = Impl(this);
    if (self->initialized)
        return kErrInitialized;
    // These limits bound what one block may cost: at least 16 and at most 16384 frames, with 2 to
    // 16 blocks queued ahead. At the default 1024 frames and 4 blocks, 4096 frames are queued,
    // about 93 ms at 44100 Hz.
    if (length < 16 || length > 16384 || count < 2 || count > 16)
        return kErrInvalidParam;
    self->dspLength = length;
    self->dspCount = count;
    return kOK;
}

Result System::GetDSPBufferSize(unsigned* length, int* count) const
{
    if (length)
        *length = Impl(this)->dspLength;
    if (count)
        *count = Impl(this)->dspCount;
    return kOK;
}

Result System::SetStreamBufferSize(unsigned size, unsigned)
{
    AUDIOKIT_SEAM(kOpSetStreamBufferSize);
    if (size < 256)
        return kErrInvalidParam;
    // Unlike the block size, this may be set while the system is initialised; it does not reach
    // the slots or the mix buffers.
    Impl(this)->streamBufferSize = size;
    return kOK;
}

Result System::SetSoftwareFormat(int sampleRate, int loopbackSampleType)
{
    SystemImpl* self = Impl(this);
    if (self->initialized)
        return kErrInitialized;
    if (sampleRate < 8000 || sampleRate > 192000 || (loopbackSampleType != kLoopbackFloat && loopbackSampleType != kLoopbackInt16))
        return kErrInvalidParam;
    self->sampleRate = sampleRate;
    self->loopbackType = loopbackSampleType;
    return kOK;
}

Result System::GetSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) const
{
    const SystemImpl* self = Impl(this);
    if (sampleRate)
        *sampleRate = self->sampleRate;
    int channels = SpeakerModeChannels(self->speakerMode);
    if (outputChannels)
        *outputChannels = channels;
    // Everything reaches the groups at the output's channel count.
    if (maxInputChannels)
        *maxInputChannels = channels;
    return kOK;
}

Result System::Init(int maxChannels, unsigned, void*)
{
    AUDIOKIT_SEAM(kOpInit);
    SystemImpl* self = Impl(this);
    if (self->initialized)
        return kErrInitialized;
    if (maxChannels <= 0 || maxChannels > 4093)
        return kErrInvalidParam;
    return Guarded([&]() -> Result {
        Lock hold(self->lock);
        // The channel count is fixed here for the whole session: the mix buffers, the OpenAL
        // buffer format and the observer's frames use it until the next Init.
        self->outChannels = SpeakerModeChannels(self->speakerMode);
        // Fresh slots start at generation 1. Reserving a place in playing for each slot means
        // StartChannel's insert into it cannot allocate, and so cannot fail halfway through a
        // play.
        self->slots.assign(static_cast<size_t>(maxChannels), ChannelSlot{});
        self->playing.clear();
        self->playing.reserve(self->slots.size());
        self->block.assign(static_cast<size_t>(self->dspLength) * self->outChannels, 0.0f);
        // A second Init after Close finds the master still there, with its name, volume, units and
        // children as the caller left them.
        if (self->master == nullptr)
        {
            GroupImpl* master = KitNew<GroupImpl>(kMemoryPersistent);
            if (master == nullptr)
                return kErrMemory;
            master->system = self;
            master->isMaster = true;
            std::snprintf(master->name, sizeof(master->name), "master");
            self->master = master;
            self->groups.push_back(master);
        }
        // On failure the slots are given back and initialized stays false, so the caller may pick
        // another output and call Init again. The master is kept for that next try.
        Result opened = self->OpenOutput();
        if (opened != kOK)
        {
            self->slots.clear();
            self->slots.shrink_to_fit();
            return opened;
        }
        self->clock = 0;
        self->stopping = false;
        self->initialized = true;
        // The thread starts last, when all it reads is set up. The lock is let go first so that
        // the mixer can take it at once.
        hold.unlock();
        if (self->output == kOutputAutoDetect || self->output == kOutputNoSound)
            self->mixer = std::thread([self] { self->MixerLoop(); });
        return kOK;
    });
}

Result SystemImpl::OpenOutput()
{
    // The outputs without OpenAL need no device: device, context and source stay null, and the
    // mixed frames are either dropped or handed to Render's caller.
    if (output == kOutputNoSound || output == kOutputNoSoundManual)
        return kOK;
    ALenum format = FloatBufferFormat(outChannels);
    // The format is checked before any device is opened, so this failure has nothing to undo.
    if (format == 0 || format == -1)
        return kErrOutputFormat;
    if (output == kOutputLoopback)
    {
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (device == nullptr)
            return kErrOutputInit;
        // The pairs are read by position below: attributes[1] is the channel layout and
        // attributes[3] the sample type. Keep those two pairs in front when adding others.
        ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, LoopbackChannels(outChannels),
                               ALC_FORMAT_TYPE_SOFT, loopbackType == kLoopbackInt16 ? ALC_SHORT_SOFT : ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate,
                               // The limiter's look-ahead would delay and reshape the render.
                               ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
        if (!alcIsRenderFormatSupportedSOFT(device, sampleRate, attributes[1], attributes[3]))
        {
            alcCloseDevice(device);
            device = nullptr;
            return kErrOutputFormat;
        }
        context = alcCreateContext(device, attributes);
    }
    else
    {
        // Driver ids are positions in the current name list. A driver that has gone gives a null
        // name, and OpenAL takes null as the default device.
        device = alcOpenDevice(DriverName(driver));
        if (device == nullptr)
            return kErrOutputDevice;
        ALCint attributes[] = {ALC_FREQUENCY, sampleRate, 0};
        context = alcCreateContext(device, attributes);
    }
    if (context == nullptr || !alcMakeContextCurrent(context))
    {
        // CloseOutput copes with a half-open output: it skips a null context and a source of 0,
        // and closes the device.
        CloseOutput();
        return kErrOutputInit;
    }
    alGenSources(1, &source);
    // The mix already has one channel for each speaker, so the source's channels go straight to
    // the matching outputs without OpenAL's virtual placement. Being relative to the listener
    // keeps the source at the listener itself.
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Kept for QueueToOpenAL, which needs it for each buffer it fills.
    bufferFormat = format;
    if (alGetError() != AL_NO_ERROR)
    {
        CloseOutput();
        return kErrOutputInit;
    }
    return kOK;
}

void SystemImpl::CloseOutput()
{
    if (context)
    {
        // AL calls act on the current context, so it is made current again before its source and
        // buffers are deleted. The source goes first, since OpenAL refuses to delete a buffer that
        // a source still uses. The context must no longer be current when it is destroyed.
        alcMakeContextCurrent(context);
        if (source)
        {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
            source = 0;
        }
        if (!freeBuffers.empty())
            alDeleteBuffers(static_cast<ALsizei>(freeBuffers.size()), freeBuffers.data());
        freeBuffers.clear();
        freeBuffers.shrink_to_fit();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device)
    {
        alcCloseDevice(device);
        device = nullptr;
    }
}

Result System::Close()
{
    SystemImpl* self = Impl(this);
    {
        Lock hold(self->lock);
        // Closing a system that is not initialised succeeds and does nothing, which lets Release
        // call Close without asking.
        if (!self->initialized)
            return kOK;
        // Set under the lock, so the mixer can't test the flag and then miss the notification
        // before it sleeps.
        self->stopping = true;
        self->wake.notify_all();
    }
    // The join happens with the lock released: the mixer has to take the lock again to leave its
    // wait and see stopping, so joining while holding it would hang.
    if (self->mixer.joinable())
        self->mixer.join();
    Lock hold(self->lock);
    // Slots are freed one by one before the vector is cleared, because FreeSlot closes owned
    // decoders and resets the pointers that units and streams hold to their channel.
    for (ChannelSlot& slot : self->slots)
        if (slot.inUse)
            self->FreeSlot(slot);
    // Reverbs do not outlive Close, unlike sounds, units and groups. A Reverb handle kept past
    // this point is dead.
    while (!self->reverbs.empty())
        self->ReleaseReverbLocked(self->reverbs.back());
    self->reverbs.shrink_to_fit();
    // clear() alone keeps the capacity; shrink_to_fit after it hands the memory back to the kit's
    // callbacks now instead of when the system is deleted.
    self->send.clear();
    self->send.shrink_to_fit();
    self->reverbOut.clear();
    self->reverbOut.shrink_to_fit();
    self->slots.clear();
    self->slots.shrink_to_fit();
    self->playing.clear();
    self->playing.shrink_to_fit();
    self->levels.clear();
    self->levels.shrink_to_fit();
    self->native.clear();
    self->native.shrink_to_fit();
    self->dspOut.clear();
    self->dspOut.shrink_to_fit();
    self->block.clear();
    self->block.shrink_to_fit();
    self->CloseOutput();
    self->initialized = false;
    return kOK;
}

// There is nothing to pump: the mixing happens in the mixer thread or in Render, and this only
// answers whether the system is initialised.
Result System::Update()
{
    return Impl(this)->initialized ? kOK : kErrUninitialized;
}

Result System::SetCallback(SystemCallback callback)
{
    AUDIOKIT_SEAM(kOpSetCallback);
    Impl(this)->systemCallback = callback;
    return kOK;
}

Result System::Set3DRolloffCallback(RolloffCallback callback)
{
    AUDIOKIT_SEAM(kOpSet3DRolloffCallback);
    Lock hold(Impl(this)->lock);
    Impl(this)->rolloff = callback;
    return kOK;
}

Result System::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    SystemImpl* self = Impl(this);
    if (!std::isfinite(dopplerScale) || !std::isfinite(distanceFactor) || !std::isfinite(rolloffScale))
        return kErrInvalidFloat;
    Lock hold(self->lock);
    self->doppler = dopplerScale;
    self->distanceFactor = distanceFactor;
    self->rolloffScale = rolloffScale;
    return kOK;
}

Result System::Get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const
{
    const SystemImpl* self = Impl(this);
    *dopplerScale = self->doppler;
    *distanceFactor = self->distanceFactor;
    *rolloffScale = self->rolloffScale;
    return kOK;
}

Result System::Set3DListenerAttributes(int listener, const float* position, const float* velocity,
                                       const float* forward, const float* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    SystemImpl* self = Impl(this);
    Lock hold(self->lock);
    // Each part is optional, and a null one keeps its old value. Part i lies at listener + 3 * i,
    // so forward is at 6 and up at 9, the offsets that ChannelGains reads.
    const float* parts[4] = {position, velocity, forward, up};
    for (int i = 0; i < 4; ++i)
        if (parts[i])
            std::memcpy(self->listener + i * 3, parts[i], 3 * sizeof(float));
    return kOK;
}

Result System::Get3DListenerAttributes(int listener, float* position, float* velocity, float* forward, float* up) const
{
    if (listener != 0)
        return kErrInvalidParam;
    SystemImpl* self = const_cast<SystemImpl*>(Impl(this));
    Lock hold(self->lock);
    float* parts[4] = {position, velocity, forward, up};
    for (int i = 0; i < 4; ++i)
        if (parts[i])
            std::memcpy(parts[i], self->listener + i * 3, 3 * sizeof(float));
    return kOK;
}

Result System::GetDSPClock(uint64_t* clock) const
{
    SystemImpl* self = const_cast<SystemImpl*>(Impl(this));
    Lock hold(self->lock);
    *clock = self->clock;
    return kOK;
}

Result System::GetChannelsPlaying(int* count) const
{
    SystemImpl* self = const_cast<SystemImpl*>(Impl(this));
    Lock hold(self->lock);
    *count = static_cast<int>(self->playing.size());
    return kOK;
}

Result System::SetMixObserver(MixObserver observer, void* userData)
{
    SystemImpl* self = Impl(this);
    Lock hold(self->lock);
    self->observer = observer;
    self->observerData = userData;
    return kOK;
}

Result System::Render(void* out, unsigned frameCount)
{
    SystemImpl* self = Impl(this);
    // For the manual output, out receives floats at the output's channel count and is written by
    // the mix directly; for loopback it is filled in the sample type chosen by SetSoftwareFormat.
    // It must hold frameCount frames either way.
    if (out == nullptr)
        return kErrInvalidParam;
    Lock hold(self->lock);
    if (!self->initialized)
        return kErrUninitialized;
    if (self->output != kOutputLoopback && self->output != kOutputNoSoundManual)
        return kErrUnsupported;
    // These outputs have no mixer thread: the caller's thread mixes, and the kit lock keeps it the
    // only mix at a time, as the mixer thread is for the other outputs.
    return Guarded([&]() -> Result {
        // Frames mixed per pass. With blocks of 1024, a request for 2500 frames runs as 1024, 1024
        // and 452; when blocks are unseen, 40000 frames run as 16384, 16384 and 7232. The choice
        // is made once per call.
        const unsigned pass = self->BlocksUnseen() ? std::max(self->dspLength, SystemImpl::kUnseenPassFrames) : self->dspLength;
        // Init sized block for dspLength frames; the longer pass needs more, and the buffer then
        // keeps that size until Close.
        if (self->output == kOutputLoopback && self->block.size() < static_cast<size_t>(pass) * self->outChannels)
            self->block.resize(static_cast<size_t>(pass) * self->outChannels);
        auto* frames = static_cast<float*>(out);
        for (unsigned done = 0; done < frameCount;)
        {
            unsigned count = std::min(frameCount - done, pass);
            if (self->output == kOutputLoopback)
            {
                self->MixBlock(self->block.data(), count);
                self->QueueToOpenAL(self->block.data(), count);
            }
            else
            {
                self->MixBlock(frames + static_cast<size_t>(done) * self->outChannels, count);
            }
            done += count;
        }
        // The passes only queue buffers on the source. This call makes OpenAL play the queue into
        // out, so it comes once, after enough frames for the whole request have been queued.
        if (self->output == kOutputLoopback)
            alcRenderSamplesSOFT(self->device, out, static_cast<ALCsizei>(frameCount));
        return kOK;
    });
}

bool SystemImpl::BlocksUnseen() const
{
    // An observer is called per block and a unit processes per block, so either would notice
    // longer ones. Units on groups count even when the group is paused or bypassed units fill its
    // chain, which errs towards the normal block size.
    if (observer != nullptr || HasActiveReverb())
        return false;
    for (const GroupImpl* group : groups)
        if (!group->dsps.empty())
            return false;
    for (uint32_t index : playing)
        if (slots[index].sourceDSP != nullptr || !slots[index].dsps.empty())
            return false;
    return true;
}

// ---- The mixer thread of the real-time outputs.
void SystemImpl::MixerLoop()
{
    pthread_setname_np(pthread_self(), "AudioKitMixer");
    // Held from here on except inside the waits below, which release it. Those waits are the
    // moments when API calls from other threads get in.
    Lock hold(lock);
    auto next = std::chrono::steady_clock::now();
    while (!stopping)
    {
        try
        {
            if (output == kOutputNoSound)
            {
                MixBlock(block.data(), dspLength);
                // The deadline advances from the last deadline and not from the present time, so
                // delays do not add up. A block of 1024 frames at 44100 Hz adds 23219
                // microseconds.
                next += std::chrono::microseconds(static_cast<int64_t>(dspLength) * 1000000 / sampleRate);
                wake.wait_until(hold, next, [this] { return stopping; });
            }
            else
            {
                ALint processed = 0, queued = 0, state = 0;
                alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
                alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
                // The queued count includes the buffers already played, so the difference is what
                // is still to be heard. With 4 queued, 1 processed and dspCount 4, one block is
                // missing.
                int missing = dspCount - (queued - processed);
                for (int i = 0; i < missing; ++i)
                {
                    MixBlock(block.data(), dspLength);
                    QueueToOpenAL(block.data(), dspLength);
                }
                alGetSourcei(source, AL_SOURCE_STATE, &state);
                // A source that ran out of buffers stops by itself and has to be started again.
                if (state != AL_PLAYING)
                    alSourcePlay(source);
                // Checking four times per block leaves time to refill before the queue runs dry:
                // 1024 frames at 44100 Hz give a wait of 5804 microseconds. The predicate ends the
                // wait early when Close sets stopping.
                auto quarter = std::chrono::microseconds(static_cast<int64_t>(dspLength) * 250000 / sampleRate);
                wake.wait_for(hold, quarter, [this] { return stopping; });
            }
        }
        catch (const std::bad_alloc&)
        {
            // Out of memory in the mix: this block is lost, the next one tries again.
            wake.wait_for(hold, std::chrono::milliseconds(10), [this] { return stopping; });
        }
    }
}

void SystemImpl::QueueToOpenAL(const float* frames, unsigned count)
{
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Played buffers are taken off the queue before anything else. They can then be refilled, and
    // a source that has to be restarted below begins with the new frames instead of repeating old
    // ones.
    while (processed-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        freeBuffers.push_back(buffer);
    }
    ALuint buffer = 0;
    if (!freeBuffers.empty())
    {
        buffer = freeBuffers.back();
        freeBuffers.pop_back();
    }
    else
    {
        alGenBuffers(1, &buffer);
    }
    // OpenAL copies the data during this call, so the caller may overwrite its block straight
    // afterwards.
    alBufferData(buffer, bufferFormat, frames, static_cast<ALsizei>(count * outChannels * sizeof(float)), sampleRate);
    alSourceQueueBuffers(source, 1, &buffer);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        alSourcePlay(source);
}

// Mixes one block for all outputs: out is overwritten, not added to. The order matters, as the
// groups fill send before the reverbs read it, and the observer gets the finished sum.
void SystemImpl::MixBlock(float* out, unsigned frames)
{
    size_t size = static_cast<size_t>(frames) * outChannels;
    std::fill(out, out + size, 0.0f);
    sending = HasActiveReverb();
    if (sending)
        send.assign(size, 0.0f);
    if (master)
        MixGroup(master, out, 0, frames);
    if (sending)
        MixReverbs(out, frames);
    // Channels that ended are freed here and not during the mix, since FreeSlot removes entries
    // from playing while MixGroup walks it. Going backwards, an erased entry shifts only those
    // already visited.
    for (size_t i = playing.size(); i-- > 0;)
        if (slots[playing[i]].ended)
            FreeSlot(slots[playing[i]]);
    if (observer)
        observer(out, frames, outChannels, observerData);
    // Advanced after the observer, so a clock read from inside the observer is that of the block's
    // first frame.
    clock += frames;
}

float* SystemImpl::Level(size_t depth, size_t size)
{
    // Growing the outer vector moves the inner ones, and a moved vector keeps its storage. The
    // pointers that groups further up the recursion hold to their own levels therefore stay good.
    if (levels.size() <= depth)
        levels.resize(depth + 1);
    // assign both sizes and zeroes the buffer, which matters because sibling groups share a depth
    // and the last one left its sum here.
    levels[depth].assign(size, 0.0f);
    return levels[depth].data();
}

// Bypassed units are skipped without a copy. One unit that runs leaves the result in spare, two
// separate ones bring it back to data, and a filter pair counts as one step. Callers must use the
// returned pointer.
float* SystemImpl::RunChain(const KitVector<DSPImpl*>& chain, float* data, float* spare, unsigned frames, int channels)
{
    // By index: a read callback may take its unit out of the chain.
    for (size_t i = 0; i < chain.size(); ++i)
    {
        if (chain[i]->bypass.load(std::memory_order_relaxed))
            continue;
        // Two filters in a row (a source's low-pass and high-pass) run as one pass.
        if (i + 1 < chain.size() && IsBiquadDSP(*chain[i]) && IsBiquadDSP(*chain[i + 1]) &&
            !chain[i + 1]->bypass.load(std::memory_order_relaxed))
        {
            ProcessBiquadPair(*chain[i], *chain[i + 1], data, spare, frames, channels, sampleRate);
            // The pair consumed two units, so the second is stepped over; the swap below still
            // happens once, as there was one pass.
            ++i;
        }
        else
            chain[i]->Process(data, spare, frames, channels, sampleRate);
        std::swap(data, spare);
    }
    return data;
}

// Adds to out rather than overwriting it. A group with units or a volume other than 1 must get a
// buffer of its own, since both are applied to everything in out; the master has the block itself.
void SystemImpl::MixGroup(GroupImpl* group, float* out, size_t depth, unsigned frames)
{
    // A paused group stops its channels and all groups below it: nothing is read, so their
    // positions stand still while the clock goes on.
    if (group->paused)
        return;
    const size_t size = static_cast<size_t>(frames) * outChannels;
    // By index: a read callback may stop a channel.
    for (size_t i = 0; i < playing.size(); ++i)
    {
        ChannelSlot& slot = slots[playing[i]];
        if (slot.group == group && !slot.ended)
            MixChannel(slot, out, frames);
    }
    for (size_t i = 0; i < group->children.size(); ++i)
    {
        GroupImpl* child = group->children[i];
        if (child->paused)
            continue;
        // A child without DSPs at volume 1 leaves its sum as it is: it mixes straight into ours.
        if (child->dsps.empty() && child->volume == 1.0f)
        {
            MixGroup(child, out, depth, frames);
            continue;
        }
        // Siblings may share the level at depth + 1 because each one's sum is added to out before
        // the next asks for the buffer. Deeper groups take the levels after it.
        float* theirs = Level(depth + 1, size);
        MixGroup(child, theirs, depth + 1, frames);
        for (size_t k = 0; k < size; ++k)
            out[k] += theirs[k];
    }
    // The units run once channels and children are summed, and the volume comes after them, so it
    // scales the processed result. By now no channel uses dspOut, which lets the group take it as
    // its spare buffer.
    if (!group->dsps.empty())
    {
        if (dspOut.size() < size)
            dspOut.resize(size);
        const float* result = RunChain(group->dsps, out, dspOut.data(), frames, outChannels);
        if (result != out)
            std::memcpy(out, result, size * sizeof(float));
    }
    if (group->volume != 1.0f)
        for (size_t k = 0; k < size; ++k)
            out[k] *= group->volume;
}

float Length3(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A null vector (left as it is) or three finite values.
bool Finite3(const float* v)
{
    return v == nullptr || (std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]));
}

// Works out one gain and one balance for the whole block. A 2D channel uses its volume and pan
// alone; a 3D one multiplies in distance and cone and blends the pan with the direction to the
// source.
void SystemImpl::ChannelGains(ChannelSlot& slot, float* gain, float* balance)
{
    float pan = slot.pan;
    float level = slot.mute ? 0.0f : slot.volume;
    if (slot.mode & kMode3D)
    {
        const float* at = listener;
        const float* forward = listener + 6;
        const float* up = listener + 9;
        float toSource[3] = {slot.position3D[0] - at[0], slot.position3D[1] - at[1], slot.position3D[2] - at[2]};
        float distance = Length3(toSource);
        float attenuation;
        if (rolloff != nullptr)
        {
            // The callback gets a full handle with the slot's generation, so it can call the
            // Channel methods; the recursive lock lets those calls through.
            Channel handle;
            handle.m_System = this;
            handle.m_Slot = static_cast<uint32_t>(&slot - slots.data());
            handle.m_Generation = slot.generation;
            attenuation = rolloff(handle, distance);
        }
        else
        {
            // Full level up to minDistance and then inversely with distance: with minDistance 1, a
            // source at 4 gets 0.25. The tiny floor avoids 0 / 0 when both are 0.
            attenuation = slot.minDistance / std::max(distance, std::max(slot.minDistance, 1e-6f));
        }
        // Guards against what a callback may answer: a NaN or infinity silences the channel for
        // this block, and the rest is held to 0 to 1.
        attenuation = std::isfinite(attenuation) ? std::clamp(attenuation, 0.0f, 1.0f) : 0.0f;
        float cone = 1.0f;
        float orientationLength = Length3(slot.coneOrientation);
        if (orientationLength > 0 && distance > 0 && slot.coneInside < 360.0f)
        {
            // toSource points from listener to source, so the minus sign gives the angle between
            // the cone's axis and the direction back to the listener: 0 when the source faces the
            // listener. The clamp keeps rounding from feeding acos a value outside its domain.
            float cosine = -(slot.coneOrientation[0] * toSource[0] + slot.coneOrientation[1] * toSource[1] +
                             slot.coneOrientation[2] * toSource[2]) / (orientationLength * distance);
            float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * (180.0f / 3.14159265f);
            // The cone settings are full angles and the measured one runs from the axis, hence the
            // halves. For inside 60, outside 120 and outside volume 0.2, an angle of 45 gives 1 -
            // 0.8 * 15 / 30 = 0.6. Raising outside to at least inside means the division is
            // reached only with a positive difference.
            float inside = slot.coneInside * 0.5f, outside = std::max(slot.coneOutside * 0.5f, inside);
            if (angle >= outside)
                cone = slot.coneOutsideVolume;
            else if (angle > inside)
                cone = 1.0f + (slot.coneOutsideVolume - 1.0f) * (angle - inside) / (outside - inside);
        }
        // Up cross forward: the default listener, with up on y and forward on z, gets +x as its
        // right. The result is not normalised, so the pan is exact when up and forward are
        // perpendicular unit vectors.
        float right[3] = {up[1] * forward[2] - up[2] * forward[1], up[2] * forward[0] - up[0] * forward[2],
                          up[0] * forward[1] - up[1] * forward[0]};
        float pan3 = 0;
        if (distance > 0)
            pan3 = (toSource[0] * right[0] + toSource[1] * right[1] + toSource[2] * right[2]) / distance;
        // Spread pulls the source to the middle: 0 keeps the direction, 180 centres it and 360
        // mirrors it. panLevel then blends between the channel's own pan at 0 and the 3D one at 1.
        pan3 *= 1.0f - slot.spread / 180.0f;
        pan = pan * (1.0f - slot.panLevel) + pan3 * slot.panLevel;
        level *= attenuation * cone;
    }
    pan = std::clamp(pan, -1.0f, 1.0f);
    *gain = level;
    // Panning lowers the far side and leaves the near one at full level: a pan of 0.6 gives {0.4,
    // 1}, and a pan of 0 gives {1, 1}, which the callers recognise as no balance at all.
    balance[0] = std::min(1.0f, 1.0f - pan);
    balance[1] = std::min(1.0f, 1.0f + pan);
}

void SystemImpl::MixChannel(ChannelSlot& slot, float* out, unsigned frames)
{
    if (slot.paused)
        return;
    unsigned offset = 0;
    // A start time inside this block begins the channel at that exact frame: with clock 1000, 1024
    // frames and a start of 1500, the offset is 500 and 524 frames are mixed. A start at or past
    // the block's end waits untouched.
    if (slot.startClock > clock)
    {
        if (slot.startClock >= clock + frames)
            return;
        offset = static_cast<unsigned>(slot.startClock - clock);
    }
    unsigned count = frames - offset;
    // A unit played as a source makes frames in the output's layout; a sound is handled in its own
    // layout until MixInto maps it.
    int channels = slot.sourceDSP ? outChannels : slot.sound->format.channels;
    float* target = out + static_cast<size_t>(offset) * outChannels;
    float gain = 1, balance[2] = {1, 1};
    ChannelGains(slot, &gain, balance);
    const bool balanced = balance[0] == 1.0f && balance[1] == 1.0f;
    const float sendGain = sending ? SendGain(slot) : 0.0f;
    // The shortcut covers equal layouts without a balance and mono into stereo. It skips both
    // scratch buffers, so it is closed to channels that have units or a reverb send, as those need
    // the frames afterwards.
    const bool direct = (channels == outChannels && balanced) || (channels == 1 && outChannels == 2);
    if (!slot.sourceDSP && slot.dsps.empty() && direct && sendGain == 0.0f &&
        ReadNative(slot, nullptr, count, channels, target, gain * balance[0], gain * balance[1]) != kNotMixed)
        return;
    const size_t values = static_cast<size_t>(count) * channels;
    if (native.size() < values)
        native.resize(values);
    if (dspOut.size() < values)
        dspOut.resize(values);
    float* data = native.data();
    unsigned produced = count;
    if (slot.sourceDSP)
    {
        // A source unit gets silence as its input. When it is bypassed, that silence is the
        // channel's output and the channel keeps running.
        std::fill(data, data + values, 0.0f);
        if (!slot.sourceDSP->bypass.load(std::memory_order_relaxed))
        {
            slot.sourceDSP->Process(data, dspOut.data(), count, channels, sampleRate);
            data = dspOut.data();
        }
    }
    else
    {
        produced = ReadNative(slot, data, count, channels);
        // The units below run over the full count, so the tail after the end of a sound must be
        // silence and not leftovers from another channel.
        std::fill(data + static_cast<size_t>(produced) * channels, data + values, 0.0f); // past the end
    }
    // The chain needs two different buffers; a source unit has already moved the data to dspOut,
    // which leaves native as the spare.
    float* spare = data == native.data() ? dspOut.data() : native.data();
    data = RunChain(slot.dsps, data, spare, count, channels);
    MixInto(target, outChannels, data, channels, produced, gain, balance);
    // The send takes the frames after the channel's units, with the same gain and balance as the
    // direct sound times the send gain.
    if (sendGain != 0.0f)
        MixInto(send.data() + static_cast<size_t>(offset) * outChannels, outChannels, data, channels, produced,
                gain * sendGain, balance);
}

bool SystemImpl::HasActiveReverb() const
{
    for (const ReverbImpl* reverb : reverbs)
        if (reverb->active)
            return true;
    return false;
}

float SystemImpl::SendGain(const ChannelSlot& slot) const
{
    // 2D channels send nothing, and a room of -10000 or less counts as off.
    if ((slot.mode & kMode3D) == 0 || slot.reverb.room <= -10000)
        return 0.0f;
    // Room is in hundredths of a decibel: 0 gives 1, and -2000, which is -20 dB, gives 0.1.
    return std::pow(10.0f, static_cast<float>(slot.reverb.room) / 2000.0f);
}

void SystemImpl::MixReverbs(float* out, unsigned frames)
{
    const size_t size = static_cast<size_t>(frames) * outChannels;
    if (reverbOut.size() < size)
        reverbOut.resize(size);
    for (ReverbImpl* reverb : reverbs)
    {
        if (!reverb->active)
            continue;
        // The unit runs even when the listener is out of range and the weight is 0, so its inner
        // state keeps following the sends and is up to date when the listener comes back.
        reverb->unit->Process(send.data(), reverbOut.data(), frames, outChannels, sampleRate);
        float offset[3] = {listener[0] - reverb->position[0], listener[1] - reverb->position[1], listener[2] - reverb->position[2]};
        float distance = Length3(offset);
        // Full inside minDistance, nothing from maxDistance on, linear between: with 10 and 30, a
        // listener at 15 gets (30 - 15) / 20 = 0.75. Equal distances are settled by the first two
        // cases and never reach the division.
        float weight = distance <= reverb->minDistance ? 1.0f
                       : distance >= reverb->maxDistance ? 0.0f
                                                         : (reverb->maxDistance - distance) / (reverb->maxDistance - reverb->minDistance);
        if (weight > 0.0f)
            for (size_t k = 0; k < size; ++k)
                out[k] += weight * reverbOut[k];
    }
}

// ---- Reverbs.
namespace
{
ReverbImpl* ImplOf(Reverb* reverb) { return static_cast<ReverbImpl*>(reverb); }
const ReverbImpl* ImplOf(const Reverb* reverb) { return static_cast<const ReverbImpl*>(reverb); }

// The unit's parameters from the properties; the dry path is the channels' own.
void ApplyReverbProperties(ReverbImpl& reverb)
{
    const ReverbProperties& p = reverb.properties;
    // The position in this list is the unit's parameter index, so the order must match the reverb
    // unit's. The first entry is held at -10000 and does not come from the properties.
    const float values[] = {-10000.0f, float(p.room), float(p.roomHF), p.decayTime, p.decayHFRatio, float(p.reflections),
                            p.reflectionsDelay, float(p.reverb), p.reverbDelay, p.diffusion, p.density, p.hfReference,
                            float(p.roomLF), p.lfReference};
    for (int i = 0; i < 14; ++i)
    {
        bool ok = false;
        // Values are clamped silently into the unit's ranges, while reverb.properties keeps what
        // the caller gave. GetProperties therefore returns the unclamped figures.
        reverb.unit->params[i] = ClampDSPParameter(kDSPSFXReverb, i, values[i], &ok);
    }
    reverb.unit->dirty = true;
}
}

Result System::CreateReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return kErrInvalidParam;
    *reverb = nullptr;
    SystemImpl* self = Impl(this);
    return Guarded([&]() -> Result {
        Lock hold(self->lock);
        DSPImpl* unit = MakeDSP(kDSPSFXReverb);
        if (unit == nullptr)
            return kErrMemory;
        ReverbImpl* made = KitNew<ReverbImpl>(kMemoryPersistent);
        // The reverb owns its unit, which is not entered in the system's dsps list. That is why a
        // failure here has to delete the unit by hand.
        if (made == nullptr)
        {
            KitDelete(unit, kMemoryPersistent);
            return kErrMemory;
        }
        made->system = self;
        made->unit = unit;
        unit->system = self;
        // A new reverb is active but set to its lowest levels until SetProperties is called. It
        // still counts for HasActiveReverb, so the sends and its unit run from the next block on.
        made->properties.room = -10000;
        made->properties.roomHF = -10000;
        made->properties.decayTime = 1.0f;
        made->properties.decayHFRatio = 1.0f;
        made->properties.reflections = -10000;
        made->properties.reverb = -10000;
        ApplyReverbProperties(*made);
        self->reverbs.push_back(made);
        *reverb = made;
        return kOK;
    });
}

void SystemImpl::ReleaseReverbLocked(ReverbImpl* reverb)
{
    // Taken off the list before it is deleted, so that the next block cannot meet it. The lock
    // held by the caller keeps a running block from being in the middle of the list.
    reverbs.erase(std::remove(reverbs.begin(), reverbs.end(), reverb), reverbs.end());
    KitDelete(reverb->unit, kMemoryPersistent);
    KitDelete(reverb, kMemoryPersistent);
}

Result Reverb::Release()
{
    // The system pointer is copied first because the lock is released after this object no longer
    // exists.
    SystemImpl* system = ImplOf(this)->system;
    Lock hold(system->lock);
    system->ReleaseReverbLocked(ImplOf(this));
    return kOK;
}

Result Reverb::Set3DAttributes(const float* position, float minDistance, float maxDistance)
{
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || !Finite3(position))
        return kErrInvalidFloat;
    if (minDistance < 0 || maxDistance < minDistance)
        return kErrInvalidParam;
    ReverbImpl* self = ImplOf(this);
    Lock hold(self->system->lock);
    // A null position keeps the old one, and Finite3 lets null through for that reason.
    if (position)
        std::memcpy(self->position, position, sizeof(self->position));
    self->minDistance = minDistance;
    self->maxDistance = maxDistance;
    return kOK;
}

Result Reverb::Get3DAttributes(float* position, float* minDistance, float* maxDistance) const
{
    const ReverbImpl* self = ImplOf(this);
    Lock hold(self->system->lock);
    if (position)
        std::memcpy(position, self->position, sizeof(self->position));
    if (minDistance)
        *minDistance = self->minDistance;
    if (maxDistance)
        *maxDistance = self->maxDistance;
    return kOK;
}

Result Reverb::SetProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    ReverbImpl* self = ImplOf(this);
    Lock hold(self->system->lock);
    self->properties = *properties;
    ApplyReverbProperties(*self);
    return kOK;
}

Result Reverb::GetProperties(ReverbProperties* properties) const
{
    if (properties == nullptr)
        return kErrInvalidParam;
    const ReverbImpl* self = ImplOf(this);
    Lock hold(self->system->lock);
    *properties = self->properties;
    return kOK;
}

Result Reverb::SetActive(bool active)
{
    ReverbImpl* self = ImplOf(this);
    Lock hold(self->system->lock);
    self->active = active;
    return kOK;
}

Result Reverb::GetActive(bool* active) const
{
    const ReverbImpl* self = ImplOf(this);
    Lock hold(self->system->lock);
    *active = self->active;
    return kOK;
}

// Reads up to count frames at the channel's frequency (linear interpolation between whole frames;
// exact copies at the output rate). Marks the channel ended at the end of a sound that does not loop.
unsigned SystemImpl::ReadNative(ChannelSlot& slot, float* dst, unsigned count, int channels, float* mixTarget, float gain,
                                float rightGain)
{
    // Decides how the gains are used: for mono into stereo, gain is the left and rightGain the
    // right; for equal layouts gain applies to everything and rightGain is ignored. Other layouts
    // must not be passed with a mixTarget.
    const bool monoIntoStereo = mixTarget != nullptr && channels == 1 && outChannels == 2;
    SoundImpl* sound = slot.sound;
    // Source frames per output frame: a 22050 Hz sound at 44100 Hz output gives 0.5, and a
    // negative frequency walks backwards.
    const double step = static_cast<double>(slot.frequency) / sampleRate;
    const bool loop = (slot.mode & kModeLoopNormal) != 0;
    const bool isSample = sound->stream == nullptr && slot.decoder == nullptr;
    const double length = static_cast<double>(isSample ? sound->samples.size() / static_cast<size_t>(channels)
                                                        : sound->format.lengthFrames);
    // Both tests are needed: at step 1 but from position 10.5, each output frame would still lie
    // between two source frames and need interpolation.
    if (step == 1.0 && slot.position == std::floor(slot.position))
    {
        // At the output rate the frames are taken as they are, a run at a time: copied, or mixed
        // straight into the group's buffer when the caller can take them so.
        unsigned done = 0;
        bool restarted = false;
        while (done < count)
        {
            const float* span = nullptr;
            size_t available = FrameSpan(slot, static_cast<uint64_t>(slot.position), &span);
            if (available == 0)
            {
                // restarted is true when the restart just made gave no frame. A looping sound
                // without any frames would otherwise restart forever, so it ends here. Each
                // successful run clears the flag again.
                if (!loop || restarted)
                {
                    slot.ended = true;
                    return done;
                }
                RestartChannel(slot);
                restarted = true;
                continue;
            }
            restarted = false;
            // A run ends where the frames in memory end, or where the request does. A loop of 100
            // frames asked for 250 is served as 100, 100 and 50, with a restart before the second
            // and third runs.
            size_t take = std::min<size_t>(available, count - done);
            size_t values = take * static_cast<size_t>(channels);
            if (monoIntoStereo)
            {
                float* __restrict target = mixTarget + static_cast<size_t>(done) * 2;
                const float* __restrict from = span;
                for (size_t i = 0; i < take; ++i)
                {
                    target[2 * i] += gain * from[i];
                    target[2 * i + 1] += rightGain * from[i];
                }
            }
            else if (mixTarget != nullptr)
            {
                float* __restrict target = mixTarget + static_cast<size_t>(done) * channels;
                const float* __restrict from = span;
                for (size_t i = 0; i < values; ++i)
                    target[i] += gain * from[i];
            }
            else
            {
                std::memcpy(dst + static_cast<size_t>(done) * channels, span, values * sizeof(float));
            }
            done += static_cast<unsigned>(take);
            slot.position += static_cast<double>(take);
        }
        return done;
    }
    // Returned before anything is read or moved, so the caller can call again with a plain buffer
    // and lose nothing.
    if (mixTarget != nullptr)
        return kNotMixed;
    for (unsigned i = 0; i < count; ++i)
    {
        double position = slot.position;
        auto whole = static_cast<int64_t>(std::floor(position));
        double fraction = position - static_cast<double>(whole);
        const float* a = nullptr;
        const float* b = nullptr;
        if (!FetchFrame(slot, whole, &a))
        {
            // The end is reached. A sound that does not loop, or a sample without frames, ends
            // here with i frames written; the caller fills the rest with silence.
            if (!loop || (slot.decoder == nullptr && sound->stream == nullptr && length == 0))
            {
                slot.ended = true;
                return i;
            }
            // The end of a looping sound: the decoder starts again.
            Decoder* decoder = slot.decoder ? slot.decoder : sound->stream;
            if (decoder)
            {
                decoder->SeekFrame(0);
                slot.window.clear();
                slot.windowStart = 0;
                slot.decoderAtEnd = false;
            }
            // The fraction is carried over the seam, so a resampled loop keeps its phase: an end
            // at 100.25 continues at 0.25. Played backwards, it re-enters at the last frame plus
            // the fraction.
            slot.position = step >= 0 ? fraction : length - 1 + fraction;
            // Undoes the loop's increment so that the same output frame is tried again after the
            // wrap. At i = 0 the unsigned value wraps round and the increment brings it back to 0.
            --i;
            if (length == 0)
            {
                slot.ended = true;
                return i + 1;
            }
            continue;
        }
        // The next fetch may move a decoded window: keep this frame first.
        float current[32];
        // FetchFrame for the next frame may erase from or reallocate the window that a points
        // into. The 32 values match the channel limit CreateSound sets for user sounds.
        std::memcpy(current, a, static_cast<size_t>(channels) * sizeof(float));
        if (fraction != 0.0 && !FetchFrame(slot, whole + 1, &b))
            b = nullptr;
        for (int c = 0; c < channels; ++c)
        {
            double value = current[c];
            // Linear interpolation: at position 2.25, between values 8 and 4, the result is 8 *
            // 0.75 + 4 * 0.25 = 7. Past the last frame the missing neighbour counts as 0.
            if (fraction != 0.0)
                value = value * (1 - fraction) + (b ? b[c] : 0.0) * fraction;
            dst[static_cast<size_t>(i) * channels + c] = static_cast<float>(value);
        }
        slot.position = position + step;
    }
    return count;
}

size_t SystemImpl::FrameSpan(ChannelSlot& slot, uint64_t index, const float** span)
{
    SoundImpl* sound = slot.sound;
    size_t channels = static_cast<size_t>(sound->format.channels);
    const float* first = nullptr;
    // The fetch must come before the window's size is read, because it may drop old frames and
    // move windowStart.
    if (!FetchFrame(slot, static_cast<int64_t>(index), &first))
        return 0;
    *span = first;
    if (slot.decoder == nullptr && sound->stream == nullptr)
        return sound->samples.size() / channels - static_cast<size_t>(index);
    // What is left of the window from index on: a window starting at 1023 with 1025 frames gives
    // 1024 frames for index 1024.
    return slot.window.size() / channels - static_cast<size_t>(index - slot.windowStart);
}

void SystemImpl::RestartChannel(ChannelSlot& slot)
{
    Decoder* decoder = slot.decoder ? slot.decoder : slot.sound->stream;
    if (decoder)
    {
        // The decoder and the window are reset together. FetchFrame relies on the decoder's next
        // frame being the one right after the window, and an empty window at 0 needs a decoder at
        // frame 0.
        decoder->SeekFrame(0);
        slot.window.clear();
        slot.windowStart = 0;
        slot.decoderAtEnd = false;
    }
    slot.position = 0;
}

// The frame at index, false past either end. Decoded sounds keep a window of frames from the
// decoder; they play forwards only.
bool SystemImpl::FetchFrame(ChannelSlot& slot, int64_t index, const float** frame)
{
    SoundImpl* sound = slot.sound;
    int channels = sound->format.channels;
    if (index < 0)
        return false;
    Decoder* decoder = slot.decoder ? slot.decoder : sound->stream;
    if (decoder == nullptr)
    {
        size_t frames = sound->samples.size() / static_cast<size_t>(channels);
        if (static_cast<uint64_t>(index) >= frames)
            return false;
        *frame = sound->samples.data() + static_cast<size_t>(index) * channels;
        return true;
    }
    auto u = static_cast<uint64_t>(index);
    // The frame has already been dropped from the window, as after a jump backwards, so the
    // decoder seeks to it and the window begins anew there. Jumps forwards do not seek: the loop
    // below decodes up to the target and drops what lies between.
    if (u < slot.windowStart)
    {
        if (!decoder->SeekFrame(u))
            return false;
        slot.window.clear();
        slot.windowStart = u;
        slot.decoderAtEnd = false;
    }
    size_t have = slot.window.size() / static_cast<size_t>(channels);
    while (u >= slot.windowStart + have)
    {
        if (slot.decoderAtEnd)
            return false;
        // Keep the frame before the one asked for, for interpolation.
        size_t keepFrom = u > slot.windowStart + 1 ? static_cast<size_t>(u - 1 - slot.windowStart) : 0;
        if (keepFrom > have)
            keepFrom = have;
        slot.window.erase(slot.window.begin(), slot.window.begin() + static_cast<ptrdiff_t>(keepFrom * channels));
        slot.windowStart += keepFrom;
        have -= keepFrom;
        const size_t chunk = 1024;
        // The window is grown for a whole chunk and then cut to what the decoder gave, so its size
        // states the number of real frames.
        slot.window.resize((have + chunk) * channels);
        size_t got = decoder->Read(slot.window.data() + have * channels, chunk);
        slot.window.resize((have + got) * channels);
        have += got;
        if (got == 0)
        {
            slot.decoderAtEnd = true;
            // Reading nothing shows the true end. An unknown length, or one the header gave too
            // large, is corrected for the whole sound, which GetLength and SetPosition then see.
            if (sound->format.lengthFrames == 0 || sound->format.lengthFrames > slot.windowStart + have)
                sound->format.lengthFrames = slot.windowStart + have;
        }
    }
    *frame = slot.window.data() + static_cast<size_t>(u - slot.windowStart) * channels;
    return true;
}

// Ends a play from any state. The slot is reset as a whole, so things that point to it from
// outside must be detached first; the caller holds the lock.
void SystemImpl::FreeSlot(ChannelSlot& slot)
{
    const auto index = static_cast<uint32_t>(&slot - slots.data());
    // playing is sorted by slot index, which allows the binary search. The second check covers a
    // slot that is not listed.
    auto listed = std::lower_bound(playing.begin(), playing.end(), index);
    if (listed != playing.end() && *listed == index)
        playing.erase(listed);
    // A stream's decoder belongs to the sound and survives; only one opened for this channel is
    // closed here.
    if (slot.ownsDecoder)
        CloseDecoder(slot.decoder);
    if (slot.sound && slot.sound->streamChannel == index)
        slot.sound->streamChannel = UINT32_MAX;
    // The units are detached, not deleted: they belong to the system's list and can be added to
    // another chain afterwards.
    for (DSPImpl* dsp : slot.dsps)
        dsp->channel = nullptr;
    // Raising the generation is what makes old handles fail in Slot(), even after the slot is
    // taken by another play.
    uint32_t generation = slot.generation + 1;
    slot = ChannelSlot{};
    slot.generation = generation;
}

ChannelSlot* SystemImpl::Slot(const Channel& channel)
{
    // A handle holds an index and a generation, not a pointer. It resolves only for its own
    // system, inside the current slot count, and while the same play still occupies the slot; a
    // channel that ended resolves to null.
    if (channel.m_System != this || channel.m_Slot >= slots.size())
        return nullptr;
    ChannelSlot& slot = slots[channel.m_Slot];
    return slot.inUse && slot.generation == channel.m_Generation ? &slot : nullptr;
}

// ---- Channel groups.
Result System::GetMasterChannelGroup(ChannelGroup** group)
{
    AUDIOKIT_SEAM(kOpGetMasterChannelGroup);
    SystemImpl* self = Impl(this);
    if (!self->initialized || self->master == nullptr)
        return kErrUninitialized;
    *group = self->master;
    return kOK;
}

Result System::CreateChannelGroup(const char* name, ChannelGroup** group)
{
    AUDIOKIT_SEAM(kOpCreateChannelGroup);
    SystemImpl* self = Impl(this);
    if (group == nullptr)
        return kErrInvalidParam;
    *group = nullptr;
    return Guarded([&]() -> Result {
        Lock hold(self->lock);
        GroupImpl* impl = KitNew<GroupImpl>(kMemoryPersistent);
        if (impl == nullptr)
            return kErrMemory;
        // The new group has no parent. MixGroup reaches groups from the master downwards, so its
        // channels stay silent and do not advance until AddGroup hangs it below the master.
        impl->system = self;
        // Names are cut to 63 characters, and a null name becomes an empty one.
        std::snprintf(impl->name, sizeof(impl->name), "%s", name ? name : "");
        self->groups.push_back(impl);
        *group = impl;
        return kOK;
    });
}

void SystemImpl::ReleaseGroupLocked(GroupImpl* group)
{
    // Channels fall back to the master, or to no group when the master itself goes, as happens in
    // System::Release.
    for (ChannelSlot& slot : slots)
        if (slot.inUse && slot.group == group)
            slot.group = master && master != group ? master : nullptr;
    // The children are not released with the group. They become roots without a parent and are out
    // of the mix until they are added somewhere again.
    for (GroupImpl* child : group->children)
        child->parent = nullptr;
    if (group->parent)
    {
        auto& siblings = group->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    for (DSPImpl* dsp : group->dsps)
        dsp->group = nullptr;
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
    if (group == master)
        master = nullptr;
    KitDelete(group, kMemoryPersistent);
}

Result ChannelGroup::Release()
{
    auto* self = static_cast<GroupImpl*>(this);
    SystemImpl* system = self->system;
    Lock hold(system->lock);
    // The master can't be released by a caller: the mix starts from it, and channels without a
    // group of their own fall back to it.
    if (self->isMaster)
        return kErrInvalidHandle;
    // Channels of a released group move to the master group, as sounds still playing should.
    for (ChannelSlot& slot : system->slots)
        if (slot.inUse && slot.group == self)
            slot.group = system->master;
    system->ReleaseGroupLocked(self);
    return kOK;
}

Result ChannelGroup::AddGroup(ChannelGroup* child)
{
    AUDIOKIT_SEAM(kOpAddGroup);
    auto* self = static_cast<GroupImpl*>(this);
    auto* other = static_cast<GroupImpl*>(child);
    if (other == nullptr || other == self || other->isMaster)
        return kErrInvalidParam;
    return Guarded([&]() -> Result {
        Lock hold(self->system->lock);
        // Walks from this group up to the root. If the child is met on the way, adding it would
        // close a ring, and MixGroup would recurse without end.
        for (GroupImpl* up = self; up; up = up->parent)
            if (up == other)
                return kErrDSPConnection; // a cycle
        // A group has one parent, so adding it elsewhere moves it; left in both lists it would be
        // mixed twice.
        if (other->parent)
        {
            auto& siblings = other->parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), other), siblings.end());
        }
        self->children.push_back(other);
        other->parent = self;
        return kOK;
    });
}

Result ChannelGroup::GetNumGroups(int* count) const
{
    auto* self = static_cast<const GroupImpl*>(this);
    Lock hold(self->system->lock);
    *count = static_cast<int>(self->children.size());
    return kOK;
}

Result ChannelGroup::GetGroup(int index, ChannelGroup** child) const
{
    auto* self = static_cast<const GroupImpl*>(this);
    Lock hold(self->system->lock);
    if (index < 0 || static_cast<size_t>(index) >= self->children.size())
        return kErrInvalidParam;
    *child = self->children[static_cast<size_t>(index)];
    return kOK;
}

Result ChannelGroup::GetParentGroup(ChannelGroup** parent) const
{
    auto* self = static_cast<const GroupImpl*>(this);
    Lock hold(self->system->lock);
    *parent = self->parent;
    return kOK;
}

Result ChannelGroup::GetName(char* name, int length) const
{
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    std::snprintf(name, static_cast<size_t>(length), "%s", static_cast<const GroupImpl*>(this)->name);
    return kOK;
}

Result ChannelGroup::SetVolume(float volume)
{
    auto* self = static_cast<GroupImpl*>(this);
    Lock hold(self->system->lock);
    self->volume = CleanVolume(volume);
    return kOK;
}

Result ChannelGroup::GetVolume(float* volume) const
{
    auto* self = static_cast<const GroupImpl*>(this);
    Lock hold(self->system->lock);
    *volume = self->volume;
    return kOK;
}

Result ChannelGroup::SetPaused(bool paused)
{
    auto* self = static_cast<GroupImpl*>(this);
    Lock hold(self->system->lock);
    self->paused = paused;
    return kOK;
}

Result ChannelGroup::GetPaused(bool* paused) const
{
    auto* self = static_cast<const GroupImpl*>(this);
    Lock hold(self->system->lock);
    *paused = self->paused;
    return kOK;
}

Result ChannelGroup::AddDSP(DSP* dsp)
{
    auto* self = static_cast<GroupImpl*>(this);
    auto* unit = static_cast<DSPImpl*>(dsp);
    if (unit == nullptr)
        return kErrInvalidParam;
    return Guarded([&]() -> Result {
        Lock hold(self->system->lock);
        // A unit carries one state and one pair of back pointers, so it may sit in a single chain.
        // It has to be removed from its old chain before it can be added to a new one.
        if (unit->group || unit->channel)
            return kErrDSPConnection;
        self->dsps.push_back(unit);
        unit->group = self;
        return kOK;
    });
}

Result ChannelGroup::GetNumDSPs(int* count) const
{
    auto* self = static_cast<const GroupImpl*>(this);
    Lock hold(self->system->lock);
    *count = static_cast<int>(self->dsps.size());
    return kOK;
}

Result ChannelGroup::Stop()
{
    auto* self = static_cast<GroupImpl*>(this);
    SystemImpl* system = self->system;
    Lock hold(system->lock);
    // Stops the channels of this group and of all groups below it by walking up from each
    // channel's group. It loops over slots, not playing, because FreeSlot erases from playing. The
    // break is needed since the slot has been reset.
    for (ChannelSlot& slot : system->slots)
        if (slot.inUse)
            for (GroupImpl* up = slot.group; up; up = up->parent)
                if (up == self)
                {
                    system->FreeSlot(slot);
                    break;
                }
    return kOK;
}

// ---- DSP units.
Result System::CreateDSPByType(int type, DSP** dsp)
{
    AUDIOKIT_SEAM(kOpCreateDSP);
    SystemImpl* self = Impl(this);
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    // A custom unit needs a description with its callback, so it is made by CreateDSP.
    if (type == kDSPCustom)
        return kErrInvalidParam;
    return Guarded([&]() -> Result {
        Lock hold(self->lock);
        DSPImpl* unit = MakeDSP(type);
        if (unit == nullptr)
            return type >= 0 && type < 64 ? kErrUnsupported : kErrInvalidParam;
        unit->system = self;
        self->dsps.push_back(unit);
        *dsp = unit;
        return kOK;
    });
}

Result System::CreateDSP(const DSPDescription* description, DSP** dsp)
{
    AUDIOKIT_SEAM(kOpCreateDSP);
    SystemImpl* self = Impl(this);
    if (dsp == nullptr || description == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    return Guarded([&]() -> Result {
        Lock hold(self->lock);
        DSPImpl* unit = MakeDSP(kDSPCustom);
        if (unit == nullptr)
            return kErrMemory;
        unit->system = self;
        // The description is stored by value, so the caller's struct may go out of scope after the
        // call.
        unit->description = *description;
        self->dsps.push_back(unit);
        *dsp = unit;
        return kOK;
    });
}

void SystemImpl::ReleaseDSPLocked(DSPImpl* dsp)
{
    // The unit is unlinked from the chain it sits in, and channels that play it as their source
    // are freed. Both leave no pointer to it for the next block to follow.
    if (dsp->group)
    {
        auto& chain = dsp->group->dsps;
        chain.erase(std::remove(chain.begin(), chain.end(), dsp), chain.end());
    }
    if (dsp->channel)
    {
        auto& chain = dsp->channel->dsps;
        chain.erase(std::remove(chain.begin(), chain.end(), dsp), chain.end());
    }
    for (ChannelSlot& slot : slots)
        if (slot.inUse && slot.sourceDSP == dsp)
            FreeSlot(slot);
    dsps.erase(std::remove(dsps.begin(), dsps.end(), dsp), dsps.end());
    KitDelete(dsp, kMemoryPersistent);
}

// The kit lock is held by the mixer for a whole block, so this waits for a read callback that runs.
Result DSP::Release()
{
    auto* self = static_cast<DSPImpl*>(this);
    AUDIOKIT_SEAM(kOpReleaseDSP);
    SystemImpl* system = self->system;
    Lock hold(system->lock);
    system->ReleaseDSPLocked(self);
    return kOK;
}

Result DSP::Remove()
{
    auto* self = static_cast<DSPImpl*>(this);
    Lock hold(self->system->lock);
    // Leaves the unit alive and without a chain, ready for another AddDSP. Channels that play it
    // as their source are not affected, and a unit in no chain gives kOK.
    if (self->group)
    {
        auto& chain = self->group->dsps;
        chain.erase(std::remove(chain.begin(), chain.end(), self), chain.end());
        self->group = nullptr;
    }
    if (self->channel)
    {
        auto& chain = self->channel->dsps;
        chain.erase(std::remove(chain.begin(), chain.end(), self), chain.end());
        self->channel = nullptr;
    }
    return kOK;
}

Result DSP::Reset()
{
    auto* self = static_cast<DSPImpl*>(this);
    Lock hold(self->system->lock);
    // Only marks the unit; its stored state is left alone here. The lock keeps the two fields from
    // changing in the middle of a Process call.
    self->dirty = true;
    self->frame = 0;
    return kOK;
}

Result DSP::SetParameter(int index, float value)
{
    auto* self = static_cast<DSPImpl*>(this);
    bool ok = false;
    float clamped = ClampDSPParameter(self->type, index, value, &ok);
    // ok covers the index as well as the type, and is tested before index is used on the params
    // array.
    if (!ok)
        return kErrInvalidParam;
    Lock hold(self->system->lock);
    self->params[index] = clamped;
    return kOK;
}

Result DSP::GetParameter(int index, float* value) const
{
    auto* self = static_cast<const DSPImpl*>(this);
    if (index < 0 || index >= self->paramCount || value == nullptr)
        return kErrInvalidParam;
    Lock hold(self->system->lock);
    *value = self->params[index];
    return kOK;
}

Result DSP::GetNumParameters(int* count) const
{
    *count = static_cast<const DSPImpl*>(this)->paramCount;
    return kOK;
}

Result DSP::SetBypass(bool bypass)
{
    // An atomic without the kit lock, so that switching a unit does not wait for a running block.
    // RunChain reads it when it comes to the unit, and the change takes effect from there on.
    static_cast<DSPImpl*>(this)->bypass.store(bypass, std::memory_order_relaxed);
    return kOK;
}

Result DSP::GetBypass(bool* bypass) const
{
    *bypass = static_cast<const DSPImpl*>(this)->bypass.load(std::memory_order_relaxed);
    return kOK;
}

Result DSP::GetType(int* type) const
{
    *type = static_cast<const DSPImpl*>(this)->type;
    return kOK;
}

Result DSP::GetUserData(void** userData) const
{
    *userData = static_cast<const DSPImpl*>(this)->description.userData;
    return kOK;
}

// ---- Sounds.
Result System::CreateSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound)
{
    AUDIOKIT_SEAM(kOpCreateSound);
    SystemImpl* self = Impl(this);
    if (sound == nullptr)
        return kErrInvalidParam;
    *sound = nullptr;
    // The size field tells whether the caller's struct has the layout this code was built with;
    // any other size is refused before the other fields are read.
    if (info && info->size != static_cast<int>(sizeof(CreateSoundInfo)))
        return kErrInvalidParam;
    return Guarded([&]() -> Result {
        SoundImpl* impl = KitNew<SoundImpl>(kMemoryPersistent);
        if (impl == nullptr)
            return kErrMemory;
        impl->system = self;
        impl->mode = mode;
        if (info)
        {
            impl->info = *info;
            impl->userData = info->userData;
        }
        Result result = kOK;
        Decoder* decoder = nullptr;
        if (mode & kModeOpenUser)
        {
            // User sounds have no header, so the info must give the read callback, a rate above 0
            // and 1 to 32 channels. The upper limit matches the frame buffer in ReadNative.
            if (!info || !info->pcmRead || info->numChannels <= 0 || info->numChannels > 32 || info->defaultFrequency <= 0)
                result = kErrInvalidParam;
            else
            {
                decoder = MakeUserDecoder(impl, *info);
                impl->isUser = true;
                if (decoder == nullptr)
                    result = kErrMemory;
            }
        }
        else
        {
            // When both flags are given, the stream flag wins.
            bool compressed = (mode & kModeCreateCompressedSample) && !(mode & kModeCreateStream);
            ByteSource* source = OpenByteSource(nameOrData, mode, info, &result);
            if (source && compressed)
            {
                // A compressed sample holds the encoded bytes; each channel decodes its own copy.
                impl->compressed.resize(static_cast<size_t>(source->Size()));
                if (source->Read(impl->compressed.data(), impl->compressed.size()) != impl->compressed.size())
                    result = kErrFileEOF;
                CloseByteSource(source);
                source = nullptr;
                if (result == kOK)
                {
                    CreateSoundInfo point = info ? *info : CreateSoundInfo{};
                    point.length = static_cast<unsigned>(impl->compressed.size());
                    // The encoded bytes are opened again from memory to learn the format. That
                    // decoder is closed further down, and StartChannel opens one per play from the
                    // same bytes, so compressed must not change after this.
                    source = OpenByteSource(reinterpret_cast<const char*>(impl->compressed.data()), kModeOpenMemoryPoint, &point, &result);
                }
            }
            // OpenDecoder takes the source over even when it fails, so there is no source to close
            // on the error path.
            if (source)
                decoder = OpenDecoder(source, info ? info->suggestedSoundType : 0, (mode & kModeOpenRaw) != 0, info, &result);
        }
        if (decoder == nullptr)
        {
            KitDelete(impl, kMemoryPersistent);
            return result != kOK ? result : kErrFormat;
        }
        impl->format = decoder->Format();
        impl->defaultFrequency = static_cast<float>(impl->format.rate);
        if (mode & kModeCreateStream)
        {
            impl->stream = decoder;
        }
        else if (!impl->compressed.empty())
        {
            CloseDecoder(decoder);
        }
        else
        {
            // A sample: decoded whole now.
            size_t channels = static_cast<size_t>(impl->format.channels);
            size_t chunk = 4096;
            size_t have = 0;
            // Up to the length the header gives, and one frame past it that tells whether the data
            // runs on, reads stay inside the buffer reserved for them: a sample of a true header is
            // neither moved while it grows nor copied again to trim it.
            const size_t stated = impl->format.lengthFrames > 0 && impl->format.lengthFrames < (1u << 28)
                                      ? static_cast<size_t>(impl->format.lengthFrames)
                                      : 0;
            if (stated > 0)
                impl->samples.reserve((stated + 1) * channels);
            for (;;)
            {
                // For a stated length of 10000 the reads ask for 4096, 4096, 1808 and then 1; if
                // that last one gives nothing, the sample is complete. If it gives a frame,
                // reading goes on in chunks of 4096. With an unknown length the first read asks
                // for 1 frame.
                const size_t want = have < stated ? std::min(chunk, stated - have) : have == stated ? 1 : chunk;
                impl->samples.resize((have + want) * channels);
                size_t got = decoder->Read(impl->samples.data() + have * channels, want);
                have += got;
                if (got == 0)
                    break;
            }
            impl->samples.resize(have * channels);
            // The one probe frame reserved beyond the data is tolerated; only a larger surplus is
            // worth the copy that shrinking makes.
            if (impl->samples.capacity() - impl->samples.size() > channels)
                impl->samples.shrink_to_fit();
            // The count of decoded frames replaces the header's figure, so a wrong header does not
            // affect positions and lengths later.
            impl->format.lengthFrames = have;
            CloseDecoder(decoder);
        }
        // Opening and decoding run without the lock, so a long load does not hold up the mixer.
        // Only the entry in the shared list needs it.
        Lock hold(self->lock);
        self->sounds.push_back(impl);
        *sound = impl;
        return kOK;
    });
}

void SystemImpl::ReleaseSoundLocked(SoundImpl* sound)
{
    // Channels go first because they read the sound's samples, compressed bytes or stream decoder;
    // the stream is closed when no slot uses it any more.
    for (ChannelSlot& slot : slots)
        if (slot.inUse && slot.sound == sound)
            FreeSlot(slot);
    if (sound->stream)
        CloseDecoder(sound->stream);
    sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
    KitDelete(sound, kMemoryPersistent);
}

Result Sound::Release()
{
    auto* self = static_cast<SoundImpl*>(this);
    SystemImpl* system = self->system;
    Lock hold(system->lock);
    system->ReleaseSoundLocked(self);
    return kOK;
}

Result Sound::GetLength(unsigned* length, bool milliseconds) const
{
    auto* self = static_cast<const SoundImpl*>(this);
    Lock hold(self->system->lock);
    uint64_t frames = self->format.lengthFrames;
    // 66150 frames at 44100 Hz give 1500 ms, rounded down; a rate of 0 gives 0 ms. Values too
    // large for the result are held at the 32-bit maximum. The lock matters because the mix may
    // correct lengthFrames.
    uint64_t value = milliseconds ? (self->format.rate > 0 ? frames * 1000 / static_cast<uint64_t>(self->format.rate) : 0) : frames;
    *length = static_cast<unsigned>(value > UINT32_MAX ? UINT32_MAX : value);
    return kOK;
}

Result Sound::GetFormat(int* type, int* format, int* channels, int* bits) const
{
    auto* self = static_cast<const SoundImpl*>(this);
    if (type)
        *type = self->format.type;
    if (format)
        *format = self->format.format;
    if (channels)
        *channels = self->format.channels;
    if (bits)
        *bits = self->format.bits;
    return kOK;
}

Result Sound::GetDefaults(float* frequency, float* volume, float* pan, int* priority) const
{
    auto* self = static_cast<const SoundImpl*>(this);
    if (frequency)
        *frequency = self->defaultFrequency;
    if (volume)
        *volume = self->defaultVolume;
    if (pan)
        *pan = 0;
    if (priority)
        *priority = self->defaultPriority;
    return kOK;
}

// The defaults are copied into the slot when a play starts, so a change reaches later plays and
// not channels already running. The pan argument is not stored, and GetDefaults reports 0 for it.
Result Sound::SetDefaults(float frequency, float volume, float, int priority)
{
    auto* self = static_cast<SoundImpl*>(this);
    if (!std::isfinite(frequency) || priority < 0 || priority > 256)
        return kErrInvalidParam;
    Lock hold(self->system->lock);
    self->defaultFrequency = frequency;
    self->defaultVolume = CleanVolume(volume);
    self->defaultPriority = priority;
    return kOK;
}

Result Sound::SetMode(uint32_t mode)
{
    auto* self = static_cast<SoundImpl*>(this);
    Lock hold(self->system->lock);
    // Only the loop and the 2D/3D bits can change after creation. Each pair is replaced as a unit
    // when one of its bits is given and kept otherwise, so setting the loop mode does not disturb
    // the 3D mode.
    if (mode & (kModeLoopOff | kModeLoopNormal))
        self->mode = (self->mode & ~(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
    if (mode & (kMode2D | kMode3D))
        self->mode = (self->mode & ~(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
    return kOK;
}

Result Sound::GetMode(uint32_t* mode) const
{
    auto* self = static_cast<const SoundImpl*>(this);
    Lock hold(self->system->lock);
    *mode = self->mode;
    return kOK;
}

Result Sound::GetUserData(void** userData) const
{
    *userData = static_cast<const SoundImpl*>(this)->userData;
    return kOK;
}

Result Sound::SetUserData(void* userData)
{
    static_cast<SoundImpl*>(this)->userData = userData;
    return kOK;
}

// ---- Playing.
Result SystemImpl::StartChannel(SoundImpl* sound, DSPImpl* dsp, bool paused, Channel* channel)
{
    if (!initialized)
        return kErrUninitialized;
    // A larger number means less important. A unit played as a source gets 128, the same as a
    // sound with untouched defaults.
    int priority = sound ? sound->defaultPriority : 128;
    ChannelSlot* chosen = nullptr;
    for (ChannelSlot& slot : slots)
        if (!slot.inUse)
        {
            chosen = &slot;
            break;
        }
    if (chosen == nullptr)
    {
        // Every channel busy: steal the least important one (the oldest among equals), never a
        // more important one than this play.
        for (ChannelSlot& slot : slots)
            if (slot.priority >= priority &&
                (chosen == nullptr || slot.priority > chosen->priority ||
                 (slot.priority == chosen->priority && slot.playOrder < chosen->playOrder)))
                chosen = &slot;
        if (chosen == nullptr)
            return kErrChannelAlloc;
        FreeSlot(*chosen);
    }
    auto index = static_cast<uint32_t>(chosen - slots.data());
    Decoder* decoder = nullptr;
    if (sound && !sound->compressed.empty())
    {
        Result result = kOK;
        // Each play of a compressed sample decodes for itself, so several can run at different
        // positions. The known type is passed as the suggestion, to be tried first.
        CreateSoundInfo point = sound->info;
        point.length = static_cast<unsigned>(sound->compressed.size());
        ByteSource* source = OpenByteSource(reinterpret_cast<const char*>(sound->compressed.data()), kModeOpenMemoryPoint, &point, &result);
        if (source)
            decoder = OpenDecoder(source, sound->format.type, (sound->mode & kModeOpenRaw) != 0, &point, &result);
        if (decoder == nullptr)
            return result != kOK ? result : kErrFormat;
    }
    if (sound && sound->stream)
    {
        // A stream plays once at a time: a new play takes it over from the start.
        if (sound->streamChannel != UINT32_MAX && slots[sound->streamChannel].inUse)
            FreeSlot(slots[sound->streamChannel]);
        sound->stream->SeekFrame(0);
        sound->streamChannel = index;
    }
    ChannelSlot& slot = *chosen;
    // Inserted in slot order, since FreeSlot searches playing as a sorted list. The slot is filled
    // only after everything that can fail, so an error above does not leave one half in use.
    playing.insert(std::lower_bound(playing.begin(), playing.end(), index), index); // within its capacity
    slot.inUse = true;
    slot.paused = paused;
    slot.sound = sound;
    slot.sourceDSP = dsp;
    slot.group = master;
    slot.decoder = decoder;
    slot.ownsDecoder = decoder != nullptr;
    slot.volume = sound ? sound->defaultVolume : 1.0f;
    slot.frequency = sound ? sound->defaultFrequency : static_cast<float>(sampleRate);
    slot.mode = sound ? sound->mode : 0;
    slot.priority = priority;
    slot.playOrder = ++playCounter;
    // The handle carries the generation the slot has now; the next FreeSlot raises it and so ends
    // the handle.
    channel->m_System = this;
    channel->m_Slot = index;
    channel->m_Generation = slot.generation;
    return kOK;
}

Result System::PlaySound(Sound* sound, bool paused, Channel* channel)
{
    AUDIOKIT_SEAM(kOpPlaySound);
    SystemImpl* self = Impl(this);
    if (sound == nullptr || channel == nullptr)
        return kErrInvalidParam;
    return Guarded([&]() -> Result {
        Lock hold(self->lock);
        return self->StartChannel(static_cast<SoundImpl*>(sound), nullptr, paused, channel);
    });
}

Result System::PlayDSP(DSP* dsp, bool paused, Channel* channel)
{
    AUDIOKIT_SEAM(kOpPlaySound);
    SystemImpl* self = Impl(this);
    if (dsp == nullptr || channel == nullptr)
        return kErrInvalidParam;
    return Guarded([&]() -> Result {
        Lock hold(self->lock);
        // Played without a sound: the channel has no position or length, runs at the output rate
        // and goes on until it is stopped, stolen or the unit is released.
        return self->StartChannel(nullptr, static_cast<DSPImpl*>(dsp), paused, channel);
    });
}

// ---- Channel handles.
#define AUDIOKIT_CHANNEL(slotName)                                                                                     \
    if (m_System == nullptr)                                                                                           \
        return kErrInvalidHandle;                                                                                      \
    SystemImpl* system_ = static_cast<SystemImpl*>(m_System);                                                          \
    Lock hold_(system_->lock);                                                                                         \
    ChannelSlot* slotName = system_->Slot(*this);                                                                      \
    if (slotName == nullptr)                                                                                           \
        return kErrInvalidHandle

Result Channel::IsPlaying(bool* playing) const
{
    *playing = false;
    // The macro takes the kit lock and turns the handle into its slot, returning kErrInvalidHandle
    // if the play is over. Its lock object lives to the end of the method, so the slot can't
    // change underneath. A paused channel still counts as playing.
    AUDIOKIT_CHANNEL(slot);
    *playing = !slot->ended;
    return kOK;
}

Result Channel::GetPaused(bool* paused) const
{
    AUDIOKIT_CHANNEL(slot);
    *paused = slot->paused;
    return kOK;
}

Result Channel::SetPaused(bool paused)
{
    AUDIOKIT_CHANNEL(slot);
    slot->paused = paused;
    return kOK;
}

Result Channel::Stop()
{
    AUDIOKIT_CHANNEL(slot);
    // The handle stops resolving from here on, so a second Stop gives kErrInvalidHandle.
    system_->FreeSlot(*slot);
    return kOK;
}

Result Channel::SetVolume(float volume)
{
    AUDIOKIT_CHANNEL(slot);
    slot->volume = CleanVolume(volume);
    return kOK;
}

Result Channel::GetVolume(float* volume) const
{
    AUDIOKIT_CHANNEL(slot);
    *volume = slot->volume;
    return kOK;
}

Result Channel::SetFrequency(float frequency)
{
    if (!std::isfinite(frequency))
        return kErrInvalidFloat;
    AUDIOKIT_CHANNEL(slot);
    bool decoded = slot->sound && (slot->sound->stream || slot->decoder);
    if (frequency < 0 && decoded)
        return kErrUnsupported; // decoded sounds play forwards only
    slot->frequency = frequency;
    // Backward play from the very start would end at once, so it begins at the last frame: 999 for
    // a sample of 1000. A position other than 0 is kept.
    if (frequency < 0 && slot->position == 0 && slot->sound)
    {
        size_t frames = slot->sound->samples.size() / static_cast<size_t>(slot->sound->format.channels);
        slot->position = frames > 0 ? static_cast<double>(frames - 1) : 0;
    }
    return kOK;
}

Result Channel::GetFrequency(float* frequency) const
{
    AUDIOKIT_CHANNEL(slot);
    *frequency = slot->frequency;
    return kOK;
}

Result Channel::SetMode(uint32_t mode)
{
    AUDIOKIT_CHANNEL(slot);
    if (mode & (kModeLoopOff | kModeLoopNormal))
        slot->mode = (slot->mode & ~(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
    if (mode & (kMode2D | kMode3D))
        slot->mode = (slot->mode & ~(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
    return kOK;
}

Result Channel::GetMode(uint32_t* mode) const
{
    AUDIOKIT_CHANNEL(slot);
    *mode = slot->mode;
    return kOK;
}

Result Channel::SetPriority(int priority)
{
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    AUDIOKIT_CHANNEL(slot);
    slot->priority = priority;
    return kOK;
}

Result Channel::SetChannelGroup(ChannelGroup* group)
{
    AUDIOKIT_CHANNEL(slot);
    // A null group means the master, so a channel can be sent back there without looking it up.
    slot->group = group ? static_cast<GroupImpl*>(group) : system_->master;
    return kOK;
}

Result Channel::SetDelay(uint64_t startClock)
{
    AUDIOKIT_CHANNEL(slot);
    // An absolute time on the system's clock, as GetDSPClock reports it. A time already past
    // starts the channel with the next block.
    slot->startClock = startClock;
    return kOK;
}

Result Channel::GetDelay(uint64_t* startClock) const
{
    AUDIOKIT_CHANNEL(slot);
    *startClock = slot->startClock;
    return kOK;
}

Result Channel::SetPosition(uint32_t frame)
{
    AUDIOKIT_CHANNEL(slot);
    // A position equal to the length is allowed; the next read then finds the end and either stops
    // or loops. Channels playing a unit have no position.
    if (slot->sound == nullptr || frame > slot->sound->format.lengthFrames)
        return kErrInvalidPosition;
    // Only the number changes here. The decoder catches up at the next mix, when FetchFrame seeks
    // back or decodes forwards.
    slot->position = frame;
    return kOK;
}

Result Channel::GetPosition(uint32_t* frame) const
{
    AUDIOKIT_CHANNEL(slot);
    *frame = static_cast<uint32_t>(slot->position);
    return kOK;
}

Result Channel::AddDSP(DSP* dsp)
{
    auto* unit = static_cast<DSPImpl*>(dsp);
    if (unit == nullptr)
        return kErrInvalidParam;
    AUDIOKIT_CHANNEL(slot);
    // The same rule as for groups: a unit in a chain has to be removed first. The channel pointer
    // set below stays good until FreeSlot clears it, as the slots do not move.
    if (unit->group || unit->channel)
        return kErrDSPConnection;
    return Guarded([&]() -> Result {
        slot->dsps.push_back(unit);
        unit->channel = slot;
        return kOK;
    });
}

Result Channel::GetCurrentSound(Sound** sound) const
{
    AUDIOKIT_CHANNEL(slot);
    *sound = slot->sound;
    return kOK;
}

// Generates a setter and getter pair that takes values as they are. The field is reached through
// the resolved slot, so both fail on an ended channel.
#define AUDIOKIT_CHANNEL_FIELD(Setter, Getter, Type, field)                                                            \
    Result Channel::Setter(Type value)                                                                                 \
    {                                                                                                                  \
        AUDIOKIT_CHANNEL(slot);                                                                                        \
        slot->field = value;                                                                                           \
        return kOK;                                                                                                    \
    }                                                                                                                  \
    Result Channel::Getter(Type* value) const                                                                          \
    {                                                                                                                  \
        AUDIOKIT_CHANNEL(slot);                                                                                        \
        *value = slot->field;                                                                                          \
        return kOK;                                                                                                    \
    }
AUDIOKIT_CHANNEL_FIELD(SetUserData, GetUserData, void*, userData)
AUDIOKIT_CHANNEL_FIELD(SetMute, GetMute, bool, mute)
#undef AUDIOKIT_CHANNEL_FIELD

// A float setting: a NaN or infinity is refused, the rest clamped to the range.
#define AUDIOKIT_CHANNEL_FLOAT(Setter, Getter, field, low, high)                                                       \
    Result Channel::Setter(float value)                                                                                \
    {                                                                                                                  \
        if (!std::isfinite(value))                                                                                     \
            return kErrInvalidFloat;                                                                                   \
        AUDIOKIT_CHANNEL(slot);                                                                                        \
        slot->field = std::clamp(value, low, high);                                                                    \
        return kOK;                                                                                                    \
    }                                                                                                                  \
    Result Channel::Getter(float* value) const                                                                         \
    {                                                                                                                  \
        AUDIOKIT_CHANNEL(slot);                                                                                        \
        *value = slot->field;                                                                                          \
        return kOK;                                                                                                    \
    }
AUDIOKIT_CHANNEL_FLOAT(SetPan, GetPan, pan, -1.0f, 1.0f)
AUDIOKIT_CHANNEL_FLOAT(Set3DDopplerLevel, Get3DDopplerLevel, dopplerLevel, 0.0f, 5.0f)
AUDIOKIT_CHANNEL_FLOAT(Set3DPanLevel, Get3DPanLevel, panLevel, 0.0f, 1.0f)
AUDIOKIT_CHANNEL_FLOAT(Set3DSpread, Get3DSpread, spread, 0.0f, 360.0f)
#undef AUDIOKIT_CHANNEL_FLOAT


Result Channel::Set3DAttributes(const float* position, const float* velocity)
{
    // The vectors are checked before the handle is resolved, so a bad value is reported even for a
    // dead channel. A null vector keeps the old one.
    if (!Finite3(position) || !Finite3(velocity))
        return kErrInvalidFloat;
    AUDIOKIT_CHANNEL(slot);
    if (position)
        std::memcpy(slot->position3D, position, sizeof(slot->position3D));
    if (velocity)
        std::memcpy(slot->velocity3D, velocity, sizeof(slot->velocity3D));
    return kOK;
}

Result Channel::Get3DAttributes(float* position, float* velocity) const
{
    AUDIOKIT_CHANNEL(slot);
    if (position)
        std::memcpy(position, slot->position3D, sizeof(slot->position3D));
    if (velocity)
        std::memcpy(velocity, slot->velocity3D, sizeof(slot->velocity3D));
    return kOK;
}

Result Channel::Set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance))
        return kErrInvalidFloat;
    // Equal distances are allowed. Both values are checked before either is stored, so a refused
    // call changes nothing.
    if (minDistance < 0 || maxDistance < minDistance)
        return kErrInvalidParam;
    AUDIOKIT_CHANNEL(slot);
    slot->minDistance = minDistance;
    slot->maxDistance = maxDistance;
    return kOK;
}

Result Channel::Get3DMinMaxDistance(float* minDistance, float* maxDistance) const
{
    AUDIOKIT_CHANNEL(slot);
    *minDistance = slot->minDistance;
    *maxDistance = slot->maxDistance;
    return kOK;
}

Result Channel::Set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    if (!std::isfinite(insideAngle) || !std::isfinite(outsideAngle) || !std::isfinite(outsideVolume))
        return kErrInvalidFloat;
    AUDIOKIT_CHANNEL(slot);
    // The angles are full openings in degrees, clamped one by one. An outside angle smaller than
    // the inside one is stored as given, and ChannelGains raises it when it uses it.
    slot->coneInside = std::clamp(insideAngle, 0.0f, 360.0f);
    slot->coneOutside = std::clamp(outsideAngle, 0.0f, 360.0f);
    slot->coneOutsideVolume = std::clamp(outsideVolume, 0.0f, 1.0f);
    return kOK;
}

Result Channel::Get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const
{
    AUDIOKIT_CHANNEL(slot);
    *insideAngle = slot->coneInside;
    *outsideAngle = slot->coneOutside;
    *outsideVolume = slot->coneOutsideVolume;
    return kOK;
}

Result Channel::Set3DConeOrientation(const float* orientation)
{
    if (orientation == nullptr)
        return kErrInvalidParam;
    if (!Finite3(orientation))
        return kErrInvalidFloat;
    AUDIOKIT_CHANNEL(slot);
    // The length of the vector does not matter, as ChannelGains divides by it; a zero vector
    // switches the cone off.
    std::memcpy(slot->coneOrientation, orientation, sizeof(slot->coneOrientation));
    return kOK;
}

Result Channel::SetReverbProperties(const ReverbChannelProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    AUDIOKIT_CHANNEL(slot);
    slot->reverb = *properties;
    // Clamped after the copy, so GetReverbProperties returns the limited values. SendGain reads
    // room at each block, and its floor of -10000 is what turns the send off.
    slot->reverb.room = std::clamp(slot->reverb.room, -10000, 1000);
    slot->reverb.direct = std::clamp(slot->reverb.direct, -10000, 1000);
    return kOK;
}

Result Channel::GetReverbProperties(ReverbChannelProperties* properties) const
{
    if (properties == nullptr)
        return kErrInvalidParam;
    AUDIOKIT_CHANNEL(slot);
    *properties = slot->reverb;
    return kOK;
}
}
