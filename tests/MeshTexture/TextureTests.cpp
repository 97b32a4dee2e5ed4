// The texture base and 2D textures on the recording device: sampler settings and the process-wide
// limits, the environments' hooks, initialisation, upload with size adaptation, the scripts' pixel
// access with its messages, image loading and the stored form's checks.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Image/ImagePixels.h"
#include "Runtime/MeshTexture/Image/ImageEncoding.h"
#include "Runtime/MeshTexture/Image/TextureAtlas.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "tests/MeshTexture/TextureTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"
#include "tools/ContentWriter/Texture2DBuilder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace texturetest
{
namespace
{
// The settings' anisotropy under each mode's limits.
TEST_F(TextureTest, EffectiveAnisotropyFollowsFilterLevelAndMode)
{
    struct Case
    {
        int mode, filter, aniso, expected;
    };
    // Level 0 and filter 0 give 1 even in mode 2, and mode 0 gives 1 whatever the level. Mode 2
    // raises level 3 to 9 but leaves 12 alone, while mode 1 passes 4 through and cuts 32 to 16.
    const Case cases[] = {{1, 1, 0, 1}, {2, 1, 0, 1}, {2, 0, 8, 1},   {2, 1, 3, 9}, {1, 1, 32, 16},
                          {1, 2, 4, 4}, {0, 1, 8, 1}, {2, 2, 12, 12}, {1, 1, 1, 1}};
    for (const Case& c : cases)
    {
        Texture::SetAnisoLimitsForAll(c.mode, true);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(settings.GetEffectiveAnisotropy(), c.expected)
            << c.mode << " " << c.filter << " " << c.aniso;
    }
}

TEST_F(TextureTest, SettersApplyOnlyChangesAndTheGlobalsReachLoadedTextures)
{
    Texture2D* texture = NewTexture(8, 8);
    // Drops whatever creating the texture sent, so the list below holds only calls made by the
    // setters.
    device.samplers.clear();
    // These three values are the ones a new texture already has, which is why no setter reaches
    // the device.
    texture->SetFilterMode(1);
    texture->SetWrapMode(0);
    texture->SetMipBias(0.0f);
    EXPECT_TRUE(device.samplers.empty());
    texture->SetFilterMode(2);
    texture->SetWrapMode(1);
    texture->SetAnisoLevel(3);
    // One call for each of the three changes. Each call carries the whole set of settings, so the
    // last one shows the filter and wrap of the earlier setters as well.
    ASSERT_EQ(device.samplers.size(), 3u);
    const SamplerCall& last = device.samplers.back();
    EXPECT_EQ(last.texture, texture->GetTextureID());
    EXPECT_EQ(last.filter, 2);
    EXPECT_EQ(last.wrap, 1);
    EXPECT_EQ(last.anisotropy, 3);

    // The stored mode does nothing unless forced; a new mode re-applies every texture.
    device.samplers.clear();
    // Mode 1 is also what TearDown stores between tests, so this is the unchanged case.
    Texture::SetGlobalAnisotropicLimits(1);
    EXPECT_TRUE(device.samplers.empty());
    // Going from mode 1 to 2 is a change, so it applies without force, and the texture's level 3
    // now comes out as 9.
    Texture::SetAnisoLimitsForAll(2, false);
    ASSERT_EQ(device.samplers.size(), 1u);
    EXPECT_EQ(device.samplers[0].anisotropy, 9);
    // The mode is already 2, so only the force flag can cause this second call.
    Texture::SetAnisoLimitsForAll(2, true);
    EXPECT_EQ(device.samplers.size(), 2u);
}

TEST_F(TextureTest, UserLimitsOutOfRangeAreReportedAndKept)
{
    // Both values lie outside 1 to 16, so a single call raises both messages. The values are
    // stored unclamped all the same, and the getter hands back 0 and 17.
    SetUserAnisoLimits(0, 17);
    EXPECT_TRUE(log.HasMessageContaining("gUserMinAniso < 1"));
    EXPECT_TRUE(log.HasMessageContaining("gUserMaxAniso > 16"));
    int minimum = 0, maximum = 0;
    GetUserAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
}

TEST_F(TextureTest, ConsistencyClampsFilterAndWrap)
{
    Texture2D* texture = NewTexture();
    // Written straight into the settings, past the setters, as bad stored values would arrive.
    // CheckConsistency then brings 7 down to the highest filter, 2, and -1 up to 0.
    texture->GetSettings().m_FilterMode = 7;
    texture->GetSettings().m_WrapMode = -1;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);
}

TEST_F(TextureTest, MasterLimitSkipsTopLevelsAndAnUnchangedLimitTouchesNothing)
{
    // A 4x4 chain has three levels (4, 2, 1), so a limit of 2 leaves just the 1x1 level. The other
    // texture has a single level and nothing that could be skipped.
    Texture2D* mipped = NewTexture(4, 4, kTexFormatARGB32, kTextureInitMipMaps);
    Texture2D* single = NewTexture(4, 4);
    // Both are uploaded first, so that a change of the limit finds them on the device.
    mipped->UpdateImageData();
    single->UpdateImageData();
    device.uploads.clear();
    // 0 is already the limit, so neither a delete nor an upload may follow.
    Texture::ReapplyMasterTextureLimit(0, true);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(device.deleted.empty());

    Texture::ReapplyMasterTextureLimit(2, true);
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    // The two uploads are told apart by their mip count, so the test does not depend on the order
    // in which textures are visited.
    for (const UploadCall& upload : device.uploads)
        EXPECT_EQ(upload.skipMipLevels, upload.mipCount == 3 ? 2 : 0) << upload.mipCount;
    // One delete for each texture: the old device copy goes when the texture is uploaded with
    // another number of levels.
    EXPECT_EQ(device.deleted.size(), 2u);
}

// The environments' list belongs to the shader area: the texture reaches it only through hooks.
struct HookLog
{
    // Static because the hooks are plain function pointers with no object to log into. The list
    // therefore outlives a test and has to be cleared before use.
    static inline std::vector<std::string> calls;
    static void MipBias(void*, float bias) { calls.push_back("bias " + std::to_string(bias)); }
    static void UVScale(void*, float x, float y)
    {
        calls.push_back("scale " + std::to_string(x) + " " + std::to_string(y));
    }
    static void Detach(void*) { calls.push_back("detach"); }
};

TEST_F(TextureTest, EnvironmentsAreReachedThroughTheHooksAndDetachedOnRelease)
{
    // The hook table is shared by the process, so a copy is kept and put back at the end of the
    // test.
    const TextureHooks saved = GetTextureHooks();
    GetTextureHooks().setUsersMipBias = &HookLog::MipBias;
    GetTextureHooks().setUsersUVScale = &HookLog::UVScale;
    GetTextureHooks().detachAllUsers = &HookLog::Detach;
    HookLog::calls.clear();
    int users = 0;
    Texture2D* texture = NewTexture(4, 4);
    texture->SetMipBias(0.5f); // no list yet: nothing to tell
    EXPECT_TRUE(HookLog::calls.empty());
    // Any non-null address will do, because the logging hooks ignore the pointer they receive.
    texture->SetTexEnvUsers(&users);
    texture->SetMipBias(-1.0f);
    texture->SetUVScale(0.5f, 0.25f);
    // Together with SetUVScale this leaves a single scale entry in the expected list, so one of
    // the two calls does not reach the scale hook.
    texture->UpdateTexEnvUsersSize();
    // The texture is deleted inside the test so that the detach can be logged; it must leave the
    // fixture's list first.
    Forget(texture);
    Object::DeleteObject(texture);
    EXPECT_EQ(HookLog::calls,
              (std::vector<std::string>{"bias -1.000000", "scale 0.500000 0.250000", "detach"}));
    GetTextureHooks() = saved;
}

TEST_F(TextureTest, InitTextureChecksSidesFormatsAndSizes)
{
    Texture2D* texture = NewTexture();
    // 10000 is the largest side accepted; the loop below tries the next value up and a negative
    // one, each as width and as height.
    EXPECT_TRUE(texture->InitTexture(10000, 1, kTexFormatAlpha8, 0, 1, 0));
    EXPECT_EQ(texture->GetDataWidth(), 10000);
    for (int side : {10001, -1})
    {
        log.Clear();
        EXPECT_FALSE(texture->InitTexture(side, 4, kTexFormatARGB32, 0, 1, 0));
        EXPECT_FALSE(texture->InitTexture(4, side, kTexFormatARGB32, 0, 1, 0));
        // One message for each refused call, so both sides are checked.
        EXPECT_EQ(log.CountMessagesContaining("Texture has out of range width / height"), 2u);
    }
    for (int format : {0, 15, 16, 18, 29, 37, 60})
    {
        log.Clear();
        EXPECT_FALSE(texture->InitTexture(4, 4, format, 0, 1, 0)) << format;
        EXPECT_TRUE(log.HasMessageContaining("TextureFormat is invalid!"));
    }
    // 10000 x 10000 x 16 bytes x 3 images passes 32 bits: refused without a message.
    log.Clear();
    // One image takes 1,600,000,000 bytes and would still fit in an unsigned 32-bit size; three
    // take 4,800,000,000 and do not. The image count therefore has to be part of the overflow
    // check.
    EXPECT_FALSE(texture->InitTexture(10000, 10000, kTexFormatARGBFloat, 0, 3, 0));
    EXPECT_EQ(log.EntryCount(), 0u);
    // Still the width from the first call: none of the refused calls replaced the earlier storage.
    EXPECT_EQ(texture->GetDataWidth(), 10000);

    EXPECT_TRUE(texture->InitTexture(16, 8, kTexFormatRGB24, kTextureInitMipMaps, 2, 0));
    // The complete size covers one image with its mips. The second image is not included, so code
    // that walks all the data multiplies by the image count.
    EXPECT_EQ(texture->GetCompleteImageSize(), CalculateImageSizeWithMips(16, 8, kTexFormatRGB24));
    // The longer side sets the number of levels: 16, 8, 4, 2, 1.
    EXPECT_EQ(texture->CountMipmaps(), 5);
    EXPECT_EQ(texture->GetImageCount(), 2);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 16);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 8);
}

