#pragma once
// The audio kit: a software mixer in float on one mixer thread (channels → channel groups → DSP
// chains → master), sounds decoded by our WAV reader, libvorbisfile, libmpg123 and libopenmpt, and
// OpenAL Soft as the output (one streaming source with direct channels). The only code in the tree
// that includes OpenAL or a decoder. Calls never throw: every operation answers a Result.
//
// Threads: every call comes from the main thread except where said; the mixer thread (for the
// Render outputs, the thread calling Render) runs DSP read callbacks, the stream thread (the same
// mixer thread here) runs PCM and file callbacks. One kit lock guards the mix state: a call that
// changes it waits for the block being mixed, so releasing a DSP never returns while its read
// callback runs.

#include <cstddef>
#include <cstdint>

namespace audiokit
{
// Result codes; ResultText gives each one's message (every message ends with one blank).
enum Result : int
{
    kOK = 0,
    kErrAlreadyLocked = 1,
    kErrBadCommand = 2,
    kErrChannelAlloc = 4,
    kErrChannelStolen = 5,
    kErrDSPConnection = 10,
    kErrDSPFormat = 11,
    kErrDSPNotFound = 12,
    kErrDSPRunning = 13,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileDiskEjected = 21,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFileUnwanted = 24,
    kErrFormat = 25,
    kErrInitialization = 31,
    kErrInitialized = 32,
    kErrInternal = 33,
    kErrInvalidFloat = 34,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrInvalidPosition = 38,
    kErrInvalidSpeaker = 39,
    kErrMemory = 43,
    kErrNeedsSoftware = 45,
    kErrNotReady = 46,
    kErrOutputAllocated = 51,
    kErrOutputCreateBuffer = 52,
    kErrOutputDriverCall = 53,
    kErrOutputEnumeration = 54,
    kErrOutputFormat = 55,
    kErrOutputInit = 56,
    kErrOutputNoHardware = 57,
    kErrOutputNoSoftware = 58,
    kErrPan = 59,
    kErrOutputDevice = 60,
    kErrPlugin = 61,
    kErrSubsounds = 69,
    kErrTooManyChannels = 72,
    kErrUnimplemented = 73,
    kErrUninitialized = 74,
    kErrUnsupported = 75,
    kErrVersion = 77,
    kErrMusicUninitialized = 93,
    kErrMusicNotFound = 94,
    kErrMusicNoCallback = 95,
};
const int kResultCount = 96;
// "Unknown error." for codes outside the table.
const char* ResultText(int code);

// Output types. kOutputAutoDetect is OpenAL Soft's playback device; kOutputNoSound is our own null
// output, clocked in real time; kOutputLoopback mixes only when Render is called and hands the mix
// to OpenAL Soft's loopback device; kOutputNoSoundManual mixes only when Render is called and hands
// back our own float mix.
enum OutputType : int
{
    kOutputAutoDetect = 0,
    kOutputNoSound = 2,
    kOutputLoopback = 3,
    kOutputNoSoundManual = 4,
};

// Speaker modes; 7 is a stereo matrix encoding of 5.1, which every driver accepts.
enum SpeakerMode : int
{
    kSpeakerRaw = 0,
    kSpeakerMono = 1,
    kSpeakerStereo = 2,
    kSpeakerQuad = 3,
    kSpeakerSurround = 4,
    kSpeaker5Point1 = 5,
    kSpeaker7Point1 = 6,
    kSpeakerStereoMatrix = 7,
};
// Output channels of a speaker mode (0 for an unknown mode).
int SpeakerModeChannels(int mode);

// Creation mode bits.
enum Mode : uint32_t
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeOpenMemoryPoint = 0x10000000,
    kModeAccurateTime = 0x4000,
    kModeMPEGSearch = 0x8000,
    kModeUnicode = 0x01000000,
    kModeIgnoreTags = 0x02000000,
    kModeCustomRolloff = 0x04000000,
    kModeSoftware = 0x40,
};

