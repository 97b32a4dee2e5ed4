#pragma once
// The kit's own objects behind the handles of AudioKit.h: its memory, the byte sources and decoders,
// the DSP units and the mix state. Included only by the kit's sources.

#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace audiokit
{
// ---- Memory: everything the kit allocates goes through the installed callbacks.
void* KitAlloc(size_t size, uint32_t type);
void* KitRealloc(void* pointer, size_t size, uint32_t type);
void KitFree(void* pointer, uint32_t type);
// Bytes the kit holds through the callbacks right now (for the leak check at close).
size_t KitBytesInUse();

template <class T, uint32_t Type = kMemoryPersistent>
struct KitAllocator
{
    using value_type = T;
    KitAllocator() = default;
    template <class U>
    KitAllocator(const KitAllocator<U, Type>&) {}
    T* allocate(size_t n)
    {
        void* p = KitAlloc(n * sizeof(T), Type);
        if (p == nullptr)
            throw std::bad_alloc(); // caught at the kit's boundary and answered kErrMemory
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { KitFree(p, Type); }
    template <class U>
    struct rebind { using other = KitAllocator<U, Type>; };
    bool operator==(const KitAllocator&) const { return true; }
    bool operator!=(const KitAllocator&) const { return false; }
};
template <class T, uint32_t Type = kMemoryPersistent>
using KitVector = std::vector<T, KitAllocator<T, Type>>;

template <class T, class... Args>
T* KitNew(uint32_t type, Args&&... args)
{
    void* p = KitAlloc(sizeof(T), type);
    if (p == nullptr)
        return nullptr;
    try
    {
        return new (p) T(static_cast<Args&&>(args)...);
    }
    catch (...)
    {
        KitFree(p, type); // a constructor that runs out of memory leaves no block behind
        throw;
    }
}
template <class T>
void KitDelete(T* object, uint32_t type)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object, type);
}

// ---- The test seam.
bool ShouldFail(KitOperation op, Result* result);

// ---- Byte sources: memory, a file region, the user's file callbacks.
class ByteSource
{
public:
    explicit ByteSource(uint64_t size) : m_Size(size) {}
    virtual ~ByteSource() = default;
    // Bytes read (0 at the end).
    virtual size_t Read(void* buffer, size_t size) = 0;
    // False past the end (the position stays).
    virtual bool Seek(uint64_t position)
    {
        if (position > m_Size)
            return false;
        m_Position = position;
        return true;
    }
    uint64_t Tell() const { return m_Position; }
    uint64_t Size() const { return m_Size; }

protected:
    uint64_t m_Size;
    uint64_t m_Position = 0;
};
// The source made from a creation's name or data and info; result tells why there is none.
ByteSource* OpenByteSource(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Result* result);
void CloseByteSource(ByteSource* source);

// ---- Decoders: interleaved float frames from a byte source.
struct DecodedFormat
{
    int type = kSoundUnknown;
    int format = kFormatNone;
    int channels = 0;
    int bits = 0;
    int rate = 0;
    uint64_t lengthFrames = 0;
};
class Decoder
{
public:
    virtual ~Decoder() { CloseByteSource(m_OwnedSource); }
    void TakeSource(ByteSource* source) { m_OwnedSource = source; }
    // Frames decoded (0 at the end).
    virtual size_t Read(float* frames, size_t frameCount) = 0;
    virtual bool SeekFrame(uint64_t frame) = 0;
    const DecodedFormat& Format() const { return m_Format; }

protected:
    DecodedFormat m_Format;
    ByteSource* m_OwnedSource = nullptr;
};
Decoder* MakeUserDecoder(Sound* sound, const CreateSoundInfo& info);
// Opens the decoder for the source (owned by the decoder afterwards, also on failure). The
// suggested type is tried first; 0 sniffs the bytes. kSoundHardwareMPEG has no decoder here.
Decoder* OpenDecoder(ByteSource* source, int suggestedType, bool raw, const CreateSoundInfo* info, Result* result);
void CloseDecoder(Decoder* decoder);

