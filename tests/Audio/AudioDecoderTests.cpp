// The kit's decoders against the reference tools, sample for sample: fixtures made by sox, oggenc
// and lame; references written by sox (raw float), oggdec and mpg123 -s. Each fixture is decoded
// in memory, kept compressed and streamed, and played at its own rate, where the mix copies frames.

#include "Platform/AudioKit/AudioKit.h"
#include "tests/Audio/AudioTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace audiokit;

namespace ovrintest
{
namespace
{
// Describe uses the enumerator's value as an index into its array of names, so a new kind needs
// its name at the same position there.
enum class Kind
{
    Wav8, Wav16, Wav24, WavFloat, WavExtensible, Vorbis, Mpeg
};

struct Fixture
{
    Kind kind;
    int channels;
    int rate;
};

std::string Describe(const Fixture& f)
{
    const char* names[] = {"wav8", "wav16", "wav24", "wavfloat", "wavext", "ogg", "mp3"};
    return std::string(names[static_cast<int>(f.kind)]) + " " + std::to_string(f.channels) + "ch " + std::to_string(f.rate);
}

// The fixture's bytes and the reference decoding as floats.
bool MakeFixture(const Fixture& f, const TemporaryFolder& folder, std::vector<uint8_t>* bytes, std::vector<float>* reference)
{
    std::string wav = folder.File("source.wav");
    // Stereo fixtures carry a different tone in each channel, so swapped or merged channels show
    // up as mismatches. At the lowest rate, 8000, 0.3 seconds still give 2400 frames, above the
    // 1000 the test insists on.
    std::string synth = f.channels == 1 ? "synth 0.3 sine 440" : "synth 0.3 sine 440 sine 660";
    // The two lossy kinds and the extensible one fall through to 16-bit signed: they start from
    // the same plain source and are converted further down.
    std::string encoding = f.kind == Kind::Wav8 ? "-b 8 -e unsigned-integer" : f.kind == Kind::Wav24 ? "-b 24 -e signed-integer"
                           : f.kind == Kind::WavFloat ? "-b 32 -e floating-point" : "-b 16 -e signed-integer";
    if (!RunCommand("sox -n -r " + std::to_string(f.rate) + " -c " + std::to_string(f.channels) + " " + encoding + " " + wav +
                    " " + synth + " gain -4 2>/dev/null"))
        return false;
    std::string raw = folder.File("reference.raw");
    // The path read back at the end. It stays the sox output for the plain WAV kinds and is
    // replaced by the encoded file for the others.
    std::string file = wav;
    if (f.kind == Kind::WavExtensible)
    {
        file = folder.File("extensible.wav");
        if (!RunCommand("sox " + wav + " -t wavpcm -e signed-integer -b 16 " + file + " 2>/dev/null"))
            return false;
        // sox writes the plain form for 16-bit: build the extensible one from its samples.
        std::vector<uint8_t> plain = ReadFileBytes(file);
        RunCommand("sox " + wav + " -t raw -e floating-point -b 32 " + raw);
        std::vector<uint8_t> floats = ReadFileBytes(raw);
        // Four raw bytes make one float. The samples come from a 16-bit source, so each is a
        // multiple of 1/32768 and can be stored in 16 bits again without loss; that is why they
        // can serve as input and as reference.
        std::vector<float> samples(floats.size() / 4);
        std::memcpy(samples.data(), floats.data(), floats.size());
        *bytes = MakeWav(samples, f.channels, f.rate, 16, false, true);
        *reference = samples;
        return true;
    }
    // A lossy codec doesn't give the source back, so the reference is the tool's decoding of the
    // encoded file and not the WAV it was made from.
    if (f.kind == Kind::Vorbis)
    {
        file = folder.File("clip.ogg");
        if (!RunCommand("oggenc -Q -o " + file + " " + wav) || !RunCommand("oggdec -Q -R -o " + raw + " " + file))
            return false;
    }
    else if (f.kind == Kind::Mpeg)
    {
        file = folder.File("clip.mp3");
        if (!RunCommand("lame --quiet " + wav + " " + file) || !RunCommand("mpg123 -q -s " + file + " > " + raw))
            return false;
    }
    else if (!RunCommand("sox " + wav + " -t raw -e floating-point -b 32 " + raw))
        return false;
    *bytes = ReadFileBytes(file);
    std::vector<uint8_t> rawBytes = ReadFileBytes(raw);
    reference->clear();
    if (f.kind == Kind::Vorbis || f.kind == Kind::Mpeg)
    {
        // Both tools write 16-bit little-endian samples. The cast to int16_t brings back the sign:
        // bytes 0x00 0x80 make 0x8000, which is -32768 and so -1.0. Testing i + 1 against the size
        // skips an odd last byte and copes with empty output, where size() - 1 would wrap.
        for (size_t i = 0; i + 1 < rawBytes.size(); i += 2)
            reference->push_back(static_cast<int16_t>(rawBytes[i] | (rawBytes[i + 1] << 8)) / 32768.0f);
    }
    else
    {
        // sox already wrote 32-bit floats here, so the bytes are taken over without any scaling.
        reference->resize(rawBytes.size() / 4);
        std::memcpy(reference->data(), rawBytes.data(), rawBytes.size());
    }
    return true;
}

// Each row costs three decodes, one for each load mode. Channel counts must stay at 1 or 2,
// because the comparison with the stereo mix reads no further reference channel.
const Fixture kFixtures[] = {
    {Kind::Wav8, 1, 8000},      {Kind::Wav16, 2, 22050},   {Kind::Wav24, 1, 48000},   {Kind::WavFloat, 2, 44100},
    {Kind::WavExtensible, 2, 32000}, {Kind::Vorbis, 1, 44100}, {Kind::Vorbis, 2, 22050}, {Kind::Vorbis, 1, 8000},
    {Kind::Mpeg, 1, 44100},     {Kind::Mpeg, 2, 48000},    {Kind::Mpeg, 1, 16000},
};

TEST(AudioDecoders, EveryFormatDecodesAsItsReferenceToolInEveryLoadMode)
{
    for (const Fixture& f : kFixtures)
    {
        // MakeFixture uses fixed file names, so each fixture gets a folder of its own and can't
        // read what an earlier one left.
        TemporaryFolder folder;
        std::vector<uint8_t> bytes;
        std::vector<float> reference;
        ASSERT_TRUE(MakeFixture(f, folder, &bytes, &reference)) << Describe(f);
        // The reference is interleaved: 600 stereo samples are 300 frames.
        size_t frames = reference.size() / static_cast<size_t>(f.channels);
        // Without this floor, a tool that wrote nothing would give zero frames and the sample
        // comparison below would pass without comparing anything.
        ASSERT_GT(frames, 1000u) << Describe(f);
        const uint32_t modes[] = {kModeOpenMemory | kModeCreateSample, kModeOpenMemory | kModeCreateCompressedSample,
                                  kModeOpenMemory | kModeCreateStream};
        for (uint32_t mode : modes)
        {
            // The output runs at the fixture's own rate. At any other rate the mix would
            // interpolate between frames and the exact comparison could not hold.
            KitSystem kit(kOutputNoSoundManual, 1024, kLoopbackFloat, f.rate);
            Sound* sound = kit.SoundFromBytes(bytes, mode);
            ASSERT_NE(sound, nullptr) << Describe(f) << " mode " << mode;
            int type = 0, format = 0, channels = 0, bits = 0;
            sound->GetFormat(&type, &format, &channels, &bits);
            EXPECT_EQ(channels, f.channels) << Describe(f);
            // The container decides the type, so every WAV variant, the extensible one included,
            // reports the same one.
            int expectedType = f.kind == Kind::Vorbis ? kSoundOggVorbis : f.kind == Kind::Mpeg ? kSoundMPEG : kSoundWAV;
            EXPECT_EQ(type, expectedType) << Describe(f);
            // The compressed kinds report 16 bits, as do the plain 16-bit and the extensible WAV.
            int expectedBits = f.kind == Kind::Wav8 ? 8 : f.kind == Kind::Wav24 ? 24 : f.kind == Kind::WavFloat ? 32 : 16;
            EXPECT_EQ(bits, expectedBits) << Describe(f);
            float frequency = 0;
            sound->GetDefaults(&frequency, nullptr, nullptr, nullptr);
            EXPECT_EQ(frequency, static_cast<float>(f.rate)) << Describe(f);
            unsigned length = 0;
            sound->GetLength(&length, false);
            // The length must be the reference tool's frame count in the compressed and streamed
            // modes as well, where the sound isn't held as decoded samples.
            EXPECT_EQ(length, frames) << Describe(f) << " mode " << mode;
            Channel channel;
            ASSERT_EQ(kit->PlaySound(sound, false, &channel), kOK);
            // The 64 frames beyond the sound are there for the silence check that closes the loop.
            std::vector<float> mix = kit.Render(static_cast<unsigned>(frames) + 64);
            size_t mismatches = 0;
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    // A mono sound is expected unchanged on both outputs. For frame 10 and the
                    // right output, stereo reads reference[21] and mono reads reference[10].
                    float expected = reference[i * f.channels + (f.channels == 1 ? 0 : c)];
                    // The counter moves only on a mismatch, because && evaluates it last. The
                    // first three are printed in detail and the rest are only counted, so one
                    // broken decoder doesn't flood the log.
                    if (mix[i * 2 + c] != expected && mismatches++ < 3)
                        ADD_FAILURE() << Describe(f) << " mode " << mode << " frame " << i << ": " << mix[i * 2 + c]
                                      << " against " << expected;
                }
            EXPECT_EQ(mismatches, 0u) << Describe(f) << " mode " << mode;
            for (size_t i = frames * 2; i < mix.size(); ++i)
                ASSERT_EQ(mix[i], 0.0f) << Describe(f) << " past the end";
        }
    }
}

TEST(AudioDecoders, BadBytesGiveAResultCodeAndNoSound)
{
    KitSystem kit;
    // 100 mono frames of 16 bits, so exactly 200 bytes of samples at the end of the file; the
    // patch further down counts back from there.
    std::vector<uint8_t> wav = MakeWav(std::vector<float>(100, 0.5f), 1, 44100, 16);
    struct Row
    {
        std::string name;
        std::vector<uint8_t> bytes;
        Result result;
    } rows[] = {
        {"no format chunk", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0}, kErrFormat},
        {"random bytes", std::vector<uint8_t>(300, 0x5A), kErrFormat},
        {"a truncated header", std::vector<uint8_t>(wav.begin(), wav.begin() + 30), kErrFileEOF},
        {"an Ogg page of nothing", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0}, kErrFormat},
    };
    for (const Row& row : rows)
    {
        CreateSoundInfo info;
        info.length = static_cast<unsigned>(row.bytes.size());
        Sound* sound = nullptr;
        Result result = kit->CreateSound(reinterpret_cast<const char*>(row.bytes.data()), kModeOpenMemory, &info, &sound);
        EXPECT_NE(result, kOK) << row.name;
        // A failed call must leave the pointer null, so a caller that tests only the pointer is
        // told the same as one that tests the result.
        EXPECT_EQ(sound, nullptr) << row.name;
    }
    // A data size past the end of the file ends at the file's end.
    std::vector<uint8_t> patched = wav;
    // The four bytes just before the samples hold the little-endian data size. Setting the lower
    // two to 0xFF turns 200 into 65535, far more than the file has, while the length must still
    // come out as 200 / 2 = 100 frames.
    patched[patched.size() - 200 - 4] = 0xFF;
    patched[patched.size() - 200 - 3] = 0xFF;
    Sound* sound = kit.SoundFromBytes(patched);
    ASSERT_NE(sound, nullptr);
    unsigned length = 0;
    sound->GetLength(&length, false);
    EXPECT_EQ(length, 100u);
}