// A 100x60 gradient: red by column, green by row.
void FillGradient(Texture2D& texture)
{
    ImageReference image;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(texture.GetImageReferenceForMip(image, 0, 0));
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            uint8_t* pixel = image.GetImageData() + y * image.GetRowBytes() + x * 4;
            // Bytes are in ARGB order. At 100x60 the largest values are 198 for red, 236 for green
            // and 158 for blue, so no channel wraps and each column and row keeps its own value.
            pixel[0] = 255;
            pixel[1] = uint8_t(x * 2);
            pixel[2] = uint8_t(y * 4);
            pixel[3] = uint8_t(x + y);
        }
}

TEST_F(TextureTest, RestrictedNPOTScalesMippedTexturesAndPadsTheirTwin)
{
    // Set after SetUp, which puts the value at 2, and undone by TearDown with the rest of the
    // capabilities.
    GetGraphicsCaps().npotTextures = 1;
    Texture2D* texture = NewTexture(100, 60, kTexFormatARGB32, kTextureInitMipMaps);
    FillGradient(*texture);
    texture->UpdateImageData();
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    // The scaled image comes first and the unscaled twin second; the lines below index by that
    // order.
    ASSERT_EQ(device.uploads.size(), 2u);
    const UploadCall& scaled = device.uploads[0];
    const UploadCall& padded = device.uploads[1];
    EXPECT_EQ(scaled.texture, texture->GetTextureID());
    EXPECT_EQ(padded.texture, texture->GetUnscaledTextureID());
    EXPECT_NE(scaled.texture, padded.texture);
    for (const UploadCall* upload : {&scaled, &padded})
    {
        EXPECT_EQ(upload->width, 128);
        EXPECT_EQ(upload->height, 64);
        // Both chains run from 128 down to 1, which makes eight levels, and so have the same size
        // even though one is scaled and the other padded.
        EXPECT_EQ(upload->mipCount, 8);
        EXPECT_EQ(upload->data.size(), CalculateImageSizeWithMips(128, 64, kTexFormatARGB32));
    }

    // The scaled level 0 is the bilinear resize of the data.
    ImageReference source;
    ASSERT_TRUE(texture->GetImageReferenceForMip(source, 0, 0));
    ImageBuffer expected(128, 64, kTexFormatARGB32);
    expected.BlitImage(source, kImageBlitModeBilinear);
    // Compares level 0 only, 32768 bytes; the smaller levels follow it in the same buffer.
    EXPECT_EQ(0, std::memcmp(scaled.data.data(), expected.GetImageData(), 128 * 64 * 4));

    // The twin holds the data in its corner, the last column and row repeated out.
    for (int y : {0, 30, 59, 60, 63})
        for (int x : {0, 50, 99, 100, 127})
        {
            const uint8_t* pixel = &padded.data[size_t((y * 128 + x) * 4)];
            // Past the data the last column and row are expected: x 127 reads column 99, so red is
            // 198, and y 63 reads row 59, so green is 236.
            const int sx = std::min(x, 99), sy = std::min(y, 59);
            EXPECT_EQ(pixel[1], uint8_t(sx * 2)) << x << "," << y;
            EXPECT_EQ(pixel[2], uint8_t(sy * 4)) << x << "," << y;
        }
}

