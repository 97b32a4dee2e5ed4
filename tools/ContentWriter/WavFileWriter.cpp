/*
 * Sizes the data up front from the sample count, writes a fixed 44-byte header, then appends the
 * samples in the order given.
 */
#include "tools/ContentWriter/WavFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::vector<uint8_t> WriteWavFile(const std::vector<float>& samples, int channels, int rate, bool floatSamples)
{
    const uint32_t width = floatSamples ? 4 : 2;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * width);
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    // Low byte first on any host: put(0x0102, 2) appends 02, then 01.
    auto put = [&wav](uint32_t value, uint32_t bytes) {
        for (uint32_t i = 0; i < bytes; ++i)
            wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    auto tag = [&wav](const char* text) { wav.insert(wav.end(), text, text + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(floatSamples ? 3 : 1, 2);
    put(static_cast<uint32_t>(channels), 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate * channels) * width, 4);
    put(static_cast<uint32_t>(channels) * width, 2);
    put(width * 8, 2);
    tag("data");
    put(dataBytes, 4);
    for (float sample : samples)
    {
        if (floatSamples)
        {
            uint32_t bits;
            std::memcpy(&bits, &sample, 4);
            put(bits, 4);
        }
        else
        {
            // Clamped first, so 2.0 gives 32767 and -1 gives -32767, both within 16 bits.
            const long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
            put(static_cast<uint16_t>(static_cast<int16_t>(value)), 2);
        }
    }
    return wav;
}