// Sound types, as stored in clips.
enum SoundType : int
{
    kSoundUnknown = 0,
    kSoundAIFF = 2,
    kSoundIT = 10,
    kSoundMOD = 12,
    kSoundMPEG = 13,
    kSoundOggVorbis = 14,
    kSoundRaw = 16,
    kSoundS3M = 17,
    kSoundUser = 19,
    kSoundWAV = 20,
    kSoundXM = 21,
    kSoundXMA = 22,
    kSoundHardwareMPEG = 24,
};
// Sample formats.
enum SoundFormat : int
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};

// Memory types the memory callbacks are told.
enum MemoryType : uint32_t
{
    kMemoryStreamFile = 1,
    kMemoryStreamDecode = 2,
    kMemorySampleData = 4,
    kMemoryDSPBuffer = 8,
    kMemoryPersistent = 0x200000,
    kMemoryAll = 0xffffffff,
};
using MemoryAllocCallback = void* (*)(unsigned size, uint32_t type);
using MemoryReallocCallback = void* (*)(void* pointer, unsigned size, uint32_t type);
using MemoryFreeCallback = void (*)(void* pointer, uint32_t type);
// Every kit allocation goes through these (16-byte aligned by contract); the decoders' libraries
// keep their own small state in the C heap. Only while no system exists.
Result SetMemoryCallbacks(MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free);
Result SetDebugLevel(int level);

// Built-in DSP types and their parameters. Each unit runs per channel on interleaved float frames
// at the output rate fs; x is the input, y the output, n the frame index since the unit was made.
enum DSPType : int
{
    // Low-pass: biquad, w = 2π·fc/fs with fc = min(cutoff, 0.49·fs), α = sin w / (2Q),
    //   b0 = b2 = (1 − cos w)/2, b1 = 1 − cos w, a0 = 1 + α, a1 = −2 cos w, a2 = 1 − α,
    //   y[n] = (b0·x[n] + b1·x[n−1] + b2·x[n−2] − a1·y[n−1] − a2·y[n−2]) / a0 (in double).
    kDSPLowpass = 3,
    // High-pass: the same biquad with b0 = b2 = (1 + cos w)/2, b1 = −(1 + cos w).
    kDSPHighpass = 5,
    // Echo: d = round(delay·fs/1000) frames, line[n] = x[n] + decay·line[n−d],
    //   y[n] = dry·x[n] + wet·line[n−d] (line is 0 before the unit's first frame).
    kDSPEcho = 6,
    // Distortion: L = min(level, 0.999), k = 2L/(1 − L), y = (1 + k)·x / (1 + k·|x|).
    kDSPDistortion = 8,
    // Chorus: D = delay·fs/1000, for taps i = 0, 1, 2:
    //   d_i[n] = D·(1 + depth·sin(2π·(rate·n/fs + i/3))),
    //   tap_i[n] = x at n − d_i[n], linearly interpolated between whole frames (x = 0 before 0),
    //   y[n] = dry·x[n] + wet1·tap_0[n] + wet2·tap_1[n] + wet3·tap_2[n].
    kDSPChorus = 12,
    // Reverb ("SFX Reverb"), levels in millibels (gain = 10^(mB/2000), −10000 is silence):
    //   dry path y_d = g(dryLevel)·x; early reflection e[n] = g(room + reflections)·x[n − r],
    //   r = reflectionsDelay·fs; tail: the mono sum m = mean of the channels, delayed by
    //   reverbDelay·fs, feeds four parallel feedback combs of lengths c_k (1116, 1188, 1277, 1356
    //   frames at 44.1 kHz, scaled by fs) with gains 10^(−3·c_k/(decayTime·fs)) so that the tail
    //   falls 60 dB in decayTime, then two all-passes (556 and 441 frames, gain 0.5); the tail is
    //   scaled by g(room + reverb)·0.25 and added to every channel. A room of −10000 silences both
    //   wet paths. roomHF, decayHFRatio,
    //   diffusion, density, HFReference, roomLF and LFReference are kept and read back only.
    kDSPSFXReverb = 17,
    kDSPCustom = 1000,
};
enum LowpassParam : int { kLowpassCutoff = 0, kLowpassResonance = 1 };
enum HighpassParam : int { kHighpassCutoff = 0, kHighpassResonance = 1 };
enum EchoParam : int { kEchoDelay = 0, kEchoDecayRatio = 1, kEchoMaxChannels = 2, kEchoDryMix = 3, kEchoWetMix = 4 };
enum DistortionParam : int { kDistortionLevel = 0 };
enum ChorusParam : int
{
    kChorusDryMix = 0, kChorusWetMix1 = 1, kChorusWetMix2 = 2, kChorusWetMix3 = 3,
    kChorusDelay = 4, kChorusRate = 5, kChorusDepth = 6, kChorusFeedback = 7,
};
enum ReverbParam : int
{
    kReverbDryLevel = 0, kReverbRoom = 1, kReverbRoomHF = 2, kReverbDecayTime = 3, kReverbDecayHFRatio = 4,
    kReverbReflectionsLevel = 5, kReverbReflectionsDelay = 6, kReverbLevel = 7, kReverbDelay = 8,
    kReverbDiffusion = 9, kReverbDensity = 10, kReverbHFReference = 11, kReverbRoomLF = 12, kReverbLFReference = 13,
};

