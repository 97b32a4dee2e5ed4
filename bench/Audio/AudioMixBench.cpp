// The kit's mix of N playing voices through its channel groups (no DSP) against the loop a user
// would write over the same decoded buffers with the same gains; and 64 Vorbis voices, each with a
// low-pass and an echo, against OpenAL Soft rendering the same decoded PCM as 64 sources with an EFX
// low-pass each and one echo slot, through its loopback device. There both sides mix that PCM: our
// Vorbis sound is decompressed on load. The same voices decoding their Vorbis as they play (a
// compressed sample) go beside it without a goal, for what the decoding costs.

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include "Platform/AudioKit/AudioKit.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace audiokit;

namespace
{
const int kRate = 44100;
const unsigned kBlock = 1024;
const unsigned kRenderFrames = 8 * kBlock; // one render mixes eight blocks
const int kRounds = 8;                     // paired runs of both sides in each iteration

std::vector<float> Noise(size_t count, uint32_t seed)
{
    std::vector<float> out(count);
    uint32_t state = seed * 2654435761u + 1;
    for (float& v : out)
    {
        state = state * 1664525u + 1013904223u;
        v = 0.25f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

std::vector<uint8_t> FloatWav(const std::vector<float>& samples, int channels)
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
    put(out, static_cast<uint32_t>(channels), 2);
    put(out, kRate, 4);
    put(out, static_cast<uint32_t>(kRate * channels * 4), 4);
    put(out, static_cast<uint32_t>(channels * 4), 2);
    put(out, 32, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(out, static_cast<uint32_t>(samples.size() * 4), 4);
    size_t at = out.size();
    out.resize(at + samples.size() * 4);
    std::memcpy(out.data() + at, samples.data(), samples.size() * 4);
    return out;
}

System* ManualSystem()
{
    System* system = nullptr;
    CreateSystem(&system);
    system->SetOutput(kOutputNoSoundManual);
    system->SetDSPBufferSize(kBlock, 4);
    system->Init(512, 0, nullptr);
    return system;
}

Sound* MakeSound(System* system, const std::vector<uint8_t>& bytes, uint32_t mode)
{
    CreateSoundInfo info;
    info.length = static_cast<unsigned>(bytes.size());
    Sound* sound = nullptr;
    system->CreateSound(reinterpret_cast<const char*>(bytes.data()), kModeOpenMemory | mode, &info, &sound);
    return sound;
}

struct PlainVoice
{
    const float* frames;
    size_t length; // frames
    size_t position;
    float gain;
};

// What a user writes: each voice's stereo frames times its gain, summed, wrapping at the end.
__attribute__((noinline)) void MixPlain(std::vector<PlainVoice>& voices, float* out, size_t frames)
{
    std::memset(out, 0, frames * 2 * sizeof(float));
    for (PlainVoice& voice : voices)
    {
        size_t done = 0;
        while (done < frames)
        {
            size_t take = std::min(frames - done, voice.length - voice.position);
            const float* in = voice.frames + voice.position * 2;
            float* target = out + done * 2;
            for (size_t i = 0; i < take * 2; ++i)
                target[i] += voice.gain * in[i];
            done += take;
            voice.position = (voice.position + take) % voice.length;
        }
    }
}

void BM_MixVoicesThroughGroups_VsPlainFloatLoop(benchmark::State& state)
{
    const int voiceCount = static_cast<int>(state.range(0));
    System* system = ManualSystem();
    ChannelGroup* master = nullptr;
    system->GetMasterChannelGroup(&master);
    ChannelGroup* groups[4] = {};
    for (int g = 0; g < 4; ++g)
    {
        system->CreateChannelGroup("voices", &groups[g]);
        master->AddGroup(groups[g]);
    }
    std::vector<std::vector<float>> buffers;
    std::vector<PlainVoice> plain;
    for (int v = 0; v < voiceCount; ++v)
        buffers.push_back(Noise(2 * (kRate / 2 + 37 * v), static_cast<uint32_t>(v + 1)));
    for (int v = 0; v < voiceCount; ++v)
    {
        float gain = 0.5f + 0.001f * static_cast<float>(v);
        Sound* sound = MakeSound(system, FloatWav(buffers[static_cast<size_t>(v)], 2), kModeCreateSample);
        Channel channel;
        system->PlaySound(sound, true, &channel);
        channel.SetMode(kModeLoopNormal);
        channel.SetVolume(gain);
        channel.SetChannelGroup(groups[v % 4]);
        channel.SetPaused(false);
        plain.push_back({buffers[static_cast<size_t>(v)].data(), buffers[static_cast<size_t>(v)].size() / 2, 0, gain});
    }
    std::vector<float> ours(kRenderFrames * 2), peer(kRenderFrames * 2);
    PairedSideBySide(
        state, kRounds, 1, 1.3, [&] { system->Render(ours.data(), kRenderFrames); },
        [&] { MixPlain(plain, peer.data(), OpaqueValue(static_cast<size_t>(kRenderFrames))); });
    state.counters["voices"] = voiceCount;
    system->Release();
}
BENCHMARK(BM_MixVoicesThroughGroups_VsPlainFloatLoop)->Arg(16)->Arg(64)->Arg(256)->UseRealTime();

// ---- 64 filtered Vorbis voices against OpenAL Soft's sources with EFX.
std::vector<uint8_t> VorbisBytes(std::vector<float>* decoded)
{
    char folder[] = "/tmp/ovrin-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return {};
    std::string wav = std::string(folder) + "/tone.wav", ogg = std::string(folder) + "/tone.ogg",
                raw = std::string(folder) + "/tone.raw";
    std::vector<uint8_t> source = FloatWav(Noise(2 * kRate, 5), 2);
    FILE* file = std::fopen(wav.c_str(), "wb");
    std::fwrite(source.data(), 1, source.size(), file);
    std::fclose(file);
    std::string commands = "oggenc -Q -o " + ogg + " " + wav + " && oggdec -Q -R -o " + raw + " " + ogg;
    if (std::system(commands.c_str()) != 0)
        return {};
    auto slurp = [](const std::string& path) {
        std::vector<uint8_t> bytes;
        FILE* in = std::fopen(path.c_str(), "rb");
        for (int c; in && (c = std::fgetc(in)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        if (in)
            std::fclose(in);
        return bytes;
    };
    std::vector<uint8_t> pcm = slurp(raw);
    decoded->clear();
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        decoded->push_back(static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8)) / 32768.0f);
    std::vector<uint8_t> bytes = slurp(ogg);
    std::system(("rm -rf " + std::string(folder)).c_str());
    return bytes;
}

// Ours plays the Vorbis bytes in the given load mode; goal 0 reports without a goal.
void FilteredVorbisVoices(benchmark::State& state, uint32_t loadMode, double goal)
{
    const int voiceCount = 64;
    std::vector<float> decoded;
    std::vector<uint8_t> ogg = VorbisBytes(&decoded);
    if (ogg.empty())
    {
        state.SkipWithError("oggenc/oggdec are needed");
        return;
    }
    // Ours: the Vorbis sound on 64 channels, each through a low-pass and an echo.
    System* system = ManualSystem();
    Sound* sound = MakeSound(system, ogg, loadMode);
    for (int v = 0; v < voiceCount; ++v)
    {
        Channel channel;
        system->PlaySound(sound, true, &channel);
        channel.SetMode(kModeLoopNormal);
        channel.SetVolume(0.05f);
        DSP* lowpass = nullptr;
        DSP* echo = nullptr;
        system->CreateDSPByType(kDSPLowpass, &lowpass);
        system->CreateDSPByType(kDSPEcho, &echo);
        lowpass->SetParameter(kLowpassCutoff, 2000);
        echo->SetParameter(kEchoDelay, 250);
        channel.AddDSP(lowpass);
        channel.AddDSP(echo);
        channel.SetPaused(false);
    }
    // The peer: OpenAL Soft's loopback device, 64 sources of the decoded PCM, an EFX low-pass each
    // and one echo slot they all send to.
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate,
                           ALC_MONO_SOURCES, 0, ALC_STEREO_SOURCES, voiceCount + 1, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    ALuint buffer = 0, slot = 0, effect = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, decoded.data(), static_cast<ALsizei>(decoded.size() * 4), kRate);
    alGenAuxiliaryEffectSlots(1, &slot);
    alGenEffects(1, &effect);
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_ECHO);
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    std::vector<ALuint> sources(voiceCount), filters(voiceCount);
    alGenSources(voiceCount, sources.data());
    alGenFilters(voiceCount, filters.data());
    for (int v = 0; v < voiceCount; ++v)
    {
        alFilteri(filters[static_cast<size_t>(v)], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(filters[static_cast<size_t>(v)], AL_LOWPASS_GAINHF, 0.3f);
        ALuint source = sources[static_cast<size_t>(v)];
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcef(source, AL_GAIN, 0.05f);
        alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(filters[static_cast<size_t>(v)]));
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, AL_FILTER_NULL);
        alSourcePlay(source);
    }
    const bool peerReady = alGetError() == AL_NO_ERROR;
    std::vector<float> ours(kRenderFrames * 2), peer(kRenderFrames * 2);
    if (!peerReady)
        state.SkipWithError("OpenAL Soft refused the peer's set-up");
    else
        PairedSideBySide(
            state, kRounds, 1, goal, [&] { system->Render(ours.data(), kRenderFrames); },
            [&] { alcRenderSamplesSOFT(device, peer.data(), static_cast<ALCsizei>(OpaqueValue(kRenderFrames))); });
    alDeleteSources(voiceCount, sources.data());
    alDeleteFilters(voiceCount, filters.data());
    alDeleteAuxiliaryEffectSlots(1, &slot);
    alDeleteEffects(1, &effect);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    system->Release();
}
void BM_SixtyFourFilteredVorbisVoices_VsOpenALSourcesWithEFX(benchmark::State& state)
{
    FilteredVorbisVoices(state, kModeCreateSample, 1.0);
}
BENCHMARK(BM_SixtyFourFilteredVorbisVoices_VsOpenALSourcesWithEFX)->UseRealTime();

void BM_SixtyFourFilteredVorbisVoicesDecodingAsTheyPlay_VsOpenALSourcesWithEFX(benchmark::State& state)
{
    FilteredVorbisVoices(state, kModeCreateCompressedSample, 0);
}
BENCHMARK(BM_SixtyFourFilteredVorbisVoicesDecodingAsTheyPlay_VsOpenALSourcesWithEFX)->UseRealTime();
}
