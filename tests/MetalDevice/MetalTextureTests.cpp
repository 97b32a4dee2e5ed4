/*
 * Uploads small images through the device and checks what a fake Metal layer then holds: size,
 * pixel format, level count, bytes and logged messages. The fixture tests take an ID from NewID(),
 * upload to it and read the native texture back through Native(), Prop() and fake.Bytes(). The
 * tests that bind textures first open a frame and then empty the log, so that what is logged
 * afterwards comes from the binding. The last test works on the record pool alone, without a
 * device.
 */
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/GfxDevice/TextureDataChecks.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace ovrintest
{
namespace
{
using Bytes = std::vector<uint8_t>;

// Bytes 0, 1, 2, ... of the texture's levels, one after the other.
Bytes Counting(size_t size)
{
    Bytes bytes(size);
    // The values wrap after 255, so byte 256 is 0 again.
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    return bytes;
}

// Adds up the bytes of the first `levels` levels, which is also the offset at which level number
// `levels` starts. For 256 x 256 Alpha8, two levels take 65536 + 16384 = 81920 bytes, and level 2
// begins there. Sides are halved per level and held at 1, so a count beyond the last real level
// adds one-pixel images.
int64_t LevelsSize(int width, int height, int format, int levels)
{
    int64_t size = 0;
    for (int level = 0; level < levels; ++level)
        size += MetalImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
    return size;
}

class MetalTextureTest : public MetalDeviceFixture
{
protected:
    // The textures go first because deleting them needs the device, which belongs to the base
    // fixture. IDs whose upload was refused, or that a test has deleted already, are deleted here
    // too: DeleteTexture has to accept an ID without a record.
    void TearDown() override
    {
        for (TextureID id : ids)
            Device().DeleteTexture(id);
        MetalDeviceFixture::TearDown();
    }
    // Hands out an ID and remembers it for TearDown(). The ID has no native texture until an
    // upload or a registration succeeds, so Native() gives null before that.
    TextureID NewID()
    {
        ids.push_back(Device().AllocateTextureID());
        return ids.back();
    }
    // The caller gets no reference of its own: a test that needs the texture to outlive the next
    // upload has to retain it.
    metal::Id Native(TextureID id) { return MetalLookupNativeTexture(id); }
    std::string Prop(TextureID id, const char* name) { return fake.Property(Native(id), name); }
    // Passes the vector's real size as the byte count, so a test provokes the size check just by
    // giving too short a vector. The last argument, the colour space, is 0 here; the sRGB test
    // calls the device directly to pass 1.
    void Upload(TextureID id, const Bytes& data, int width, int height, int format, int mips, int skip = 0)
    {
        Device().UploadTexture2D(id, 2, data.data(), static_cast<int>(data.size()), width, height, format, mips, 0, skip,
                                 0, 0);
    }

    std::vector<TextureID> ids;
};

// The level that becomes level 0 depends on the requested skip, on the smallest size skipping may
// reach and on the device's limit. With size 256, 9 levels and skip 8, skipping ends at level 5:
// 256 >> 5 = 8 pixels wide, with 9 - 5 = 4 levels left.
TEST_F(MetalTextureTest, LevelSelection)
{
    struct Case
    {
        int size, mips, skip, maxTextureSize;
        int width, levels; // of the texture made
        int firstLevel;    // of the data uploaded as its level 0 (-1: the one-pixel texture)
    };
    const Case cases[] = {
        {256, 9, 8, 4096, 8, 4, 5},  // skipping stops at 8 x 8
        {256, 9, 2, 4096, 64, 7, 2},
        {128, 8, 0, 32, 32, 6, 2},   // too large for the device: levels skipped until it fits
        {128, 1, 0, 32, 1, 1, -1},   // no levels to skip: a single pixel
    };
    const int savedMax = GetGraphicsCaps().maxTextureSize;
    for (const Case& c : cases)
    {
        // The limit has to be in place before the upload, which chooses its first level by it. For
        // 128 with a limit of 32 that is level 2, as 128 >> 2 = 32, leaving 8 - 2 = 6 levels.
        GetGraphicsCaps().maxTextureSize = c.maxTextureSize;
        const TextureID id = NewID();
        const Bytes data = Counting(static_cast<size_t>(LevelsSize(c.size, c.size, kTexFormatAlpha8, c.mips)));
        Upload(id, data, c.size, c.size, kTexFormatAlpha8, c.mips, c.skip);
        ASSERT_NE(Native(id), nullptr) << c.size;
        EXPECT_EQ(Prop(id, "width"), std::to_string(c.width)) << c.skip;
        EXPECT_EQ(Prop(id, "mipmapLevelCount"), std::to_string(c.levels)) << c.skip;
        if (c.firstLevel >= 0)
        {
            // The levels lie one after the other in the data, so the size of those skipped is the
            // offset of the first one kept. Alpha8 has one byte per pixel, which makes width *
            // width the length of that level.
            const size_t offset = static_cast<size_t>(LevelsSize(c.size, c.size, kTexFormatAlpha8, c.firstLevel));
            EXPECT_EQ(fake.Bytes(Native(id), 0), Bytes(data.begin() + offset, data.begin() + offset + size_t(c.width) * c.width));
        }
        else
        {
            EXPECT_EQ(Prop(id, "pixelFormat"), "70");
            EXPECT_EQ(fake.Bytes(Native(id), 0), (Bytes{0x80, 0x80, 0xFF, 0xFF})); // FF 80 80 FF as ARGB, stored RGBA
        }
    }
    GetGraphicsCaps().maxTextureSize = savedMax;
}

// Three-byte formats gain an alpha of 255, ARGB32 is reordered to RGBA, and RGBA32 and BGRA32 keep
// their bytes. ARGB4444 is rotated by four bits within each little-endian 16-bit value: bytes 34
// 12 are 0x1234, which becomes 0x2341 and is stored as 41 23.
TEST_F(MetalTextureTest, FormatsAreConvertedToTheirStoredLayout)
{
    struct Case
    {
        int format;
        Bytes source; // one 2 x 1 image
        int pixelFormat;
        Bytes stored;
    };
    const Case cases[] = {
        {kTexFormatRGB24, {1, 2, 3, 4, 5, 6}, 70, {1, 2, 3, 255, 4, 5, 6, 255}},
        {kTexFormatBGR24, {3, 2, 1, 6, 5, 4}, 70, {1, 2, 3, 255, 4, 5, 6, 255}},
        {kTexFormatARGB32, {9, 1, 2, 3, 8, 4, 5, 6}, 70, {1, 2, 3, 9, 4, 5, 6, 8}},
        {kTexFormatARGB4444, {0x34, 0x12, 0x78, 0x56}, 42, {0x41, 0x23, 0x85, 0x67}}, // 0x1234 -> 0x2341
        {kTexFormatRGBA32, {1, 2, 3, 4, 5, 6, 7, 8}, 70, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kTexFormatBGRA32, {1, 2, 3, 4, 5, 6, 7, 8}, 80, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        const TextureID id = NewID();
        Upload(id, c.source, 2, 1, c.format, 1);
        EXPECT_EQ(Prop(id, "pixelFormat"), std::to_string(c.pixelFormat)) << c.format;
        EXPECT_EQ(fake.Bytes(Native(id), 0), c.stored) << c.format;
        // A sub-rectangle is converted the same way (it used to be written unconverted).
        Device().UploadTextureSubData2D(id, c.source.data() + c.source.size() / 2, int(c.source.size() / 2), 0, 0, 0, 1, 1,
                                        c.format, 0);
        // The rectangle carried the second source pixel to position 0, 0, so the first half of the
        // stored bytes must now equal the second half of the expected ones. For RGB24 the texture
        // then starts with 4 5 6 255 instead of 1 2 3 255.
        EXPECT_EQ(Bytes(fake.Bytes(Native(id), 0).begin(), fake.Bytes(Native(id), 0).begin() + c.stored.size() / 2),
                  Bytes(c.stored.begin() + c.stored.size() / 2, c.stored.end()))
            << c.format;
    }
}

TEST_F(MetalTextureTest, SRGBUploadsUseTheSRGBPixelFormat)
{
    const TextureID id = NewID();
    const Bytes data(16);
    // The final 1 asks for sRGB. The same RGBA32 data with 0 there gives pixel format 70 in the
    // conversion test, so the colour space changes the format and not the layout.
    Device().UploadTexture2D(id, 2, data.data(), 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 1);
    EXPECT_EQ(Prop(id, "pixelFormat"), "71");
}

TEST_F(MetalTextureTest, PVRTCLevelsAreWrittenWithoutRowBytes)
{
    const TextureID id = NewID();
    const Bytes data(static_cast<size_t>(LevelsSize(32, 32, kTexFormatPVRTC_RGBA4, 1)));
    // Drops the messages logged so far, so that the search below sees those of this upload.
    fake.TakeLog();
    Upload(id, data, 32, 32, kTexFormatPVRTC_RGBA4, 1);
    const std::vector<std::string> log = fake.TakeLog();
    // The numbers are the origin 0 0 0, the size 32 32 1, level 0 and slice 0, then the data and
    // the two strides. Metal wants 0 bytes per row for PVRTC data, so a stride worked out as for
    // plain pixels would be an error.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        fake.Name(Native(id)) + " replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage: 0 0 0 32 32 1 0 0 bytes 0 0"),
              log.end());
    EXPECT_EQ(Prop(id, "pixelFormat"), "166");
}

TEST_F(MetalTextureTest, UploadOfAnotherSizeMakesANewTexture)
{
    const TextureID id = NewID();
    Upload(id, Bytes(16 * 16 * 4), 16, 16, kTexFormatRGBA32, 1);
    metal::Id first = Native(id);
    // The extra reference keeps the first texture alive through the next upload. Its address
    // therefore can't be reused for the new texture, and its reference count can still be read
    // afterwards.
    metal::Retain(first);
    Upload(id, Bytes(64 * 64 * 4, 7), 64, 64, kTexFormatRGBA32, 1);
    EXPECT_NE(Native(id), first);
    EXPECT_EQ(fake.References(first), 1); // only the test's own reference is left
    EXPECT_EQ(Prop(id, "width"), "64");
    EXPECT_EQ(fake.Bytes(Native(id), 0), Bytes(64 * 64 * 4, 7));
    metal::Release(first);
    // The same shape again keeps the texture.
    metal::Id second = Native(id);
    // Size, format and levels match the texture in place, so the new bytes go into it and the
    // native object stays the same.
    Upload(id, Bytes(64 * 64 * 4, 9), 64, 64, kTexFormatRGBA32, 1);
    EXPECT_EQ(Native(id), second);
}

// A 2D texture, a cube and a volume of the same size, format and levels are each their own texture:
// faces or layers written into a texture of another type would land outside it.
TEST_F(MetalTextureTest, UploadOfAnotherTypeMakesANewTexture)
{
    const TextureID id = NewID();
    Upload(id, Bytes(4 * 4 * 4), 4, 4, kTexFormatRGBA32, 1);
    const metal::Id flat = Native(id);
    Bytes faces;
    // Each face is filled with its own number, so a face that lands in the wrong slice shows up in
    // the comparison.
    for (uint8_t face = 0; face < 6; ++face)
        faces.insert(faces.end(), 4 * 4 * 4, face);
    // 64 is the size of one face, 4 * 4 pixels of 4 bytes; the data holds six of them, 384 bytes.
    Device().UploadTextureCube(id, faces.data(), int(faces.size()), 64, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_NE(Native(id), flat);
    EXPECT_EQ(Prop(id, "textureType"), "5");
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(fake.Bytes(Native(id), 0, face), Bytes(64, uint8_t(face)));
    // Going back from the cube to a flat texture has to replace the texture as well, although
    // size, format and level count are again the same.
    Upload(id, Bytes(4 * 4 * 4, 3), 4, 4, kTexFormatRGBA32, 1);
    EXPECT_EQ(Prop(id, "textureType"), "2");
    EXPECT_EQ(fake.Bytes(Native(id), 0), Bytes(64, 3));
    EXPECT_EQ(fake.Misuses(), "");
}

TEST_F(MetalTextureTest, BadUploadsAreRefusedWithAnError)
{
    struct Case
    {
        const char* what;
        int width, height, format, mips;
        size_t dataSize;
        const char* message;
    };
    // Each case breaks a single rule, so its message can't come from another check. 16 x 16 RGBA32
    // needs 1024 bytes for one level and 1024 + 256 + 64 + 16 + 4 = 1364 for five. It has no more
    // than those five levels, so nine are too many even with 4096 bytes of data.
    const Case cases[] = {
        {"no pixel format", 4, 4, kTexFormatDXT1, 1, 64, "has no Metal pixel format"},
        {"data too short", 16, 16, kTexFormatRGBA32, 1, 100, "bytes of data"},
        {"levels missing", 16, 16, kTexFormatRGBA32, 5, 16 * 16 * 4, "bytes of data"},
        {"too many levels", 16, 16, kTexFormatRGBA32, 9, 4096, "mip levels"},
    };
    for (const Case& c : cases)
    {
        // A new capture per case keeps a message of an earlier case from satisfying this one.
        LogCapture log;
        const TextureID id = NewID();
        Upload(id, Bytes(c.dataSize), c.width, c.height, c.format, c.mips);
        // A refused first upload leaves the ID without a texture.
        EXPECT_EQ(Native(id), nullptr) << c.what;
        EXPECT_TRUE(log.HasMessageContaining(c.message)) << c.what;
    }
    // Sub-rectangles outside the texture, and of a texture without a record.
    const TextureID id = NewID();
    Upload(id, Bytes(8 * 8 * 4), 8, 8, kTexFormatRGBA32, 1);
    LogCapture log;
    const Bytes rect(16 * 16 * 4);
    // Starting at 4 and 8 wide, the rectangle would end at 12 in a texture of 8. The data is
    // ample, so the position alone is wrong.
    Device().UploadTextureSubData2D(id, rect.data(), int(rect.size()), 0, 4, 4, 8, 8, kTexFormatRGBA32, 0);
    EXPECT_TRUE(log.HasMessageContaining("outside the texture"));
    // Here the rectangle fits, but 2 x 2 RGBA32 needs 16 bytes and 3 are given.
    Device().UploadTextureSubData2D(id, rect.data(), 3, 0, 0, 0, 2, 2, kTexFormatRGBA32, 0);
    EXPECT_TRUE(log.HasMessageContaining("bytes of data"));
    // No upload ever used this ID. The call just has to return; no message is expected of it.
    Device().UploadTextureSubData2D(12345678, rect.data(), int(rect.size()), 0, 0, 0, 2, 2, kTexFormatRGBA32, 0);
}

TEST_F(MetalTextureTest, CubesVolumesAndSubRectanglesWhoseDataDoesNotHoldThemAreRefused)
{
    const TextureID flat = NewID();
    Upload(flat, Bytes(kShortFaceBytes, 0x20), 4, 4, kTexFormatRGBA32, 1);
    // The shared check gets its new IDs, and learns whether a texture was made, through these two
    // callbacks. The flat texture is filled with 0x20 beforehand, so a byte written to it by a
    // refused upload shows in the comparison below.
    ExpectShortTextureDataRefused(
        Device(), flat, [this] { return NewID(); }, [this](TextureID texture) { return Native(texture) != nullptr; });
    EXPECT_EQ(fake.Bytes(Native(flat), 0), Bytes(kShortFaceBytes, 0x20)) << "the texture keeps its texels";
}

// A rectangle is converted as a full upload would be, and what counts is whether the result has
// the texture's layout. RGB24 passes because it turns into RGBA32, while BGRA32 fails although its
// pixels are the same size.
TEST_F(MetalTextureTest, ASubRectangleIsWrittenOnlyInTheTexturesPixelFormat)
{
    struct Case
    {
        int format;
        int colorSpace;
        bool written;
    };
    const Case cases[] = {
        {kTexFormatRGBA32, 0, true},
        {kTexFormatRGBA32, 1, true}, // the sRGB form of the same layout
        {kTexFormatRGB24, 0, true},  // stored as RGBA32
        {kTexFormatRGB565, 0, false},
        {kTexFormatARGB4444, 0, false},
        {kTexFormatBGRA32, 0, false}, // same size, other channel order
    };
    for (const Case& c : cases)
    {
        const TextureID id = NewID();
        Upload(id, Bytes(8 * 8 * 4), 8, 8, kTexFormatRGBA32, 1);
        LogCapture log;
        // 16 bytes are enough for 2 x 2 pixels in each of the formats listed, so a refusal is due
        // to the format and not to the size.
        const Bytes rect(2 * 2 * 4, 7);
        Device().UploadTextureSubData2D(id, rect.data(), int(rect.size()), 0, 1, 1, 2, 2, c.format, c.colorSpace);
        EXPECT_EQ(log.HasMessageContaining("does not match the texture's pixel format"), !c.written) << c.format;
        // The first byte of the pixel at 1, 1 is at (1 * 8 + 1) * 4 = 36. The texture starts out
        // all zero, so a value other than 0 there means the rectangle was written.
        EXPECT_EQ(fake.Bytes(Native(id), 0)[(1 * 8 + 1) * 4] != 0, c.written) << c.format;
        EXPECT_EQ(fake.Misuses(), "") << c.format;
    }
}

TEST_F(MetalTextureTest, CubeMapLeavesOutLevelsBelowTheFormatsBlock)
{
    const TextureID id = NewID();
    // The data holds all 11 levels of each face, 1024 down to 1, including the four that the
    // texture leaves out.
    const int faceBytes = static_cast<int>(LevelsSize(1024, 1024, kTexFormatPVRTC_RGB4, 11));
    const Bytes data(size_t(faceBytes) * 6);
    Device().UploadTextureCube(id, data.data(), int(data.size()), faceBytes, 1024, kTexFormatPVRTC_RGB4, 11, 0, 0);
    EXPECT_EQ(Prop(id, "textureType"), "5");
    EXPECT_EQ(Prop(id, "mipmapLevelCount"), "7"); // 1024 down to 16
    EXPECT_EQ(Prop(id, "pixelFormat"), "162");
}

TEST_F(MetalTextureTest, CubeFacesAndVolumeLayersLandInTheirSlices)
{
    const TextureID cube = NewID();
    Bytes faces;
    for (uint8_t face = 0; face < 6; ++face)
        faces.insert(faces.end(), 4 * 4 * 4, face);
    Device().UploadTextureCube(cube, faces.data(), int(faces.size()), 64, 4, kTexFormatRGBA32, 1, 0, 0);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(fake.Bytes(Native(cube), 0, face), Bytes(64, uint8_t(face)));
    const TextureID volume = NewID();
    Bytes layers;
    for (uint8_t z = 0; z < 3; ++z)
        layers.insert(layers.end(), 2 * 2, uint8_t(10 + z));
    // The layers hold 10, 11 and 12, four Alpha8 bytes each, so the slice read back tells which
    // layer was put there.
    Device().UploadTexture3D(volume, layers.data(), int(layers.size()), 2, 2, 3, kTexFormatAlpha8, 1, 0);
    EXPECT_EQ(Prop(volume, "textureType"), "7");
    for (int z = 0; z < 3; ++z)
        EXPECT_EQ(fake.Bytes(Native(volume), 0, z), Bytes(4, uint8_t(10 + z)));
}

TEST_F(MetalTextureTest, SamplersAreCachedPerKeyAndBoundOncePerUnit)
{
    const TextureID id = NewID();
    Upload(id, Bytes(16), 2, 2, kTexFormatRGBA32, 1);
    // Filter 2, wrap 0 and anisotropy 20. The sampler is expected to be set to 16, so the
    // requested anisotropy is capped.
    Device().SetTextureParams(id, 2, 2, 0, 20, true, 0);
    // A binding needs an open frame and an encoder: PrepareFrame(), BeginFrame() and
    // BeforeDrawCall() run in that order, and the messages they cause are dropped before the calls
    // under test.
    platform->PrepareFrame();
    Device().BeginFrame();
    Device().BeforeDrawCall();
    fake.TakeLog();
    Device().SetTexture(2, 3, 4, id, 2, 0.0f);
    Device().SetTexture(2, 3, 4, id, 2, 0.0f); // cached: no second message
    const std::vector<std::string> log = fake.TakeLog();
    auto has = [&log](const std::string& text) {
        return std::any_of(log.begin(), log.end(), [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("setMipFilter: 2"));
    EXPECT_TRUE(has("setMinFilter: 1"));
    EXPECT_TRUE(has("setMaxAnisotropy: 16"));
    EXPECT_TRUE(has("setSAddressMode: 2"));
    EXPECT_TRUE(has("setLabel: \"Sampler_flt2_wrap0\""));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.find("setFragmentTexture:atIndex:") != std::string::npos; }), 1);
    EXPECT_TRUE(has("setFragmentSamplerState:atIndex: samplerState1 4"));
    // New parameters reach the encoder only once the cache entry changes.
    Device().SetTextureParams(id, 2, 0, 1, 0, false, 0);
    Device().SetTexture(2, 3, 4, id, 2, 0.0f);
    // The parameters changed, but the same texture is still cached for this unit, so neither call
    // sends a message.
    EXPECT_TRUE(fake.TakeLog().empty());
    // Forgets what is bound, which makes the next SetTexture() look up the sampler for the new
    // parameters. That is a second key, hence two samplers in the cache.
    Device().InvalidateState();
    Device().SetTexture(2, 3, 4, id, 2, 0.0f);
    EXPECT_EQ(Device().GetSamplerCache().Size(), 2u);
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalTextureTest, BindingsOutsideTheCacheAreRefused)
{
    const TextureID id = NewID();
    Upload(id, Bytes(16), 2, 2, kTexFormatRGBA32, 1);
    platform->PrepareFrame();
    Device().BeginFrame();
    Device().BeforeDrawCall();
    // Program type, unit and sampler unit (the device has 16).
    const int cases[][3] = {{-1, 0, 0}, {6, 0, 0}, {2, 32, 0}, {2, -1, 0}, {1000, 1000, 0}, {2, 0, 16}, {1, 0, -1}, {2, 0, 1000}};
    for (const auto& c : cases)
    {
        LogCapture log;
        fake.TakeLog();
        Device().SetTexture(c[0], c[1], c[2], id, 2, 0.0f);
        EXPECT_TRUE(log.HasMessageContaining("out of range")) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_TRUE(fake.TakeLog().empty()) << "nothing reaches the encoder";
    }
    Device().SetTexture(2, 0, 15, id, 2, 0.0f); // the last sampler unit
    const std::vector<std::string> bound = fake.TakeLog();
    EXPECT_TRUE(std::any_of(bound.begin(), bound.end(), [](const std::string& line) {
        return line.find("setFragmentSamplerState:atIndex:") != std::string::npos && line.find(" 15") != std::string::npos;
    }));
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalTextureTest, NativeTexturesAndDeletion)
{
    metal::Id native = platform->NewTexture(80, 4, 4);
    const TextureID id = NewID();
    Device().RegisterNativeTexture(id, reinterpret_cast<intptr_t>(native));
    EXPECT_EQ(Native(id), native);
    // One reference is the test's own from NewTexture(), the other was taken by registering, so
    // deleting the ID later does not destroy the test's texture.
    EXPECT_EQ(fake.References(native), 2);
    auto* wrapped = reinterpret_cast<MetalTextureRecord*>(Device().AdoptNativeTexture(reinterpret_cast<intptr_t>(native)));
    EXPECT_EQ(wrapped->texture, native);
    // The adopted record has no ID, so DeleteTexture() can't reach it. Its texture is released by
    // hand, before the record is freed, because the pointer is read out of the record.
    metal::Release(wrapped->texture);
    MetalTextureRecordPool::Free(wrapped);
    Device().DeleteTexture(id);
    Device().DeleteTexture(id); // the second finds no record
    EXPECT_EQ(Native(id), nullptr);
    metal::Release(native);
    // The placeholder: 4 x 4 BGRA, bilinear and clamped.
    const TextureID placeholder = NewID();
    MetalUsePlaceholderTexture(placeholder);
    EXPECT_EQ(Prop(placeholder, "width"), "4");
    EXPECT_EQ(MetalLookupTextureRecord(placeholder)->filter, 1);
    EXPECT_EQ(MetalLookupTextureRecord(placeholder)->wrap, 1);
}

TEST(MetalTextureRecordPool, RecordsComeBackToTheirChunks)
{
    // Other tests may have left records alive, so the counts are compared with this starting value
    // and not with 0.
    const int before = MetalTextureRecordPool::LiveCount();
    std::vector<MetalTextureRecord*> records;
    for (int i = 0; i < 510; ++i) // two chunks (beyond what other tests left)
        records.push_back(MetalTextureRecordPool::Allocate());
    EXPECT_EQ(MetalTextureRecordPool::LiveCount(), before + 510);
    // The chunk that gives out is full now: the scan finds the freed record.
    while (MetalTextureRecordPool::LiveCount() % 255 != 0)
        records.push_back(MetalTextureRecordPool::Allocate());
    MetalTextureRecord* reused = records[300];
    MetalTextureRecordPool::Free(reused);
    EXPECT_EQ(MetalTextureRecordPool::Allocate(), reused);
    // The reused record is in the list once and was not added again, so each record is freed
    // exactly once.
    for (MetalTextureRecord* record : records)
        MetalTextureRecordPool::Free(record);
    // Freeing null changes nothing, as the count below confirms.
    MetalTextureRecordPool::Free(nullptr);
    EXPECT_EQ(MetalTextureRecordPool::LiveCount(), before);
}
}
}
