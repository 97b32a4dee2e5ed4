// A procedural material generated on the calling thread through the texture system: linked when it
// has no handle, its changed inputs and the outputs they alter pushed to the kit, the results
// uploaded to its textures (a placeholder before, in place after when nothing but the pixels
// changed). What the device receives is recorded by a fake device.

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceCacheFile.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "tests/Procedural/ProceduralTestFixture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ProceduralPackage/PackageDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Upload = ovrintest::RecordedUpload;

// Adds one helper to the base fixture, which supplies the fake device, the substance system, the
// log and the factories. The device's record of uploads only grows while a test generates, so a
// test clears it before a step whose uploads it wants to count on their own.
class ProceduralGenerationTest : public ovrintest::ProceduralTintTest
{
protected:
    // Copies the first four bytes, so the upload must hold at least four. They are one pixel only
    // in a format of four bytes per pixel, such as the RGBA32 of the generated outputs.
    std::vector<uint8_t> FirstPixel(const Upload& upload) { return {upload.pixels.begin(), upload.pixels.begin() + 4}; }
};

TEST_F(ProceduralGenerationTest, ANewTextureShowsTheBluePlaceholder)
{
    ProceduralTexture* texture = Make<ProceduralTexture>();
    // Creating the texture is enough to upload: no material or generation step is involved. The
    // assert stops the test before an empty record would be indexed.
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    const Upload& upload = m_Device.uploads[0];
    // Alpha comes first in this format: A 255, R 0, G 0, B 255. The same four bytes read as RGBA
    // would be opaque red.
    EXPECT_EQ(upload.pixels, (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(upload.format, 5); // ARGB32: opaque blue
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.mipCount, 1);
    // Flags 1 goes with a texture made anew on the device; a replacement of the pixels in place
    // arrives with 0.
    EXPECT_EQ(upload.flags, 1u);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
    // The placeholder is 1 pixel wide on the device but does not count as data of the texture, so
    // the data width stays 0.
    EXPECT_EQ(texture->GetDataWidth(), 0);
    EXPECT_EQ(texture->GetResolvedFormat(), 33); // "Format" 0
    texture->SetOutputFormat(7); // no format: reads as 0
    EXPECT_EQ(texture->GetOutputFormat(), 0);
}

TEST_F(ProceduralGenerationTest, TheFirstStepUploadsEveryOutputAndAnUnchangedOneComputesNothing)
{
    ProceduralMaterial* material = MakeMaterial();
    // The material has no handle yet: this step links it first, then computes. The result is true
    // because something was generated.
    EXPECT_TRUE(m_System->GenerateNow(*material));
    ASSERT_NE(material->GetSubstanceHandle(), nullptr) << log.ConsoleText();
    // Both outputs are due on the first step, as neither texture has shown a result yet. The
    // placeholders of the two new textures are not in this count: MakeMaterial hands the material
    // over with an empty record.
    ASSERT_EQ(m_Device.uploads.size(), 2u) << log.ConsoleText();
    // Textures in graph order, each created anew (it showed the placeholder), 4 x 4 RGBA32.
    std::vector<ProceduralTexture*> textures = material->GetTextures();
    EXPECT_EQ(m_Device.uploads[0].texture, textures[0]->GetTextureID());
    EXPECT_EQ(FirstPixel(m_Device.uploads[0]), (std::vector<uint8_t>{255, 128, 64, 255}));
    EXPECT_EQ(FirstPixel(m_Device.uploads[1]), (std::vector<uint8_t>{128, 128, 128, 255}));
    for (const Upload& upload : m_Device.uploads)
    {
        EXPECT_EQ(upload.flags, 1u);
        EXPECT_EQ(upload.width, 4);
        EXPECT_EQ(upload.format, 4);
        EXPECT_EQ(upload.mipCount, 1);
        // 4 x 4 pixels of 4 bytes, a single level: 64 bytes.
        EXPECT_EQ(upload.pixels.size(), 64u);
    }
    EXPECT_EQ(textures[0]->GetUploadState(), ProceduralTexture::kUploadGenerated);

    m_Device.uploads.clear();
    // False tells the caller that the step had no work. It takes both conditions: unchanged
    // inputs, and textures that already show their outputs.
    EXPECT_FALSE(m_System->GenerateNow(*material)); // nothing changed, everything shown
    EXPECT_TRUE(m_Device.uploads.empty());
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

TEST_F(ProceduralGenerationTest, AnInputSetByNameRegeneratesTheOutputsItAltersInPlace)
{
    ProceduralMaterial* material = MakeMaterial();
    m_System->GenerateNow(*material);
    m_Device.uploads.clear();
    SubstanceValue green;
    // Only the second component is set; the pixel expected below, 0, 255, 0, 255, shows the first
    // and third reaching the kit as 0.
    green.scalar[1] = 1.0f;
    material->SetInputValue("tint", green);
    EXPECT_TRUE(m_System->GenerateNow(*material));
    // One upload, not two: "tint" alters the first output alone, so the grey second one is neither
    // computed nor uploaded again.
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].texture, material->GetTextures()[0]->GetTextureID());
    EXPECT_EQ(m_Device.uploads[0].flags, 0u); // same size, mips and format: replaced in place
    EXPECT_EQ(FirstPixel(m_Device.uploads[0]), (std::vector<uint8_t>{0, 255, 0, 255}));
    // A different size makes the texture anew.
    m_Device.uploads.clear();
    SubstanceValue size;
    // The size is given as powers of two: 3 and 1 ask for 2^3 x 2^1, that is 8 x 2 pixels.
    size.scalar[0] = 3, size.scalar[1] = 1;
    material->SetInputValue("$outputsize", size);
    EXPECT_TRUE(m_System->GenerateNow(*material));
    // Unlike the tint, the output size reaches both outputs, so both are uploaded.
    ASSERT_EQ(m_Device.uploads.size(), 2u);
    EXPECT_EQ(m_Device.uploads[0].flags, 1u);
    EXPECT_EQ(m_Device.uploads[0].width, 8);
    EXPECT_EQ(m_Device.uploads[0].height, 2);
}