TEST_F(TextureTest, RestrictedNPOTKeepsUnmippedSizesWithClampedWrap)
{
    GetGraphicsCaps().npotTextures = 1;
    Texture2D* texture = NewTexture(100, 60);
    FillGradient(*texture);
    texture->UpdateImageData();
    EXPECT_EQ(texture->GetGLWidth(), 100);
    EXPECT_EQ(texture->GetGLHeight(), 60);
    // A new texture starts with wrap 0. Keeping the 100x60 size under this restriction changes the
    // stored setting itself, not just what the device is told.
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 100);
    ImageReference source;
    ASSERT_TRUE(texture->GetImageReferenceForMip(source, 0, 0));
    EXPECT_EQ(0, std::memcmp(device.uploads[0].data.data(), source.GetImageData(), 100 * 60 * 4));
    // Nothing was scaled, so there is no twin and both IDs name the same device texture.
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetTextureID());
}

TEST_F(TextureTest, UploadFlagsAndNonReadableTexturesDropTheirData)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, kTextureInitUploadFlag2);
    texture->UploadTexture(false);
    texture->UploadTexture(false);
    texture->UploadTexture(true);
    ASSERT_EQ(device.uploads.size(), 3u);
    // The 2 is present in all three uploads. A further 1 is added to the first upload of the
    // texture and to the one called with true, giving 3, 2, 3.
    EXPECT_EQ(device.uploads[0].flags, 3u);
    EXPECT_EQ(device.uploads[1].flags, 2u);
    EXPECT_EQ(device.uploads[2].flags, 3u);

    // The second argument gives up the readable copy: the data is uploaded once more, then freed,
    // and the image size drops to 0 with it.
    texture->Apply(false, true);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0u);
    EXPECT_TRUE(texture->IsDataReleasedAfterUpload());
    log.Clear();
    // With the data gone, another upload reports the missing memory instead of passing a null
    // pointer to the device.
    texture->UploadTexture(false);
    EXPECT_TRUE(log.HasMessageContaining("No Texture memory available to upload"));
    // A device reset leaves a texture without its data on the device.
    texture->UnloadFromDevice(false);
    EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(TextureTest, PixelAccessRefusesWithTheMessagesScriptsSee)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatARGB32, kTextureInitMipMaps, 2);
    texture->SetName("checker");
    const ColorRGBAf red(1, 0, 0, 1);
    // With two images the valid indices are 0 and 1, so 2 is the first one refused.
    texture->SetPixels(0, 0, 1, 1, 1, &red, 0, 2);
    EXPECT_TRUE(log.HasMessageContaining("SetPixels called on an undefined image (valid values are 0 - 1"));
    // The 4x4 chain has levels 0 to 2, which makes 3 the first invalid one.
    texture->SetPixels(0, 0, 1, 1, 1, &red, 3, 0);
    EXPECT_TRUE(log.HasMessageContaining("Invalid mip level"));
    log.Clear();
    // Image 5 does not exist, yet no message appears: the empty width is tested before the image
    // index.
    texture->SetPixels(0, 0, 0, 1, 1, &red, 0, 5); // an empty block does nothing
    EXPECT_EQ(log.EntryCount(), 0u);

    texture->SetPixels(1, 1, 1, 1, 1, &red, 2, 1); // the 1x1 level of image 1
    const ColorRGBAf bilinear = texture->GetPixelBilinear(1, 0.5f, 0.5f);
    // Red has a green of 0, so a green other than 0 shows that the write to level 2 did not land
    // in level 0.
    EXPECT_NE(bilinear.g, 0.0f); // image 1's level 0 is untouched
    // An image that does not exist yields white, all four channels 1, next to the message, so
    // callers always get a usable colour.
    const ColorRGBAf white = texture->GetPixelBilinear(2, 0.5f, 0.5f);
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
    EXPECT_TRUE(
        log.HasMessageContaining("GetPixelBilinear called on an undefined image (valid values are 0 - 1"));

    // From here on the texture has no readable data, and both SetPixels and Resize have to refuse
    // it.
    texture->Apply(false, true);
    log.Clear();
    texture->SetPixels(0, 0, 1, 1, 1, &red, 0, 0);
    EXPECT_TRUE(
        log.HasMessageContaining("Texture 'checker' is not readable, the texture memory can not be accessed "
                                 "from scripts. You can make the texture readable in the Texture Import "
                                 "Settings."));
    EXPECT_FALSE(texture->Resize(8, 8, kTexFormatARGB32, false));
    EXPECT_TRUE(log.HasMessageContaining("Texture is not readable."));

    Texture2D* empty = NewTexture();
    empty->SetName("blank");
    // A texture that was never given data gets another message than one whose data was released.
    empty->GetPixelBilinear(0, 0, 0);
    EXPECT_TRUE(log.HasMessageContaining("Texture 'blank' has no data"));
    EXPECT_FALSE(empty->Resize(8, 8, kTexFormatDXT1, false));
    EXPECT_TRUE(log.HasMessageContaining("Can't resize to a compressed texture format"));
    // Resize also works on a texture that was never initialised. The chain is 8, 4, 2, 1, hence
    // four levels.
    EXPECT_TRUE(empty->Resize(8, 4, kTexFormatRGB24, true));
    EXPECT_EQ(empty->CountMipmaps(), 4);
}