class System;
class Sound;
// A reverb's property record, twenty 4-byte fields in this order; levels in millibels.
struct ReverbProperties
{
    int32_t instance;
    int32_t environment;
    float environmentDiffusion;
    int32_t room;
    int32_t roomHF;
    int32_t roomLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    float modulationTime;
    float modulationDepth;
    float hfReference;
    float lfReference;
    float diffusion;
    float density;
    uint32_t flags;
};
static_assert(sizeof(ReverbProperties) == 80);
// A channel's send to the reverb zones: levels in millibels (room −10000 sends nothing).
struct ReverbChannelProperties
{
    int direct = 0;
    int room = 0;
    unsigned flags = 0;
    class DSP* connectionPoint = nullptr;
};
class ChannelGroup;
class DSP;
struct SystemImpl;

// A channel is a handle (slot and generation): a handle whose slot was reused or freed answers
// kErrInvalidHandle.
class Channel
{
public:
    Channel() = default;
    bool IsNull() const { return m_System == nullptr; }
    Result IsPlaying(bool* playing) const;
    Result GetPaused(bool* paused) const;
    Result SetPaused(bool paused);
    Result Stop();
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;
    // A negative frequency plays backwards (from the end when the position is 0).
    Result SetFrequency(float frequency);
    Result GetFrequency(float* frequency) const;
    Result SetMode(uint32_t mode);
    Result GetMode(uint32_t* mode) const;
    Result SetPriority(int priority);
    Result SetChannelGroup(ChannelGroup* group);
    // The channel stays silent until the DSP clock reaches the start clock (frame exact).
    Result SetDelay(uint64_t startClock);
    Result GetDelay(uint64_t* startClock) const;
    Result SetPosition(uint32_t frame);
    Result GetPosition(uint32_t* frame) const;
    // DSPs on a channel see the sound's own channel count, before it is mixed into the group.
    Result AddDSP(DSP* dsp);
    Result GetCurrentSound(Sound** sound) const;
    // What the owner hangs on the channel (the mixer thread may read it in the rolloff callback).
    Result SetUserData(void* userData);
    Result GetUserData(void** userData) const;
    Result SetMute(bool mute);
    Result GetMute(bool* mute) const;
    // −1 (left) .. 1 (right); the balance of the front pair (see Set3DAttributes).
    Result SetPan(float pan);
    Result GetPan(float* pan) const;