TEST_F(ProceduralGenerationTest, RegenerateAllComputesEveryStepAndABrokenMaterialIsDeliveredAtOnce)
{
    ProceduralMaterial* material = MakeMaterial();
    material->SetFlags(ProceduralMaterial::kFlagRegenerateAll);
    for (int step = 0; step < 3; ++step)
    {
        // Cleared at the start of each round, so the two uploads counted below belong to that
        // round alone.
        m_Device.uploads.clear();
        // No input changes between the rounds. Without the flag the second round would return
        // false and upload nothing, as in the test of an unchanged step.
        EXPECT_TRUE(m_System->GenerateNow(*material));
        EXPECT_EQ(m_Device.uploads.size(), 2u) << step;
    }
    ProceduralMaterial* broken = MakeMaterial();
    broken->SetFlags(ProceduralMaterial::kFlagBroken);
    // True here means that the material is done with, not that it was computed: no handle is
    // linked and no texture is touched.
    EXPECT_TRUE(m_System->GenerateNow(*broken));
    EXPECT_EQ(broken->GetSubstanceHandle(), nullptr);
    EXPECT_TRUE(m_Device.uploads.empty());
}

TEST_F(ProceduralGenerationTest, AFullChainOf256IsUploadedWithNineLevelsAndTheLimitSkipsNoSingleLevel)
{
    // The argument is the power of two of the output size: 2^8 = 256 pixels a side.
    ProceduralMaterial* material = MakeMaterial(8);
    // Mipmaps are asked for on the first texture only; the second keeps a single level and serves
    // as the contrast below.
    material->GetTextures()[0]->SetMipmaps(1);
    // Set before the step, because the number of levels to skip is recorded with each upload.
    Texture::ReapplyMasterTextureLimit(2, false);
    m_System->GenerateNow(*material);
    ASSERT_EQ(m_Device.uploads.size(), 2u) << log.ConsoleText();
    // 256, 128, 64, 32, 16, 8, 4, 2 and 1 pixels a side make nine levels.
    EXPECT_EQ(m_Device.uploads[0].mipCount, 9);
    EXPECT_EQ(m_Device.uploads[0].skipped, 2);
    // Skipping levels does not shorten the data: the upload still carries the bytes of the full
    // chain, and the count to skip travels beside it.
    EXPECT_EQ(m_Device.uploads[0].pixels.size(), ProceduralKit::OutputByteSize(256, 256, 0));
    EXPECT_EQ(material->GetTextures()[0]->CountMipmaps(), 9);
    EXPECT_TRUE(material->GetTextures()[0]->HasMipMap());
    EXPECT_EQ(m_Device.uploads[1].mipCount, 1);
    // A texture with one level has no smaller one to show instead, so the limit of 2 does not
    // apply to it.
    EXPECT_EQ(m_Device.uploads[1].skipped, 0);
    EXPECT_FALSE(material->GetTextures()[1]->HasMipMap());
}
} // namespace

