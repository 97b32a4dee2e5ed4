// The kit's side of 64 audio sources under a moving listener: 64 looping mono voices in 3D, each
// attenuated through a rolloff callback (the sources' logarithmic rolloff, min / distance) and
// balanced against the listener, their places and the listener's handed over every frame, one
// block rendered a frame. With a low-pass and a high-pass on every voice, against OpenAL Soft
// rendering 64 positioned sources with an EFX low-pass each through its loopback device (its own
// inverse-distance model, the same distances); without filters, against the float loop a user would
// write applying the same gains and balance.

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include "Platform/AudioKit/AudioKit.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace audiokit;

// Named, so that a unity batch with the mix benchmark keeps the two files' helpers apart.
namespace positioned_voices
{
const int kRate = 44100;
const unsigned kBlock = 1024;
const int kVoices = 64;
const int kFrames = 8; // frames (one block each) in one run of a side
const int kRounds = 8;
const float kMinDistance = 1.0f;

std::vector<float> MonoNoise(size_t frames, uint32_t seed)
{
    std::vector<float> out(frames);
    uint32_t state = seed * 2654435761u + 1;
    for (float& v : out)
    {
        state = state * 1664525u + 1013904223u;
        v = 0.25f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

std::vector<uint8_t> MonoFloatWav(const std::vector<float>& samples)
{
    auto put = [](std::vector<uint8_t>& out, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    put(out, static_cast<uint32_t>(36 + samples.size() * 4), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(out, 16, 4);
    put(out, 3, 2);
    put(out, 1, 2);
    put(out, kRate, 4);
    put(out, kRate * 4, 4);
    put(out, 4, 2);
    put(out, 32, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(out, static_cast<uint32_t>(samples.size() * 4), 4);
    size_t at = out.size();
    out.resize(at + samples.size() * 4);
    std::memcpy(out.data() + at, samples.data(), samples.size() * 4);
    return out;
}

// Where voice v stands at frame f: a ring around the origin, turning slowly.
void VoicePlace(int v, int f, float* place)
{
    const float angle = 6.2831853f * static_cast<float>(v) / kVoices + 0.01f * static_cast<float>(f);
    const float radius = 2.0f + static_cast<float>(v % 8);
    place[0] = radius * std::cos(angle);
    place[1] = 0.0f;
    place[2] = radius * std::sin(angle);
}

// The listener walks along x.
void ListenerPlace(int f, float* place)
{
    place[0] = 0.05f * static_cast<float>(f % 200);
    place[1] = 0.0f;
    place[2] = 0.0f;
}

// The sources' logarithmic rolloff with min 1, as AudioSource::RolloffCallback computes it.
__attribute__((noinline)) float LogRolloff(Channel, float distance)
{
    return std::clamp(kMinDistance / std::max(distance, 0.000001f), 0.0f, 1.0f);
}

struct Voices
{
    System* system = nullptr;
    std::vector<Channel> channels;
    std::vector<std::vector<float>> pcm;
    int frame = 0;
};

void StartVoices(Voices& voices, bool filtered)
{
    CreateSystem(&voices.system);
    voices.system->SetOutput(kOutputNoSoundManual);
    voices.system->SetDSPBufferSize(kBlock, 4);
    voices.system->Init(256, 0, nullptr);
    voices.system->Set3DRolloffCallback(&LogRolloff);
    for (int v = 0; v < kVoices; ++v)
    {
        voices.pcm.push_back(MonoNoise(kRate / 2 + 37 * static_cast<size_t>(v), static_cast<uint32_t>(v + 1)));
        std::vector<uint8_t> wav = MonoFloatWav(voices.pcm.back());
        CreateSoundInfo info;
        info.length = static_cast<unsigned>(wav.size());
        Sound* sound = nullptr;
        voices.system->CreateSound(reinterpret_cast<const char*>(wav.data()), kModeOpenMemory | kModeCreateSample, &info, &sound);
        Channel channel;
        voices.system->PlaySound(sound, true, &channel);
        channel.SetMode(kModeLoopNormal | kMode3D);
        channel.Set3DMinMaxDistance(kMinDistance, 500.0f);
        if (filtered)
        {
            DSP* lowpass = nullptr;
            DSP* highpass = nullptr;
            voices.system->CreateDSPByType(kDSPLowpass, &lowpass);
            voices.system->CreateDSPByType(kDSPHighpass, &highpass);
            lowpass->SetParameter(kLowpassCutoff, 3000);
            highpass->SetParameter(kHighpassCutoff, 200);
            channel.AddDSP(lowpass);
            channel.AddDSP(highpass);
        }
        channel.SetPaused(false);
        voices.channels.push_back(channel);
    }
}

// One frame of ours: the listener and every voice placed, then one block rendered.
void OurFrame(Voices& voices, float* out)
{
    const float zero[3] = {0, 0, 0}, forward[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    float place[3];
    ListenerPlace(voices.frame, place);
    voices.system->Set3DListenerAttributes(0, place, zero, forward, up);
    for (int v = 0; v < kVoices; ++v)
    {
        VoicePlace(v, voices.frame, place);
        voices.channels[static_cast<size_t>(v)].Set3DAttributes(place, zero);
    }
    voices.system->Render(out, kBlock);
    ++voices.frame;
}

void BM_SixtyFourPositionedVoicesWithTwoFilters_VsOpenALPositionedSourcesWithEFX(benchmark::State& state)
{
    Voices voices;
    StartVoices(voices, true);
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate,
                           ALC_MONO_SOURCES, kVoices + 1, ALC_STEREO_SOURCES, 0, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    std::vector<ALuint> buffers(kVoices), sources(kVoices), filters(kVoices);
    alGenBuffers(kVoices, buffers.data());
    alGenSources(kVoices, sources.data());
    alGenFilters(kVoices, filters.data());
    for (int v = 0; v < kVoices; ++v)
    {
        const std::vector<float>& pcm = voices.pcm[static_cast<size_t>(v)];
        alBufferData(buffers[static_cast<size_t>(v)], AL_FORMAT_MONO_FLOAT32, pcm.data(), static_cast<ALsizei>(pcm.size() * 4), kRate);
        alFilteri(filters[static_cast<size_t>(v)], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(filters[static_cast<size_t>(v)], AL_LOWPASS_GAINHF, 0.3f);
        ALuint source = sources[static_cast<size_t>(v)];
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers[static_cast<size_t>(v)]));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcef(source, AL_REFERENCE_DISTANCE, kMinDistance);
        alSourcef(source, AL_MAX_DISTANCE, 500.0f);
        alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(filters[static_cast<size_t>(v)]));
        alSourcePlay(source);
    }
    const bool peerReady = alGetError() == AL_NO_ERROR;
    int peerFrame = 0;
    std::vector<float> ours(kBlock * 2), peer(kBlock * 2);
    auto peerFrames = [&] {
        for (int f = 0; f < kFrames; ++f, ++peerFrame)
        {
            float place[3];
            ListenerPlace(peerFrame, place);
            alListenerfv(AL_POSITION, place);
            for (int v = 0; v < kVoices; ++v)
            {
                VoicePlace(v, peerFrame, place);
                alSourcefv(sources[static_cast<size_t>(v)], AL_POSITION, place);
            }
            alcRenderSamplesSOFT(device, peer.data(), static_cast<ALCsizei>(OpaqueValue(kBlock)));
        }
    };
    if (!peerReady)
        state.SkipWithError("OpenAL Soft refused the peer's set-up");
    else
        PairedSideBySide(
            state, kRounds, kFrames, 1.0,
            [&] {
                for (int f = 0; f < kFrames; ++f)
                    OurFrame(voices, ours.data());
            },
            peerFrames);
    alDeleteSources(kVoices, sources.data());
    alDeleteFilters(kVoices, filters.data());
    alDeleteBuffers(kVoices, buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    voices.system->Release();
}
BENCHMARK(BM_SixtyFourPositionedVoicesWithTwoFilters_VsOpenALPositionedSourcesWithEFX)->UseRealTime();

struct PlainVoice
{
    const float* frames;
    size_t length;
    size_t position;
};

// What a user writes: per voice and block, the rolloff gain and the balance from the listener's
// place, then the mono frames into both sides, wrapping at the end.
__attribute__((noinline)) void MixPlainPositioned(std::vector<PlainVoice>& voices, int frame, float* out, size_t frames)
{
    std::memset(out, 0, frames * 2 * sizeof(float));
    float listener[3];
    ListenerPlace(frame, listener);
    for (size_t v = 0; v < voices.size(); ++v)
    {
        float place[3];
        VoicePlace(static_cast<int>(v), frame, place);
        const float dx = place[0] - listener[0], dy = place[1] - listener[1], dz = place[2] - listener[2];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float gain = LogRolloff(Channel(), distance);
        const float pan = std::clamp(distance > 0 ? dx / distance : 0.0f, -1.0f, 1.0f);
        const float left = gain * std::min(1.0f, 1.0f - pan), right = gain * std::min(1.0f, 1.0f + pan);
        PlainVoice& voice = voices[v];
        size_t done = 0;
        while (done < frames)
        {
            const size_t take = std::min(frames - done, voice.length - voice.position);
            const float* in = voice.frames + voice.position;
            float* target = out + done * 2;
            for (size_t i = 0; i < take; ++i)
            {
                target[2 * i] += left * in[i];
                target[2 * i + 1] += right * in[i];
            }
            done += take;
            voice.position = (voice.position + take) % voice.length;
        }
    }
}

void BM_SixtyFourPositionedVoices_VsPlainFloatLoop(benchmark::State& state)
{
    Voices voices;
    StartVoices(voices, false);
    std::vector<PlainVoice> plain;
    for (const std::vector<float>& pcm : voices.pcm)
        plain.push_back({pcm.data(), pcm.size(), 0});
    int plainFrame = 0;
    std::vector<float> ours(kBlock * 2), peer(kBlock * 2);
    PairedSideBySide(
        state, kRounds, kFrames, 1.3,
        [&] {
            for (int f = 0; f < kFrames; ++f)
                OurFrame(voices, ours.data());
        },
        [&] {
            for (int f = 0; f < kFrames; ++f)
                MixPlainPositioned(plain, plainFrame++, peer.data(), OpaqueValue(static_cast<size_t>(kBlock)));
        });
    voices.system->Release();
}
BENCHMARK(BM_SixtyFourPositionedVoices_VsPlainFloatLoop)->UseRealTime();
}
