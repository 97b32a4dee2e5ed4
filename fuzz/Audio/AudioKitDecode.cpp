// Arbitrary bytes as a kit sound: the WAV reader and the Vorbis, MPEG and tracker open paths, as a
// sample, a compressed sample and a stream, then played for a few blocks. No input may crash or
// read past its bytes; a refused one answers a result code and no sound.

#include "Platform/AudioKit/AudioKit.h"

#include <cstdlib>
#include <vector>

using namespace audiokit;

namespace
{
System* StartOnce()
{
    static System* system = [] {
        System* made = nullptr;
        CreateSystem(&made);
        made->SetOutput(kOutputNoSoundManual);
        made->SetDSPBufferSize(256, 4);
        made->Init(8, 0, nullptr);
        return made;
    }();
    return system;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    System* system = StartOnce();
    if (size < 2)
        return 0;
    // The first byte picks the suggested type and the treatment; the rest is the file. The bytes are
    // copied so that a read past them is caught.
    static const int kTypes[] = {kSoundUnknown, kSoundWAV, kSoundOggVorbis, kSoundMPEG, kSoundIT, kSoundXM, kSoundRaw, kSoundHardwareMPEG};
    static const uint32_t kModes[] = {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream, kModeCreateStream | kModeOpenRaw};
    uint8_t selector = data[0];
    std::vector<uint8_t> file(data + 1, data + size);
    CreateSoundInfo info;
    info.length = static_cast<unsigned>(file.size());
    info.suggestedSoundType = kTypes[selector & 7];
    info.numChannels = 1 + (selector >> 6);
    info.defaultFrequency = 22050;
    info.format = kFormatPCM16;
    Sound* sound = nullptr;
    Result result = system->CreateSound(reinterpret_cast<const char*>(file.data()), kModeOpenMemory | kModes[(selector >> 3) & 3], &info, &sound);
    if ((result == kOK) != (sound != nullptr))
        std::abort();
    if (sound == nullptr)
        return 0;
    int type = 0, format = 0, channels = 0, bits = 0;
    sound->GetFormat(&type, &format, &channels, &bits);
    if (channels < 1 || channels > 32)
        std::abort();
    Channel channel;
    if (system->PlaySound(sound, false, &channel) == kOK)
    {
        channel.SetMode(kModeLoopNormal);
        channel.SetFrequency(selector & 0x20 ? 30000.0f : 44100.0f);
        std::vector<float> out(2 * 700);
        system->Render(out.data(), 700);
    }
    sound->Release();
    return 0;
}