namespace
{
// Fills a 64 x 32 RGBA32 texture: pixel (x, y) (rows bottom to top) is (x, y, x + y, 200).
Texture2D* FillSourceTexture(Texture2D* texture)
{
    // The storage must exist before GetRawImageData is asked for it; the loops below then write
    // all 64 * 32 * 4 bytes.
    EXPECT_TRUE(texture->InitTexture(64, 32, 4, 0, 1, 0));
    uint8_t* pixels = texture->GetRawImageData();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* pixel = pixels + (y * 64 + x) * 4;
            // Each colour channel depends on the position in its own way, so a flipped row, a
            // swapped channel or a wrong stride shows up in the values. The largest, 63 + 31 = 94,
            // fits a byte without wrapping.
            pixel[0] = uint8_t(x), pixel[1] = uint8_t(y), pixel[2] = uint8_t(x + y), pixel[3] = 200;
        }
    return texture;
}

// Builds the record the kit would pass when it asks for an image, so that a test can call
// ApplyTextureInput directly, without a generation step.
ProceduralKit::SubstanceTextureInput Request(uint32_t width, uint32_t height, int8_t format)
{
    ProceduralKit::SubstanceTextureInput request;
    request.requestWidth = width, request.requestHeight = height, request.requestFormat = format;
    request.requestMipCount = 1;
    request.more[0] = 7; // carried over
    return request;
}
} // namespace

// Reaches image inputs by two routes. A material from MakeImageMaterial is handed requests
// directly through ApplyTextureInput, and its record is inspected. One from MakeImageGraphMaterial
// is generated as a whole, so the request comes from the kit during the computation and only the
// uploaded result is checked.
class ProceduralImageInputTest : public ProceduralGenerationTest
{
protected:
    // A graph whose one output is the image input "picture", at the output size 8 x 4.
    ProceduralMaterial* MakeImageGraphMaterial(Texture2D* source)
    {
        auto* archive = Make<SubstanceArchive>();
        // The order of the inputs in this description fixes their indices: "$outputsize" is 0 and
        // "picture" is 1. The internalIndex values set below must agree with it.
        archive->SetPackageData(ProceduralPackage::PackageFromDescription(
            "input $outputsize int2 3 2\ninput picture image format 16\nnode i image : picture\noutput o i id 1\n"));
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->SetPackage(PPtr<SubstanceArchive>(archive));
        ProceduralTexture* texture = Make<ProceduralTexture>();
        // The output's ID is held in the upper 32 bits: "id 1" in the description becomes 1 << 32.
        // With another value the texture would not be matched to the output.
        texture->SetSubstanceTextureUID64(uint64_t{1} << 32);
        texture->SetOutputFormat(1);
        // Has to follow SetOutputFormat, since the upload format is derived from the output format
        // chosen there.
        texture->ResolveUploadFormat();
        // The alpha must come through as the source has it: ExpectTheSourceScaled looks for the
        // source's 200 in the uploaded pixel.
        texture->SetAlphaSourceGrayscale(false);
        material->SetTextures({PPtr<ProceduralTexture>(texture)});
        SubstanceInput size, picture;
        size.name = "$outputsize", size.internalType = 8, size.internalIndex = 0;
        // Powers of two again: 3 and 2 give the 8 x 4 pixels that ExpectTheSourceScaled asserts.
        size.value.scalar[0] = 3, size.value.scalar[1] = 2;
        picture.name = "picture", picture.type = 8, picture.internalType = 5, picture.internalIndex = 1;
        picture.value.texture = PPtr<Texture2D>(source);
        material->GetInputs() = {size, picture};
        material->SetFlags(0);
        // Comes after the package, textures and inputs are in place, because it resolves the
        // references they hold.
        material->ResolveReferences(0);
        // Creating the texture uploaded its placeholder; dropping that leaves the generated result
        // as the only upload to be counted.
        m_Device.uploads.clear();
        return material;
    }
    // The kit asked for 8 x 4 pixels (the output size): the source scaled to them, top row first.
    void ExpectTheSourceScaled()
    {
        ASSERT_EQ(m_Device.uploads.size(), 1u) << log.ConsoleText();
        const Upload& upload = m_Device.uploads[0];
        ASSERT_EQ(upload.width, 8);
        ASSERT_EQ(upload.height, 4);
        const std::vector<uint8_t> first(upload.pixels.begin(), upload.pixels.begin() + 4);
        // Alpha is 200 in each source pixel, so scaling cannot change it.
        EXPECT_EQ(first[3], 200);
        // Green holds the source row. Scaling 32 rows to 4 makes one output row cover 8 source
        // rows: the top ones, 24 to 31, average about 27, while the bottom ones, 0 to 7, would
        // stay far below 24 and reveal an image upside down.
        EXPECT_GT(first[1], 24); // from the top rows of the source
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    }