TEST_F(TextureTest, ReadPixelsChecksAndClips)
{
    Texture2D* texture = NewTexture(100, 50);
    struct Case
    {
        int x, y, width, height, destX, destY;
        const char* message;
    };
    // In a texture 100 wide, column 100 is the first one outside. A destination outside the
    // texture is refused outright, while a source rectangle that sticks out is clipped further
    // down.
    const Case refused[] = {{0, 0, 1, 1, 100, 0, "Trying to read pixels out of bounds"},
                            {0, 0, 1, 1, 0, -1, "Trying to read pixels out of bounds"},
                            {0, 0, -1, 1, 0, 0, "Negative read pixels rectangle width|height"}};
    // Reading outside a frame logs a message of its own, so the frame is open while the other
    // messages are checked.
    device.BeginFrame();
    for (const Case& c : refused)
    {
        log.Clear();
        texture->ReadPixels(0, c.x, c.y, c.width, c.height, c.destX, c.destY, false, false);
        EXPECT_TRUE(log.HasMessageContaining(c.message)) << c.message;
    }
    texture->ReadPixels(1, 0, 0, 1, 1, 0, 0, false, false);
    EXPECT_TRUE(log.HasMessageContaining("ReadPixels called on undefined image 1 (valid values are 0 - 0"));
    // None of the refused calls may have reached the device, neither the bad rectangles nor the
    // missing image.
    EXPECT_TRUE(device.readbacks.empty());

    // The source starts 10 columns left of the frame buffer; those are cut off, leaving 90 of 100
    // columns starting at 0.
    texture->ReadPixels(0, -10, 5, 100, 10, 0, 0, false, false);
    // Clipped on several sides: from column 80 only 20 of the 30 columns fit, and from row 40 only
    // 10 rows fit in a height of 50. The source's four rows below 0 are cut as well.
    texture->ReadPixels(0, 0, -4, 30, 20, 80, 40, true, false);
    ASSERT_EQ(device.readbacks.size(), 2u);
    const ReadbackCall clippedLeft = device.readbacks[0];
    EXPECT_EQ(clippedLeft.left, 0);
    EXPECT_EQ(clippedLeft.width, 90);
    EXPECT_EQ(clippedLeft.bottom, 5);
    const ReadbackCall clippedCorner = device.readbacks[1];
    EXPECT_EQ(clippedCorner.width, 20);
    EXPECT_EQ(clippedCorner.height, 10);
    EXPECT_EQ(clippedCorner.bottom, 0);
    // Flipped: the destination's top row holds source row 0.
    ImageReference image;
    ASSERT_TRUE(texture->GetImageReferenceForMip(image, 0, 0));
    // Row 49 is the last of the ten rows that start at 40, and 80 is the first column written. The
    // recording device puts 0 in the fourth byte of every pixel it fills.
    EXPECT_EQ(image.GetImageData()[49 * image.GetRowBytes() + 80 * 4 + 3], 0);
    device.EndFrame();

    log.Clear();
    texture->ReadPixels(0, 0, 0, 1, 1, 0, 0, false, false);
    EXPECT_TRUE(log.HasMessageContaining(
        "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
    // The message does not stop the read: the count goes from two to three.
    EXPECT_EQ(device.readbacks.size(), 3u);

    Texture2D* grey = NewTexture(4, 4, kTexFormatRGB565);
    grey->ReadPixels(0, 0, 0, 1, 1, 0, 0, false, false);
    EXPECT_TRUE(
        log.HasMessageContaining("Unsupported image format - the texture needs to be ARGB32 or RGB24"));
}

TEST_F(TextureTest, LoadImageTakesPNGAndKeepsThePlaceholderForBytesNeitherDecoderReads)
{
    Texture2D* texture = NewTexture(2, 2);
    const uint8_t noise[3] = {0x12, 0x9a, 0xff};
    // The call reports failure but still replaces the 2x2 content with the 8x8 RGB24 placeholder,
    // 8 * 8 * 3 = 192 bytes, and uploads it. A caller must not expect the old image to survive a
    // false.
    EXPECT_FALSE(texture->LoadImage(noise, sizeof noise, false, false));
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(0, std::memcmp(texture->GetRawImageData(), TexturePlaceholderImage().data(), 192));
    EXPECT_EQ(device.uploads.size(), 1u);
    // Row 7 (top): red at columns 2 to 5.
    const uint8_t* top = texture->GetRawImageData() + 7 * 24;
    // Rows are stored bottom up at 24 bytes each, so index 7 is the top. Byte 1 is green, which is
    // 0 in the red pixels and 255 in the others.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(top[x * 3 + 1], (x >= 2 && x <= 5) ? 0 : 255) << x;

    Texture2D* source = NewTexture(5, 3, kTexFormatARGB32);
    FillGradient(*source);
    ImageReference pixels;
    ASSERT_TRUE(source->GetImageReferenceForMip(pixels, 0, 0));
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImageAsPNG(pixels, png));
    // The last argument drops the readable copy after the upload, so the pixels can only be
    // compared through what the device recorded.
    EXPECT_TRUE(texture->LoadImage(png.data(), png.size(), false, true));
    EXPECT_EQ(texture->GetDataWidth(), 5);
    EXPECT_EQ(texture->GetDataHeight(), 3);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    ASSERT_EQ(device.uploads.size(), 2u);
    // The bytes match in all four channels, so neither alpha nor blue is lost between encoding and
    // loading.
    EXPECT_EQ(0, std::memcmp(device.uploads[1].data.data(), pixels.GetImageData(), 5 * 3 * 4));
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);

    // A side above 10000 decodes to nothing: false, and the placeholder.
    std::vector<uint8_t> wide(10001 * 4, 0x7F), widePNG;
    ASSERT_TRUE(EncodeImageAsPNG(ImageReference(10001, 1, 10001 * 4, kTexFormatRGBA32, wide.data()), widePNG));
    Texture2D* refused = NewTexture(2, 2);
    EXPECT_FALSE(refused->LoadImage(widePNG.data(), widePNG.size(), false, false));
    EXPECT_EQ(refused->GetDataWidth(), 8);
    EXPECT_EQ(0, std::memcmp(refused->GetRawImageData(), TexturePlaceholderImage().data(), 192));

    // Loaded again with an image of the same shape: the storage stays, the pixels are the new ones.
    Texture2D* reloaded = NewTexture();
    ASSERT_TRUE(reloaded->LoadImage(png.data(), png.size(), false, false));
    // Only the address is kept, to be compared after the second load.
    uint8_t* storage = reloaded->GetRawImageData();
    // The mask is not zero, so each of the 60 bytes changes and any pixel left over from the first
    // load would show up in the comparison.
    for (int i = 0; i < 15 * 4; ++i)
        pixels.GetImageData()[i] ^= 0x5A;
    ASSERT_TRUE(EncodeImageAsPNG(pixels, png));
    ASSERT_TRUE(reloaded->LoadImage(png.data(), png.size(), false, false));
    EXPECT_EQ(reloaded->GetRawImageData(), storage);
    EXPECT_EQ(0, std::memcmp(reloaded->GetRawImageData(), pixels.GetImageData(), 5 * 3 * 4));
}