// ---- DSP units.
struct DSPImpl : DSP
{
    struct SystemImpl* system = nullptr;
    int type = 0;
    float params[16] = {};
    int paramCount = 0;
    std::atomic<bool> bypass{false};
    DSPDescription description;
    struct GroupImpl* group = nullptr;   // the chain it sits in, if any
    struct ChannelSlot* channel = nullptr;
    int channelCount = 0;                // of the state below
    int sampleRate = 0;
    uint64_t frame = 0;                  // n of the equations
    KitVector<double, kMemoryDSPBuffer> state;
    KitVector<float, kMemoryDSPBuffer> line;
    size_t linePosition = 0;
    bool dirty = true;

    // Writes every one of out's frames × channels values (in and out do not overlap).
    void Process(float* in, float* out, unsigned frames, int channels, int sampleRate);
    // A low- or high-pass: its state sized for the layout and its coefficients b0 b1 b2 a1 a2 over a0.
    void PrepareBiquad(int channels, int sampleRate, double* k);
};
DSPImpl* MakeDSP(int type);
bool IsBiquadDSP(const DSPImpl& dsp);
// Two low- or high-passes one after the other in one pass over the frames, with the result of two.
void ProcessBiquadPair(DSPImpl& first, DSPImpl& second, const float* in, float* out, unsigned frames, int channels, int sampleRate);
float ClampDSPParameter(int type, int index, float value, bool* ok);

// ---- Sounds, groups and the channel slots of the mix.
struct SoundImpl : Sound
{
    struct SystemImpl* system = nullptr;
    uint32_t mode = 0;
    DecodedFormat format;
    KitVector<float, kMemorySampleData> samples;         // create-sample
    KitVector<uint8_t, kMemorySampleData> compressed;    // compressed sample: the encoded bytes
    Decoder* stream = nullptr;                           // create-stream
    CreateSoundInfo info;
    bool isUser = false;
    bool fromMemory = false;
    float defaultFrequency = 0;
    float defaultVolume = 1;
    int defaultPriority = 128;
    void* userData = nullptr;
    uint32_t streamChannel = UINT32_MAX;                 // the slot playing the stream
};

struct GroupImpl : ChannelGroup
{
    struct SystemImpl* system = nullptr;
    char name[64] = {};
    GroupImpl* parent = nullptr;
    KitVector<GroupImpl*> children;
    KitVector<DSPImpl*> dsps;
    float volume = 1;
    bool paused = false;
    bool isMaster = false;
};

struct ReverbImpl : Reverb
{
    struct SystemImpl* system = nullptr;
    DSPImpl* unit = nullptr; // the "SFX Reverb" it runs
    float position[3] = {};
    float minDistance = 0, maxDistance = 0;
    bool active = true;
    ReverbProperties properties{};
};

struct ChannelSlot
{
    uint32_t generation = 1;
    bool inUse = false;
    bool paused = false;
    bool ended = false;
    SoundImpl* sound = nullptr;
    DSPImpl* sourceDSP = nullptr;
    GroupImpl* group = nullptr;
    Decoder* decoder = nullptr;      // owned for compressed samples and user sounds' own reads
    bool ownsDecoder = false;
    float volume = 1;
    float frequency = 0;
    uint32_t mode = 0;
    int priority = 128;
    uint64_t startClock = 0;
    double position = 0;             // in source frames
    KitVector<float, kMemoryStreamDecode> window; // decoded frames from windowStart
    uint64_t windowStart = 0;
    bool decoderAtEnd = false;
    KitVector<DSPImpl*> dsps;
    uint64_t playOrder = 0;
    void* userData = nullptr;
    bool mute = false;
    float pan = 0;
    float position3D[3] = {};
    float velocity3D[3] = {};
    float minDistance = 1, maxDistance = 10000;
    float coneInside = 360, coneOutside = 360, coneOutsideVolume = 1;
    float coneOrientation[3] = {};
    float dopplerLevel = 1, panLevel = 1, spread = 0;
    ReverbChannelProperties reverb;
};
}