    // The test material with an image input at kit index 3, whose source is `source`.
    ProceduralMaterial* MakeImageMaterial(Texture2D* source)
    {
        ProceduralMaterial* material = MakeMaterial();
        SubstanceInput image;
        image.name = "picture";
        image.type = 8;
        image.internalType = 5;
        image.internalIndex = 3;
        image.value.texture = PPtr<Texture2D>(source);
        // The input joins after MakeMaterial has finished, so the references are resolved once
        // more below to take in its source texture.
        material->GetInputs().push_back(image);
        material->ResolveReferences(0);
        return material;
    }
};

TEST_F(ProceduralImageInputTest, SixteenBitRequestsGetTheMirroredImageWithEachByteTimes257)
{
    ProceduralMaterial* material = MakeImageMaterial(FillSourceTexture(Make<Texture2D>()));
    struct Row
    {
        int8_t code;
        size_t values; // 16-bit values, 0 for an 8-bit request
        int channels;
    };
    // 16 and 24 ask for 16-bit values, 0 and 8 for bytes; 8 and 24 leave out the alpha channel.
    // The value counts are 64 * 32 * 3 = 6144 and 64 * 32 * 4 = 8192. One material serves the four
    // requests in turn, so each also has to replace the image prepared for the one before.
    for (const Row row : {Row{24, 6144, 3}, Row{16, 8192, 4}, Row{0, 0, 4}, Row{8, 0, 3}})
    {
        SCOPED_TRACE(int(row.code));
        material->ApplyTextureInput(3, Request(64, 32, row.code));
        // Records are numbered by image input, not by kit index: the input at kit index 3 is the
        // material's only image, hence record 0.
        const ProceduralKit::SubstanceTextureInput* record = material->GetTextureInputRecord(0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->width, 64);
        EXPECT_EQ(record->height, 32);
        EXPECT_EQ(record->format, uint8_t(row.code));
        EXPECT_EQ(record->more[0], 7);
        ASSERT_NE(record->pixels, nullptr);
        // The kit's row 0 is the texture's top row (y = 31).
        auto expected = [&](int x, int y, int c) { return c == 0 ? x : (c == 1 ? 31 - y : (c == 2 ? x + 31 - y : 200)); };
        // Steps of 7 and 9 sample the image instead of comparing each pixel; x still meets both
        // edges, 0 and 63, and y starts at the row that a missing flip would get wrong.
        for (int y = 0; y < 32; y += 7)
            for (int x = 0; x < 64; x += 9)
                for (int c = 0; c < row.channels; ++c)
                {
                    // For x = 9, y = 7, c = 2 with three channels the index is (7 * 64 + 9) * 3 +
                    // 2 = 1373. The byte there is 9 + 31 - 7 = 33, in 16 bits 33 * 257 = 8481. The
                    // factor maps 255 exactly to 65535.
                    const size_t index = (size_t(y) * 64 + x) * row.channels + c;
                    if (row.values)
                        ASSERT_EQ(static_cast<const uint16_t*>(record->pixels)[index], expected(x, y, c) * 257);
                    else
                        ASSERT_EQ(static_cast<const uint8_t*>(record->pixels)[index], expected(x, y, c));
                }
    }
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    // An unlisted code changes nothing.
    const ProceduralKit::SubstanceTextureInput before = *material->GetTextureInputRecord(0);
    // The request also names a different size, so the unchanged width of 64 shows that the format
    // is refused before the record is written.
    material->ApplyTextureInput(3, Request(16, 16, 2));
    EXPECT_TRUE(log.HasMessageContaining("Failed to push Substance texture input : unsupported format"));
    EXPECT_EQ(material->GetTextureInputRecord(0)->width, before.width);
    EXPECT_EQ(material->GetTextureInputRecord(0)->pixels, before.pixels);
    // No input at that index.
    material->ApplyTextureInput(9, Request(16, 16, 0));
    // The count covers both refusals, the unsupported format above and the missing input here, as
    // their messages share this beginning.
    EXPECT_EQ(log.CountMessagesContaining("Failed to push Substance texture input"), 2u);
}