TEST_F(TextureTest, StoredTexturesReadBackAndInconsistentFormsKeepNoData)
{
    Texture2D* source = NewTexture(8, 4, kTexFormatRGBA32, kTextureInitMipMaps, 2);
    // The complete size covers a single image, so it is doubled to fill both.
    for (size_t i = 0; i < source->GetCompleteImageSize() * 2; ++i)
        source->GetRawImageData()[i] = uint8_t(i * 7);
    // Differs from the filter of a new texture, so finding 2 after the read shows that it came
    // from the stored bytes.
    source->GetSettings().m_FilterMode = 2;
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(*source, bytes, 0);

    Texture2D* read = NewTexture();
    ReadObjectFromBuffer(*read, bytes, 0);
    EXPECT_EQ(read->GetDataWidth(), 8);
    EXPECT_EQ(read->GetImageCount(), 2);
    EXPECT_TRUE(read->HasMipMap());
    EXPECT_EQ(read->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(read->GetGLWidth(), 8);
    ASSERT_NE(read->GetRawImageData(), nullptr);
    EXPECT_EQ(0, std::memcmp(read->GetRawImageData(), source->GetRawImageData(),
                             source->GetCompleteImageSize() * 2));

    // The field offsets after the name: width, height, image size, format, three flags, count.
    const size_t name = 4 + ((std::string(source->GetName()).size() + 3) & ~size_t(3));
    struct Damage
    {
        size_t offset;
        int32_t value;
    };
    // In turn: a width and a height that do not go with the stored image size (10001 is also
    // beyond the largest side), a size of 16 where the 8x4 chain needs 172 bytes, a refused
    // format, three images where the data holds two, and a negative size. The three flags take one
    // byte each and are padded to 4, so the image count sits at 20.
    const Damage damages[] = {{name + 0, 64},  {name + 4, 10001}, {name + 8, 16},
                              {name + 12, 15}, {name + 20, 3},    {name + 8, -4}};
    for (const Damage& damage : damages)
    {
        // Each case starts from the intact bytes, so exactly one field is wrong at a time.
        std::vector<uint8_t> damaged = bytes;
        std::memcpy(&damaged[damage.offset], &damage.value, 4);
        log.Clear();
        // The same object is read into again, so whatever it held before must be gone when the
        // form is refused; the first case would otherwise keep the good pixels.
        ReadObjectFromBuffer(*read, damaged, 0);
        EXPECT_TRUE(log.HasMessageContaining("is corrupt")) << damage.offset << " " << damage.value;
        EXPECT_EQ(read->GetRawImageData(), nullptr);
        EXPECT_EQ(read->GetImageCount(), 0);
        // With no images left, uploading and sampling must both return normally, and sampling
        // gives white.
        read->UploadTexture(false);
        const ColorRGBAf white = read->GetPixelBilinear(0, 0, 0);
        EXPECT_EQ(white.r, 1.0f);
    }
    // The fields are intact and only the end is missing, so the shortfall shows up while the data
    // is being read, after the checks of the fields.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 10);
    log.Clear();
    ReadObjectFromBuffer(*read, cut, 0);
    EXPECT_EQ(read->GetRawImageData(), nullptr);
}

TEST_F(TextureTest, ThePreloadStepUploadsQueuedTextures)
{
    Texture2D* texture = NewTexture(4, 4);
    texture->AfterLoadThreaded();
    // AfterLoadThreaded only queues the texture; it is this main thread step that uploads it.
    PreloadManager::Get().UpdateOnMainThread();
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(device.uploads.size(), 1u);
    // The manager is a process-wide instance, so it is taken down here and not left for the next
    // test.
    PreloadManager::Destroy();
}

TEST_F(TextureTest, DestroyedTexturesLeaveTheQueue)
{
    Texture2D* texture = NewTexture(4, 4);
    texture->AfterLoadThreaded();
    Forget(texture);
    // Deleting has to take the queued pointer out as well, otherwise IntegrateLoadedTextures below
    // would use a destroyed object.
    Object::DeleteObject(texture);
    // Leaves only uploads that come from integrating the queue to be counted.
    device.uploads.clear();
    Texture2D::IntegrateLoadedTextures();
    EXPECT_TRUE(device.uploads.empty());
}
}
}