    // 3D channels (mode kMode3D) are placed against listener 0. Per block, with p the channel's
    // position, L, f and u the listener's position, forward and up, r = u × f and d = |p − L|:
    //   a = the rolloff callback (channel, d) when installed, else min / max(d, min), clamped to 0..1;
    //   cone: θ = the angle between the cone orientation and L − p (none when the orientation is 0);
    //     c = 1 within inside/2, outsideVolume beyond outside/2, linear between;
    //   pan3 = (d > 0 ? (p − L)·r / d : 0) × (1 − spread/180);
    //   pan = pan2D·(1 − panLevel) + pan3·panLevel, and for 2D channels pan = pan2D;
    //   gain = volume × a × c (0 when muted); the front pair takes gain × min(1, 1 − pan) on the left
    //   and gain × min(1, 1 + pan) on the right, the other speakers the gain.
    // Velocities and the Doppler level are kept and read back only; the reverb properties carry the
    // channel's sends to the reverb zones (room −10000 sends nothing).
    Result Set3DAttributes(const float* position, const float* velocity);
    Result Get3DAttributes(float* position, float* velocity) const;
    Result Set3DMinMaxDistance(float minDistance, float maxDistance);
    Result Get3DMinMaxDistance(float* minDistance, float* maxDistance) const;
    Result Set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result Get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const;
    Result Set3DConeOrientation(const float* orientation);
    Result Set3DDopplerLevel(float level);
    Result Get3DDopplerLevel(float* level) const;
    Result Set3DPanLevel(float level);
    Result Get3DPanLevel(float* level) const;
    Result Set3DSpread(float angle);
    Result Get3DSpread(float* angle) const;
    Result SetReverbProperties(const struct ReverbChannelProperties* properties);
    Result GetReverbProperties(struct ReverbChannelProperties* properties) const;
    bool operator==(const Channel& other) const
    {
        return m_System == other.m_System && m_Slot == other.m_Slot && m_Generation == other.m_Generation;
    }

private:
    friend struct SystemImpl;
    System* m_System = nullptr;
    uint32_t m_Slot = 0;
    uint32_t m_Generation = 0;
};

// File callbacks: a sound opened by name reads through them when installed in the creation info.
using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
using FileCloseCallback = Result (*)(void* handle, void* userData);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void* userData);
using FileSeekCallback = Result (*)(void* handle, unsigned position, void* userData);
// PCM callbacks of a user sound: data receives byteCount bytes of float frames.
using PCMReadCallback = Result (*)(Sound* sound, void* data, unsigned byteCount);
using PCMSetPositionCallback = Result (*)(Sound* sound, int subsound, unsigned position, unsigned unit);

struct CreateSoundInfo
{
    int size = sizeof(CreateSoundInfo);
    unsigned length = 0;          // bytes of memory data, of a file region, or of PCM (user sounds)
    unsigned fileOffset = 0;      // start of a file region
    int numChannels = 0;          // user and raw sounds
    int defaultFrequency = 0;     // user and raw sounds
    int format = kFormatNone;     // user and raw sounds
    unsigned decodeBufferSize = 0;
    int suggestedSoundType = kSoundUnknown;
    int decoderPolicy = 0;        // 1: software decoders only
    void* userData = nullptr;
    PCMReadCallback pcmRead = nullptr;
    PCMSetPositionCallback pcmSetPosition = nullptr;
    FileOpenCallback fileOpen = nullptr;
    FileCloseCallback fileClose = nullptr;
    FileReadCallback fileRead = nullptr;
    FileSeekCallback fileSeek = nullptr;
};

class Sound
{
public:
    Result Release();
    Result GetLength(unsigned* length, bool milliseconds) const;
    // type and format; channels and bits of the decoded data.
    Result GetFormat(int* type, int* format, int* channels, int* bits) const;
    Result GetDefaults(float* frequency, float* volume, float* pan, int* priority) const;
    Result SetDefaults(float frequency, float volume, float pan, int priority);
    Result SetMode(uint32_t mode);
    Result GetMode(uint32_t* mode) const;
    Result GetUserData(void** userData) const;
    Result SetUserData(void* userData);

protected:
    Sound() = default;
    ~Sound() = default;
};