TEST(AudioDecoders, AFileRegionMustLieInsideTheFile)
{
    TemporaryFolder folder;
    std::vector<uint8_t> wav = MakeWav(std::vector<float>(500, 0.25f), 1, 44100, 16);
    // The WAV sits behind 100 bytes of padding, so a read that ignored the offset would meet zeros
    // instead of a header.
    std::vector<uint8_t> file(100, 0);
    file.insert(file.end(), wav.begin(), wav.end());
    WriteFileBytes(folder.File("pack.bin"), file);
    // Declared after the folder and therefore destroyed before it, while the file behind the
    // opened stream still exists.
    KitSystem kit;
    // The first region ends exactly at the file's end and is accepted; one byte more is refused.
    // In the last row offset plus size is 0x100000010, which in 32 bits wraps to 0x10 and would
    // seem to lie inside the file, so the bounds check must not add them in 32 bits.
    struct Row
    {
        unsigned offset, size;
        Result result;
    } rows[] = {{100, static_cast<unsigned>(wav.size()), kOK}, {100, static_cast<unsigned>(wav.size()) + 1, kErrFileBad},
                {static_cast<unsigned>(file.size()) + 1, 10, kErrFileBad}, {0xFFFFFFF0u, 0x20, kErrFileBad}};
    for (const Row& row : rows)
    {
        CreateSoundInfo info;
        info.fileOffset = row.offset;
        info.length = row.size;
        Sound* sound = nullptr;
        EXPECT_EQ(kit->CreateSound(folder.File("pack.bin").c_str(), kModeCreateStream, &info, &sound), row.result)
            << row.offset << " " << row.size;
    }
    CreateSoundInfo info;
    Sound* sound = nullptr;
    EXPECT_EQ(kit->CreateSound(folder.File("missing.wav").c_str(), kModeCreateSample, &info, &sound), kErrFileNotFound);
}
}
}
