#pragma once
// AudioClip: an encoded audio file (Ogg Vorbis, MPEG, WAV or a tracker module) and the kit sound
// made from it, decoded in memory, kept compressed, or streamed from memory, a file region or a
// download. Stream clips keep a pool of sound instances, one per concurrent play.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/Serialize/ResourceImage.h"

#include <mutex>
#include <string>
#include <vector>

// A web download as a clip reads it; the shell's download object stands behind it. The clip holds
// a counted reference. Bytes and progress are read under Lock, also from the kit's threads.
class AudioDownload
{
public:
    virtual ~AudioDownload() = default;
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual std::string GetURL() const = 0;
    virtual std::mutex& Lock() = 0;
    // Under Lock: the bytes so far, the progress (0..1) and whether the download is complete.
    virtual const uint8_t* GetData() const = 0;
    virtual size_t GetSize() const = 0;
    virtual float GetProgress() const = 0;
    virtual bool IsDone() const = 0;
    // The clip made from it (null when none); cleared by the clip's destructor.
    virtual void SetAudioClip(class AudioClip* clip) = 0;
};

// A pair of stream-pool sound and its latest channel.
struct AudioClipStreamInstance
{
    audiokit::Sound* sound = nullptr;
    audiokit::Channel channel;
};

class AudioClip : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioClip, NamedObject, 83)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    enum LoadMode
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamFromDisc = 2,
    };
    enum LoadState
    {
        kLoadReady = 0,
        kLoadNotReady = 3,
    };

    AudioClip(MemoryLabel label, ObjectCreationMode mode);
    ~AudioClip() override;

    void AfterLoad(int mode) override;
    void AfterLoadThreaded() override;

    // The type of a file extension ("ogg" 14, "mp2"/"mp3" 13, "wav" 20, "it" 10, "xm" 21, "s3m" 17,
    // "mod" 12, else 0), in any letter case.
    static int GetTypeFromExtension(const std::string& extension);
    static bool IsSupportedExtension(const std::string& extension);

    uint32_t GetMode() const;
    void FillCreationInfo(audiokit::CreateSoundInfo& info) const;
    bool LoadSound();
    void ReleaseSounds();
    bool EnsureLoaded();
    void ReloadForAudioReset();
    // A paused channel of the clip's sound, or a null channel.
    audiokit::Channel CreateChannel();
    float GetLength() const;
    unsigned GetSampleCount() const;
    void Set3D(bool is3D);
    void SetData(const uint8_t* bytes, size_t size, bool is3D, bool useHardware, int loadMode, int type, int format);
    bool InitFromDownload(AudioDownload* download, bool streamWhileDownloading, bool keepCompressed, int type);
    // Streams from a region of a file instead of holding bytes (the stored form from a resource image).
    void SetStreamedRegion(const std::string& path, uint32_t offset, uint32_t size);
    // Makes the clip script-fed: its PCM comes from the script's reader method (ScriptAudioHooks),
    // lengthSamples frames of channels at frequency, streamed unless stream is false.
    void SetScriptPCMSource(unsigned lengthSamples, int channels, int frequency, bool stream);
    bool IsScriptFed() const { return m_ScriptPCM; }

    // The kit's PCM callbacks of a script-fed clip (the clip is the sound's user data).
    static audiokit::Result PCMReadCallback(audiokit::Sound* sound, void* data, unsigned byteCount);
    static audiokit::Result PCMSetPositionCallback(audiokit::Sound* sound, int subsound, unsigned position, unsigned unit);

    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    bool Is3D() const { return m_3D; }
    int GetLoadMode() const { return m_Stream; }
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetLoadState() const { return m_LoadState; }
    audiokit::Sound* GetSound() const { return m_Sound; }
    const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }
    size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }
    bool IsStream() const { return (m_SoundMode & audiokit::kModeCreateStream) != 0; }

private:
    audiokit::Sound* CreateSound();
    audiokit::Sound* CreateSoundFromDownload();
    void ReadFormat();
    audiokit::Channel PlayFromStreamPool();
    template <class TransferFunction>
    void ReadStreamRegion(TransferFunction& transfer);

    // Serialized, in transfer order.
    int m_Format = 0;
    int m_Type = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int m_Stream = kDecompressOnLoad;
    std::vector<uint8_t> m_AudioData;

    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    audiokit::Sound* m_Sound = nullptr;
    int m_LoadState = kLoadNotReady;
    uint32_t m_SoundMode = 0; // GetMode when the sound was made
    StreamedResourceLocation m_StreamedResource;
    AudioDownload* m_Download = nullptr;
    bool m_FromDownload = false;
    bool m_StreamWhileDownloading = false;
    bool m_KeepCompressed = false;
    std::vector<AudioClipStreamInstance> m_StreamInstances;
    bool m_ReportedSoundFailure = false;
    // A script-fed clip: its length in samples and whether it streams.
    bool m_ScriptPCM = false;
    unsigned m_ScriptPCMLength = 0;
    bool m_ScriptPCMStream = true;
    void* m_ScriptDomain = nullptr;
    bool m_ReportedInstanceLimit = false;
};

void RegisterClassCallbacks_AudioClip();