class ChannelGroup
{
public:
    Result Release();
    Result AddGroup(ChannelGroup* child);
    Result GetNumGroups(int* count) const;
    Result GetGroup(int index, ChannelGroup** child) const;
    Result GetParentGroup(ChannelGroup** parent) const;
    Result GetName(char* name, int length) const;
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;
    Result SetPaused(bool paused);
    Result GetPaused(bool* paused) const;
    // Appends to the group's chain: the group's mix runs through its DSPs in the order added.
    Result AddDSP(DSP* dsp);
    Result GetNumDSPs(int* count) const;
    Result Stop();

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

struct DSPState;
// Reads length frames of inChannels interleaved floats and writes outChannels (equal here);
// the output starts as a copy of the input.
using DSPReadCallback = Result (*)(DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);
struct DSPDescription
{
    char name[32] = {};
    unsigned version = 0;
    int channels = 0; // 0: the channels of where it runs
    DSPReadCallback read = nullptr;
    void* userData = nullptr;
};
struct DSPState
{
    DSP* instance;
};

class DSP
{
public:
    // Disconnects and frees the unit; waits for a read callback of it that is running.
    Result Release();
    Result SetParameter(int index, float value);
    Result GetParameter(int index, float* value) const;
    Result GetNumParameters(int* count) const;
    Result SetBypass(bool bypass);
    Result GetBypass(bool* bypass) const;
    Result GetType(int* type) const;
    Result GetUserData(void** userData) const;
    Result Remove();
    // Clears the unit's history (delay lines, filter state, n).
    Result Reset();

protected:
    DSP() = default;
    ~DSP() = default;
};

// A positioned reverb (a reverb zone): an "SFX Reverb" unit (kDSPSFXReverb, dry level −10000, the
// other parameters from the properties) fed by the sends of every 3D channel, each channel's output
// × g(its reverb send room) (room −10000 sends nothing), summed after the channel's own chain and
// before the groups. Its output joins the master mix weighted by the listener's distance d to the
// reverb's position: 1 within the minimum distance, 0 beyond the maximum, (max − d) / (max − min)
// between. An inactive reverb neither takes sends nor sounds; its tail state stays.
class Reverb
{
public:
    Result Release();
    Result Set3DAttributes(const float* position, float minDistance, float maxDistance);
    Result Get3DAttributes(float* position, float* minDistance, float* maxDistance) const;
    Result SetProperties(const ReverbProperties* properties);
    Result GetProperties(ReverbProperties* properties) const;
    Result SetActive(bool active);
    Result GetActive(bool* active) const;

protected:
    Reverb() = default;
    ~Reverb() = default;
};

using SystemCallback = Result (*)(System* system, int callbackType, void* data1, void* data2);
using RolloffCallback = float (*)(Channel channel, float distance);

struct DriverCaps
{
    unsigned caps = 0;
    int minFrequency = 0;
    int maxFrequency = 0;
    int speakerMode = kSpeakerStereo;
};

// Called on the mixer thread with each master block after the output conversion source is made.
using MixObserver = void (*)(const float* frames, unsigned frameCount, int channels, void* userData);

enum LoopbackSampleType : int { kLoopbackFloat = 0, kLoopbackInt16 = 1 };

Result CreateSystem(System** system);

// Sends the playback output (kOutputAutoDetect) to a WAV file through OpenAL Soft's wave-file
// writer instead of a sound device. Only before the process's first OpenAL call; a path with a
// line break is refused (it would add lines to the writer's configuration).
Result SetWaveFileOutput(const char* path);

class System
{
public:
    Result Release();
    Result GetNumDrivers(int* count);
    Result GetDriverName(int id, char* name, int length);
    Result SetOutput(int output);
    Result GetOutput(int* output) const;
    Result GetDriver(int* driver) const;
    Result SetDriver(int driver);
    Result GetDriverCaps(int id, DriverCaps* caps);
    Result SetSpeakerMode(int mode);
    Result GetSpeakerMode(int* mode) const;
    Result SetDSPBufferSize(unsigned length, int count);
    Result GetDSPBufferSize(unsigned* length, int* count) const;
    Result SetStreamBufferSize(unsigned size, unsigned unit);
    // Only before Init: the output rate and the sample type of the loopback device.
    Result SetSoftwareFormat(int sampleRate, int loopbackSampleType);
    Result GetSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) const;
    Result Init(int maxChannels, unsigned flags, void* extraDriverData);
    // Stops every channel and the output; the system can be initialised again.
    Result Close();
    Result Update();
    Result SetCallback(SystemCallback callback);
    Result Set3DRolloffCallback(RolloffCallback callback);
    Result Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result Get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const;
    Result Set3DListenerAttributes(int listener, const float* position, const float* velocity,
                                   const float* forward, const float* up);
    Result Get3DListenerAttributes(int listener, float* position, float* velocity, float* forward, float* up) const;