TEST_F(ProceduralImageInputTest, AFailed16BitBufferIsAnErrorAndLeavesTheKitNoStalePixels)
{
    ProceduralMaterial* material = MakeImageMaterial(FillSourceTexture(Make<Texture2D>()));
    // A first request that succeeds gives the record a buffer. Only then can the failures below
    // show that an old pointer is not left behind.
    material->ApplyTextureInput(3, Request(64, 32, 16));
    ASSERT_NE(material->GetTextureInputRecord(0)->pixels, nullptr);
    struct Restore
    {
        // The allocator is static and would outlive this test. Resetting it in a destructor also
        // covers an ASSERT that leaves the function early.
        ~Restore() { ProceduralMaterial::SetTextureInputBufferAllocatorForTests(nullptr); }
    } restore;
    ProceduralMaterial::SetTextureInputBufferAllocatorForTests([](size_t) -> uint16_t* { return nullptr; });
    for (int8_t code : {16, 24})
    {
        SCOPED_TRACE(int(code));
        material->ApplyTextureInput(3, Request(32, 16, code));
        const ProceduralKit::SubstanceTextureInput* record = material->GetTextureInputRecord(0);
        // The new size is recorded although the allocation failed; only the pixels are null, so
        // the record must not be read by its size alone.
        EXPECT_EQ(record->width, 32);
        EXPECT_EQ(record->pixels, nullptr) << "neither the freed buffer nor 8-bit pixels";
    }
    EXPECT_EQ(log.CountMessagesContaining("Could not allocate memory for textureInput.buffer (ApplyTextureInput)"), 2u);
    EXPECT_EQ(log.EntryCount(), 2u) << log.ConsoleText();

    // Memory again: the same request prepares the slot afresh.
    ProceduralMaterial::SetTextureInputBufferAllocatorForTests(nullptr);
    // The same size and code as the last failed request: the failure must not be remembered as an
    // image already prepared.
    material->ApplyTextureInput(3, Request(32, 16, 24));
    const auto* values = static_cast<const uint16_t*>(material->GetTextureInputRecord(0)->pixels);
    ASSERT_NE(values, nullptr);
    // With three channels a pixel, value 3 * 31 is the red of the last pixel in the first row. Red
    // grows with x in the source, so it is far from 0 there if the image was filled.
    EXPECT_GT(values[3 * 31], 0) << "filled from the source";
    // A multiple of 257 is a byte widened to 16 bits.
    EXPECT_EQ(values[3 * 31] % 257, 0);
    EXPECT_EQ(log.EntryCount(), 2u);
}