namespace texturetest
{
namespace
{
TEST_F(TextureTest, TexturesPackIntoTheAtlasTextureWithOneRectangleEach)
{
    Texture2D* first = NewTexture(64, 64, kTexFormatARGB32);
    Texture2D* second = NewTexture(64, 64, kTexFormatARGB32);
    Texture2D* third = NewTexture(64, 64, kTexFormatARGB32);
    for (Texture2D* texture : {first, second, third})
        std::memset(texture->GetRawImageData(),
                    texture == first    ? 0x11
                    : texture == second ? 0x22
                                        : 0x33,
                    texture->GetCompleteImageSize());
    Texture2D* atlas = NewTexture();
    // Contains a null entry and the same texture twice: the null must get an empty rectangle and
    // the repeat must share the first one's place.
    Texture2D* const textures[5] = {first, nullptr, second, first, third};
    AtlasRect rects[5];
    // Filled with values the packer would not produce, so the zeros checked below prove that it
    // wrote to the null entry's rectangle too.
    rects[1] = {9, 9, 9, 9};
    ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 2048, 5, textures, rects, 0, true, true));
    // Three different 64x64 images without padding do not fit in 128x64, so the atlas grows to
    // 128x128 with one quarter unused, well below the limit of 2048.
    EXPECT_EQ(atlas->GetDataWidth(), 128);
    EXPECT_EQ(atlas->GetDataHeight(), 128);
    EXPECT_EQ(rects[1].width, 0.0f);
    EXPECT_EQ(rects[1].x, 0.0f);
    EXPECT_EQ(rects[0].x, rects[3].x);
    EXPECT_EQ(rects[0].y, rects[3].y);
    // Rectangles are fractions of the atlas: 64 / 128 = 0.5.
    EXPECT_FLOAT_EQ(rects[4].width, 0.5f);
    // Uploaded and no longer readable: the upload holds each texture's bytes at its place.
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_FALSE(atlas->IsReadable());
    const std::vector<uint8_t>& data = device.uploads[0].data;
    for (int i : {0, 2, 4})
    {
        // Turns the fractions back into pixels and steps 10 in from the corner, so the sample lies
        // well inside the 64x64 image.
        const int x = int(rects[i].x * 128) + 10, y = int(rects[i].y * 128) + 10;
        EXPECT_EQ(data[size_t((y * 128 + x) * 4)], textures[i] == first    ? 0x11
                                                   : textures[i] == second ? 0x22
                                                                           : 0x33)
            << i;
    }
}