    Result GetMasterChannelGroup(ChannelGroup** group);
    Result CreateChannelGroup(const char* name, ChannelGroup** group);
    Result CreateSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound);
    Result PlaySound(Sound* sound, bool paused, Channel* channel);
    // Plays a DSP as a source: its read callback fills silence.
    Result PlayDSP(DSP* dsp, bool paused, Channel* channel);
    Result CreateDSPByType(int type, DSP** dsp);
    // Active, at the origin with distances 0 and 0, with preset-off properties (room −10000) until set.
    // Close releases every reverb still made.
    Result CreateReverb(Reverb** reverb);
    Result CreateDSP(const DSPDescription* description, DSP** dsp);
    // Frames mixed since Init.
    Result GetDSPClock(uint64_t* clock) const;
    Result GetChannelsPlaying(int* count) const;

    // Outputs kOutputLoopback and kOutputNoSoundManual: mixes frameCount frames and writes them (the
    // loopback device's sample type, or float). These outputs have no mixer thread: the calling
    // thread is their mixer, one Render at a time. Other outputs: kErrUnsupported.
    Result Render(void* out, unsigned frameCount);
    Result SetMixObserver(MixObserver observer, void* userData);

protected:
    System() = default;
    ~System() = default;
};

// Operations whose failure the test seam can force.
enum KitOperation : int
{
    kOpCreateSystem, kOpGetNumDrivers, kOpSetOutput, kOpGetDriver, kOpGetDriverCaps, kOpSetSpeakerMode,
    kOpSetDSPBufferSize, kOpInit, kOpSetStreamBufferSize, kOpSetCallback, kOpSet3DRolloffCallback,
    kOpGetMasterChannelGroup, kOpCreateChannelGroup, kOpAddGroup, kOpCreateSound, kOpPlaySound,
    kOpCreateDSP, kOpReleaseDSP, kOpSetDriver, kOpCount,
};
namespace testing
{
// The next `times` calls of op fail with result (times −1: every call); kOK clears.
void FailOperation(KitOperation op, Result result, int times = 1);
// The nth creation of a channel group fails (counted from the next call, 0 the first).
void FailChannelGroupCreation(int index, Result result);
// Overrides of what OpenAL reports: a driver count (−1 keeps the real one), the driver's speaker
// mode (−1 keeps), and speaker modes SetSpeakerMode refuses (bit per mode).
void SetDriverCount(int count);
void SetDriverSpeakerMode(int mode);
void RefuseSpeakerModes(unsigned modeMask);
// The output a new system starts with instead of kOutputAutoDetect (−1 restores).
void SetDefaultOutput(int output);
void Reset();
}
}