TEST_F(ProceduralImageInputTest, NoSourceIsTransparentBlackAndAnUnreadableOneOpaqueRed)
{
    ProceduralMaterial* empty = MakeImageMaterial(nullptr);
    empty->ApplyTextureInput(3, Request(8, 4, 0));
    const auto* black = static_cast<const uint8_t*>(empty->GetTextureInputRecord(0)->pixels);
    EXPECT_EQ(std::count(black, black + 8 * 4 * 4, 0), 8 * 4 * 4);
    // An input without a source is a normal state, so nothing is logged, unlike the unreadable
    // texture below.
    EXPECT_EQ(log.EntryCount(), 0u);

    Texture2D* unread = Make<Texture2D>(); // no pixels in memory
    ProceduralMaterial* material = MakeImageMaterial(unread);
    material->ApplyTextureInput(3, Request(8, 4, 0));
    const auto* red = static_cast<const uint8_t*>(material->GetTextureInputRecord(0)->pixels);
    // 8 x 4 = 32 pixels of four bytes each, here in RGBA order, so these bytes are red.
    for (int p = 0; p < 32; ++p)
        ASSERT_EQ(std::vector<uint8_t>(red + p * 4, red + p * 4 + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_TRUE(log.HasMessageContaining("Incorrect ProceduralMaterial input"));
    EXPECT_TRUE(log.HasMessageContaining("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport"));
    // After the batch the converted image goes; the next request converts again.
    material->ReleaseTextureInputImages();
    // The request is identical to the one before the release, so a pointer that is not null has to
    // come from a fresh conversion.
    material->ApplyTextureInput(3, Request(8, 4, 0));
    EXPECT_NE(material->GetTextureInputRecord(0)->pixels, nullptr);
}

TEST_F(ProceduralImageInputTest, AGeneratedImageInputReadsTheSourceThroughTheKit)
{
    ProceduralMaterial* material = MakeImageGraphMaterial(FillSourceTexture(Make<Texture2D>()));
    ASSERT_TRUE(m_System->GenerateNow(*material));
    ExpectTheSourceScaled();
}

TEST_F(ProceduralImageInputTest, TheWorkerReadsACopyOfTheSourceTakenWhenTheMaterialWasQueued)
{
    Texture2D* source = FillSourceTexture(Make<Texture2D>());
    ProceduralMaterial* material = MakeImageGraphMaterial(source);
    material->RequestRegeneration(); // linked and generated on the worker
    // Whether the worker has started by now is not fixed, and the test must pass either way. It
    // can only do so if the pixels were copied inside RequestRegeneration, before this line.
    Object::DeleteObject(source);    // a script destroys the source before the worker gets to it
    // The uploads are inspected right after this returns, so it has to cover the delivery to the
    // textures as well as the worker's computation.
    m_System->WaitForCompletion();
    ExpectTheSourceScaled();
}

// Materials whose loading behaviour keeps their outputs on disk, in a user-data folder of the test.
class ProceduralDiskCacheTest : public ProceduralGenerationTest
{
protected:
    // The variable is set before the base fixture starts, so that nothing started there can see
    // another cache folder; TearDown undoes the two in reverse order. As the fixture is built anew
    // for each test, so is the folder, and no test finds another's files.
    void SetUp() override
    {
        setenv("OVRIN_USER_DATA_PATH", m_UserData.Path().c_str(), 1);
        ProceduralGenerationTest::SetUp();
    }
    void TearDown() override
    {
        ProceduralGenerationTest::TearDown();
        unsetenv("OVRIN_USER_DATA_PATH");
    }
    ProceduralMaterial* MakeCachedMaterial(int behavior = 4)
    {
        ProceduralMaterial* material = MakeMaterial();
        // The same hash on each call makes separate materials share one cache folder. The mix of
        // one, two and three digit values pins down how the folder's name is formed.
        const uint8_t hash[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255};
        material->SetHash(hash);
        material->SetLoadingBehavior(behavior);
        return material;
    }
    std::vector<std::string> Listed(const ProceduralMaterial& material)
    {
        std::vector<std::string> names;
        int32_t lastUsed = 0;
        // The result is not checked: if no info file was written, the list stays empty, which is
        // what the tests of uncached materials compare with.
        AssetBundleCache::ReadInfoFile(GetSubstanceCacheFolder(material), &lastUsed, &names);
        return names;
    }
    ovrintest::TemporaryFolder m_UserData;
};

TEST_F(ProceduralDiskCacheTest, ASecondMaterialOfTheHashReadsEveryOutputWithoutComputing)
{
    ProceduralMaterial* first = MakeCachedMaterial();
    ASSERT_TRUE(m_System->GenerateNow(*first));
    const std::string folder = GetSubstanceCacheFolder(*first);
    // The hash bytes are written in decimal, without padding or separators: 1, 2, ... 15, 255
    // becomes 123456789101112131415255.
    EXPECT_NE(folder.find("/123456789101112131415255"), std::string::npos) << folder;
    // One file for each output, named after the output's ID.
    EXPECT_EQ(Listed(*first), (std::vector<std::string>{"1.cache", "2.cache"}));
    EXPECT_TRUE(first->GetFlags() & ProceduralMaterial::kFlagCacheWritten);
    // A copy, because the record is emptied before the second material's uploads are compared with
    // these.
    const std::vector<Upload> generated = m_Device.uploads;
    for (const ProceduralTexture* texture : first->GetTextures())
        EXPECT_FALSE(texture->GetLastArrival().fromCache);

    ProceduralMaterial* second = MakeCachedMaterial();
    // Establishes that the inputs are still waiting to be sent. Without this, finding the flag set
    // or cleared after the step would say nothing about the step.
    for (const SubstanceInput& input : second->GetInputs())
        ASSERT_TRUE(input.flags & SubstanceInput::kFlagResend);
    ASSERT_TRUE(m_System->GenerateNow(*second));
    ASSERT_EQ(m_Device.uploads.size(), 2u);
    EXPECT_EQ(m_Device.uploads[0].pixels, generated[0].pixels);
    EXPECT_EQ(m_Device.uploads[1].pixels, generated[1].pixels);
    for (const SubstanceInput& input : second->GetInputs())
        EXPECT_EQ(input.flags & SubstanceInput::kFlagResend, 0u) << input.name; // nothing sent to the kit
    EXPECT_EQ(second->GetFlags() & ProceduralMaterial::kFlagCacheWritten, 0u); // nothing written again
    for (const ProceduralTexture* texture : second->GetTextures())
    {
        // One arrival for each texture: the cached pixels are not followed by a computed result.
        EXPECT_EQ(texture->GetLastArrival().count, 1);
        EXPECT_TRUE(texture->GetLastArrival().fromCache);
    }
}

TEST_F(ProceduralDiskCacheTest, ATruncatedFileIsDeletedAndItsOutputComputedAndWrittenAgain)
{
    ProceduralMaterial* first = MakeCachedMaterial();
    m_System->GenerateNow(*first);
    const std::string path = GetSubstanceCacheFolder(*first) + "/2.cache";
    // One byte short is enough: 80 bytes become 79, and the file no longer holds the full output.
    // 1.cache stays intact, so the two outputs take different paths in the same step.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);

    ProceduralMaterial* second = MakeCachedMaterial();
    m_Device.uploads.clear();
    ASSERT_TRUE(m_System->GenerateNow(*second));
    ASSERT_EQ(m_Device.uploads.size(), 2u) << log.ConsoleText();
    EXPECT_EQ(FirstPixel(m_Device.uploads[1]), (std::vector<uint8_t>{128, 128, 128, 255})); // computed
    EXPECT_EQ(Listed(*second), (std::vector<std::string>{"1.cache", "2.cache"}));
    // 16 bytes precede the pixels of the 4 x 4 RGBA32 output: 16 + 64 = 80, the full size again.
    EXPECT_EQ(std::filesystem::file_size(path), 16u + 4 * 4 * 4);
    // Each texture knows where its pixels came from: the intact file, or the computation.
    EXPECT_TRUE(second->GetTextures()[0]->GetLastArrival().fromCache);
    EXPECT_FALSE(second->GetTextures()[1]->GetLastArrival().fromCache);
}

TEST_F(ProceduralDiskCacheTest, OtherBehavioursAndChangedInputsNeitherReadNorWrite)
{
    ProceduralMaterial* plain = MakeCachedMaterial(1);
    m_System->GenerateNow(*plain);
    EXPECT_TRUE(Listed(*plain).empty());
    ProceduralMaterial* changed = MakeCachedMaterial(5);
    SubstanceValue shade;
    shade.scalar[0] = 0.25f;
    changed->SetInputValue("shade", shade);
    // Makes sure that the changed input, and not something else about the material, is what keeps
    // it from the cache. The folder depends on the hash, which the change leaves alone, so a
    // stored result would be read by materials whose inputs still have their loaded values.
    ASSERT_TRUE(changed->GetFlags() & ProceduralMaterial::kFlagInputChangedSinceLoad);
    m_System->GenerateNow(*changed);
    EXPECT_TRUE(Listed(*changed).empty());
    EXPECT_EQ(changed->GetFlags() & ProceduralMaterial::kFlagCacheWritten, 0u);
}

TEST_F(ProceduralGenerationTest, BudgetsRiseThrough64128And256MiBToNoLimitAndRestAtTheIdleLevel)
{
    ProceduralMaterial* material = MakeMaterial();
    m_System->GenerateNow(*material);
    ProceduralKit::Handle* handle = material->GetSubstanceHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ProceduralKit::HandleMemoryBudget(handle), 1u); // idle level 4 after the step
    // The second argument asks for a working budget, the third for a raise: without a raise, work
    // begins at the lowest level, 64 MiB.
    m_System->UpdateMemoryBudget(*material, true, false);
    EXPECT_EQ(ProceduralKit::HandleMemoryBudget(handle), 64u << 20);
    // A budget of 0 stands for no limit, not for no memory, so it comes after 256 MiB as the
    // highest step.
    const uint32_t raised[] = {128u << 20, 256u << 20, 0, 64u << 20}; // level 4 reads as 64 MiB
    for (uint32_t budget : raised)
    {
        m_System->UpdateMemoryBudget(*material, true, true);
        EXPECT_EQ(ProceduralKit::HandleMemoryBudget(handle), budget) << material->GetProcessingBudgetLevel();
    }
    EXPECT_EQ(SubstanceBudgetLevelToBytes(-1), 1u);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

TEST_F(ProceduralGenerationTest, AComputationOverItsBudgetRaisesTheLevelUntilItFits)
{
    // 2048 x 2048: two node images of 64 MiB and the outputs need more than 64 and 128 MiB.
    ProceduralMaterial* material = MakeMaterial(11);
    material->GetTextures()[1]->SetSubstanceTextureUID64(uint64_t{1} << 32); // both show the wall
    // A single call covers the attempts that run out of memory and the one that succeeds; the
    // caller sees only the final result.
    ASSERT_TRUE(m_System->GenerateNow(*material));
    // Levels 0, 1 and 2 are 64, 128 and 256 MiB. The two node images alone take 128 MiB, so with
    // the outputs level 1 is too small and level 2 is the first that fits.
    EXPECT_EQ(material->GetProcessingBudgetLevel(), 2);
    ASSERT_EQ(m_Device.uploads.size(), 2u) << log.ConsoleText();
    EXPECT_EQ(m_Device.uploads[0].width, 2048);
}

TEST_F(ProceduralGenerationTest, BakedPixelsReplaceThePlaceholderOnceAndAreThenLetGo)
{
    ProceduralTexture* texture = Make<ProceduralTexture>();
    // Drops the placeholder uploaded on creation, so that the checks below see only uploads of
    // baked pixels.
    m_Device.uploads.clear();
    // Width 0: the placeholder stays.
    texture->SetBakedData({1, 2, 3, 4}, {0, 1, 1, 4});
    texture->AfterLoad(0);
    EXPECT_TRUE(m_Device.uploads.empty());
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
    // Parameters describing more than the bytes: not uploaded.
    texture->SetBakedData(std::vector<uint8_t>(16 * 4, 7), {4, 4, 3, 4});
    // Three levels of 4 x 4 RGBA32 need (16 + 4 + 1) * 4 = 84 bytes, but only 64 are there; an
    // upload would read past their end.
    texture->AfterLoad(0);
    EXPECT_TRUE(m_Device.uploads.empty());
    // 4 x 4 RGBA32, one level.
    texture->SetBakedData(std::vector<uint8_t>(16 * 4, 7), {4, 4, 1, 4});
    texture->AfterLoad(0);
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].width, 4);
    EXPECT_EQ(m_Device.uploads[0].flags, 1u);
    EXPECT_EQ(m_Device.uploads[0].pixels, std::vector<uint8_t>(64, 7));
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked);
    // Once uploaded, the bytes are released from memory, so the device holds the only copy.
    EXPECT_TRUE(texture->GetBakedData().empty());
    EXPECT_EQ(texture->CountMipmaps(), 1);
    // A device reload has nothing left to upload; a later load keeps what is shown.
    texture->UnloadFromDevice(false);
    texture->ReloadToDevice();
    // Still the one upload from before: with the baked bytes gone, the reload sends neither them
    // nor a new placeholder.
    EXPECT_EQ(m_Device.uploads.size(), 1u);
}