TEST_F(TextureTest, DXT1TexturesPackIntoADXT1AtlasKeepingTheirBlocks)
{
    Texture2D* a = NewTexture(8, 8, kTexFormatDXT1);
    Texture2D* b = NewTexture(4, 4, kTexFormatDXT1);
    // The larger texture holds bytes 1 to 32 and the smaller one 200 to 207, so a block copied
    // from the wrong source cannot match.
    for (size_t i = 0; i < a->GetCompleteImageSize(); ++i)
        a->GetRawImageData()[i] = uint8_t(i + 1);
    for (size_t i = 0; i < b->GetCompleteImageSize(); ++i)
        b->GetRawImageData()[i] = uint8_t(200 + i);
    Texture2D* atlas = NewTexture();
    Texture2D* const textures[2] = {a, b};
    AtlasRect rects[2];
    // With both last arguments false nothing is uploaded and the atlas keeps its data, which the
    // comparison below reads directly.
    ASSERT_TRUE(PackTexturesIntoAtlas(*atlas, 64, 2, textures, rects, 0, false, false));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    EXPECT_TRUE(device.uploads.empty());
    const int width = atlas->GetDataWidth();
    for (int t = 0; t < 2; ++t)
    {
        Texture2D* texture = textures[t];
        const int x = int(rects[t].x * float(width)), y = int(rects[t].y * float(atlas->GetDataHeight()));
        // A DXT1 block covers 4x4 pixels and is copied whole, so a rectangle can only start on a
        // multiple of 4.
        EXPECT_EQ(x % 4, 0);
        EXPECT_EQ(y % 4, 0);
        const int across = (texture->GetDataWidth() + 3) / 4;
        // Compares one row of 8 byte blocks at a time, since the atlas rows are longer than the
        // texture's. In an atlas 16 wide, a texture at x 8, y 4 starts at block 1 * 4 + 2 = 6,
        // byte 48.
        for (int row = 0; row < (texture->GetDataHeight() + 3) / 4; ++row)
            EXPECT_EQ(0, std::memcmp(atlas->GetRawImageData() + ((y / 4 + row) * (width / 4) + x / 4) * 8,
                                     texture->GetRawImageData() + row * across * 8, size_t(across) * 8))
                << t << " row " << row;
    }
}
}
}

namespace texturetest
{
namespace
{
Texture2DBuilder GradientBuilder()
{
    Texture2DBuilder builder;
    builder.name = "Gradient";
    builder.width = 8;
    builder.height = 4;
    builder.format = kTexFormatRGBA32;
    builder.mipMap = true;
    builder.imageCount = 2;
    builder.filterMode = 2;
    builder.wrapMode = 1;
    // Two chains of 172 bytes each, 344 in all. The size has to agree with the sides, format, mips
    // and count above, because a form that contradicts itself is refused on loading.
    builder.images.resize(CalculateImageSizeWithMips(8, 4, kTexFormatRGBA32) * 2);
    for (size_t i = 0; i < builder.images.size(); ++i)
        builder.images[i] = uint8_t(i * 13);
    return builder;
}

// A file holding the builder's texture at local ID 1.
bool WriteTextureFile(const std::string& path, Texture2DBuilder written)
{
    // The builder arrives by value, so the writer works on a copy that lives until the file is
    // written and callers can pass a const one.
    SerializedFileWriter writer;
    writer.AddObject(1, Texture2DBuilder::kClassID, written);
    return writer.WriteToFile(path);
}

TEST_F(TextureTest, TexturesKeepingNoDataAreReadAgainFromTheirFile)
{
    ovrintest::TemporaryFolder folder;
    const std::string path = folder.File("kept.assets");
    Texture2DBuilder builder = GradientBuilder();
    builder.readable = false;
    ASSERT_TRUE(WriteTextureFile(path, builder));
    auto manager = std::make_unique<PersistentManager>(2);
    PPtr<Texture2D> reference(manager->InstanceIDFromPathAndLocalID(path, 1));
    // Resolving the reference is what loads the texture from the file, uploading it on the way.
    Texture2D* texture = reference.Resolve();
    ASSERT_NE(texture, nullptr);
    // Stored as not readable, so its pixels are gone once the upload is done and the file is their
    // only source.
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    ASSERT_EQ(device.uploads.size(), 1u);

    // A device reset: the settings given since the load stay, the image comes from the file.
    texture->SetFilterMode(0);
    device.uploads.clear();
    Texture::ReuploadAllTextures(true, true, false);
    ASSERT_EQ(device.uploads.size(), 1u);
    const size_t imageSize = builder.images.size() / 2;
    // Half of the stored bytes: the upload carries the first image with its mips, not the second
    // one.
    ASSERT_EQ(device.uploads[0].data.size(), imageSize);
    EXPECT_EQ(0, std::memcmp(device.uploads[0].data.data(), builder.images.data(), imageSize));
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(device.samplers.back().filter, 0);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    // This texture was not made by NewTexture, so TearDown does not know it. It is destroyed here
    // while its manager and the recording device still exist.
    Object::DestroyByInstanceID(reference.GetInstanceID());
}

TEST_F(TextureTest, WrittenTexturesLoadAndTheEngineStoresTheSameBytes)
{
    ovrintest::TemporaryFolder folder;
    const std::string path = folder.File("textures.assets");
    const Texture2DBuilder builder = GradientBuilder();
    ASSERT_TRUE(WriteTextureFile(path, builder));
    auto manager = std::make_unique<PersistentManager>(2);
    PPtr<Texture2D> reference(manager->InstanceIDFromPathAndLocalID(path, 1));
    Texture2D* texture = reference.Resolve();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Gradient");
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetImageCount(), 2);
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    ASSERT_NE(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(0, std::memcmp(texture->GetRawImageData(), builder.images.data(), builder.images.size()));
    // Loading uploads both images' chains.
    ASSERT_EQ(device.uploads.size(), 1u);
    // The 8x4 chain has the levels 8, 4, 2 and 1 along its longer side.
    EXPECT_EQ(device.uploads[0].mipCount, 4);

    Texture2DBuilder again = builder;
    std::vector<uint8_t> engineBytes;
    WriteObjectToBuffer(*texture, engineBytes, 0);
    // The engine and the content writer each have their own code for this layout. Byte equality
    // ties them together, so a field changed in one has to change in the other.
    EXPECT_EQ(engineBytes, WriteTransferBytes(again));
    Object::DestroyByInstanceID(reference.GetInstanceID());
}

// A name of any length is padded to 4 as the engine pads it, so what follows it is read in place.
TEST_F(TextureTest, WrittenTexturesOfEveryNameLengthLoadWithTheirPixels)
{
    // Lengths 0 to 9 go through every remainder of a division by 4 at least twice, so each amount
    // of padding from 0 to 3 bytes occurs. The empty name stores a length and no characters.
    const std::string names[] = {"",       "F",       "Fi",       "Fir",       "Firs",
                                 "First",  "First_",  "First_t",  "First_te",  "First_tex",
                                 "a_much_longer_texture_name_of_38_bytes"};
    ovrintest::TemporaryFolder folder;
    const Texture2DBuilder gradient = GradientBuilder();
    for (const std::string& name : names)
    {
        SCOPED_TRACE("name of " + std::to_string(name.size()) + " bytes");
        // The length makes each path unique, so no pass opens the file of an earlier one.
        const std::string path = folder.File("named" + std::to_string(name.size()) + ".assets");
        Texture2DBuilder builder = gradient;
        builder.name = name;
        ASSERT_TRUE(WriteTextureFile(path, builder));
        auto manager = std::make_unique<PersistentManager>(2);
        PPtr<Texture2D> reference(manager->InstanceIDFromPathAndLocalID(path, 1));
        Texture2D* texture = reference.Resolve();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetName(), name);
        EXPECT_EQ(texture->GetDataWidth(), 8);
        EXPECT_NE(texture->GetRawImageData(), nullptr);
        // EXPECT_NE above does not stop the test, so this guards memcmp against a null pointer.
        if (texture->GetRawImageData() != nullptr)
            EXPECT_EQ(0, std::memcmp(texture->GetRawImageData(), builder.images.data(), builder.images.size()));
        std::vector<uint8_t> engineBytes;
        WriteObjectToBuffer(*texture, engineBytes, 0);
        EXPECT_EQ(engineBytes, WriteTransferBytes(builder));
        Object::DestroyByInstanceID(reference.GetInstanceID());
    }
}
}
}

namespace texturetest
{
namespace
{
// Lines of this process's memory map that view the file at path.
int MappingsOfFile(const std::string& path)
{
    // Linux lists one mapping per line there, with the path of the mapped file at the end of the
    // line.
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0;
    return count;
}

Texture2DBuilder LargeBuilder(const char* name, uint8_t seed)
{
    Texture2DBuilder builder;
    builder.name = name;
    builder.width = 256;
    builder.height = 128;
    builder.format = kTexFormatRGBA32;
    builder.readable = true;
    // One image without mips, 256 * 128 * 4 = 131072 bytes, large enough for the loader to view
    // the file instead of copying.
    builder.images.resize(size_t(256) * 128 * 4);
    for (size_t i = 0; i < builder.images.size(); ++i)
        builder.images[i] = uint8_t(i * 7 + seed);
    return builder;
}

// Large pixels read from a file on disk are a private view of the file: a write stays in the
// process, the view goes with the texture, and pixels that end the file are copied.
TEST_F(TextureTest, LargePixelsReadFromAFileAreAPrivateViewReleasedWithTheTexture)
{
    ovrintest::TemporaryFolder folder;
    const std::string path = folder.File("large.assets");
    const Texture2DBuilder first = LargeBuilder("View", 1), last = LargeBuilder("Copy", 2);
    {
        Texture2DBuilder writtenFirst = first, writtenLast = last;
        SerializedFileWriter writer;
        writer.AddObject(1, Texture2DBuilder::kClassID, writtenFirst);
        // Added second so that its pixels end the file, which is the case that has to be copied.
        writer.AddObject(2, Texture2DBuilder::kClassID, writtenLast);
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    auto manager = std::make_unique<PersistentManager>(2);
    PPtr<Texture2D> firstReference(manager->InstanceIDFromPathAndLocalID(path, 1));
    PPtr<Texture2D> lastReference(manager->InstanceIDFromPathAndLocalID(path, 2));
    Texture2D* texture = firstReference.Resolve();
    Texture2D* ending = lastReference.Resolve();
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(ending, nullptr);
    ASSERT_NE(texture->GetRawImageData(), nullptr);
    ASSERT_NE(ending->GetRawImageData(), nullptr);
    EXPECT_EQ(0, std::memcmp(texture->GetRawImageData(), first.images.data(), first.images.size()));
    EXPECT_EQ(0, std::memcmp(ending->GetRawImageData(), last.images.data(), last.images.size()));
    // The first one's pixels are viewed in place; the last one's slack would reach past the end.
    EXPECT_EQ(MappingsOfFile(path), 1);

    // The inverted byte is certain to differ from the stored one, so a write that reached the file
    // would break the search below.
    texture->GetRawImageData()[0] = uint8_t(~first.images[0]);
    EXPECT_EQ(texture->GetRawImageData()[0], uint8_t(~first.images[0]));
    // Destroying the texture must also remove its mapping, so the count falls from one to zero
    // while the other texture is still alive.
    Object::DestroyByInstanceID(firstReference.GetInstanceID());
    EXPECT_EQ(MappingsOfFile(path), 0);
    std::ifstream stored(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stored), std::istreambuf_iterator<char>()};
    // Reads the file afresh through a stream and looks for the whole original run of pixels;
    // finding it shows that the changed byte stayed in this process.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), first.images.begin(), first.images.end()), bytes.end());
    Object::DestroyByInstanceID(lastReference.GetInstanceID());
    EXPECT_EQ(MappingsOfFile(path), 0);
}
}
}