TEST_F(ProceduralGenerationTest, RegeneratingEverythingKeepsLevel0AsBakedPixels)
{
    ProceduralMaterial* material = MakeMaterial(3);
    material->SetFlags(ProceduralMaterial::kFlagRegenerateAll);
    material->GetTextures()[0]->SetMipmaps(1);
    ASSERT_TRUE(m_System->GenerateNow(*material));
    ProceduralTexture* texture = material->GetTextures()[0];
    // Levels of 8, 4, 2 and 1 pixels a side.
    EXPECT_EQ(texture->CountMipmaps(), 4); // 8 x 8 with its full chain on the device
    // 256 bytes, level 0 alone; the full chain would take (64 + 16 + 4 + 1) * 4 = 340.
    EXPECT_EQ(texture->GetBakedData().size(), 8u * 8 * 4);
    EXPECT_EQ(texture->GetBakedParameters().mipLevels, 1); // what the kept bytes hold
    EXPECT_EQ(texture->GetBakedParameters().textureFormat, 4);
    // The first output's colour, as in the test of the first step: the kept bytes are the
    // generated pixels, not the placeholder's.
    EXPECT_EQ(std::vector<uint8_t>(texture->GetBakedData().begin(), texture->GetBakedData().begin() + 4),
              (std::vector<uint8_t>{255, 128, 64, 255}));
}
