// Cube maps, volume and sparse textures on the recording device: initialisation with its messages,
// what reaches the device on upload, mip rebuilding, and the stored forms, whose sizes and format
// must describe the bytes that follow or the texture keeps no data.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/SparseTexture.h"
#include "Runtime/MeshTexture/Texture3D.h"
#include "tests/MeshTexture/TextureTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace texturetest
{
namespace
{
// Tests make their objects through Make, which keeps them in a list that TearDown deletes before
// the base fixture goes. The device only records calls, so a test checks the texture's own state,
// the recorded uploads and the log side by side.
class CubeVolumeTest : public TextureTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        TextureTest::TearDown();
    }
    template <class T> T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }
    static void FillBytes(uint8_t* data, size_t size)
    {
        // The i / 5 term shifts the pattern from one run of 256 bytes to the next, so data taken
        // from a wrong offset does not match by chance.
        for (size_t i = 0; i < size; ++i)
            data[i] = uint8_t(i * 13 + i / 5);
    }
    // The stored form with the 32-bit field at offset (counted after the name) replaced.
    static std::vector<uint8_t> Damaged(const std::vector<uint8_t>& bytes, const Object& object, size_t offset,
                                        int32_t value)
    {
        // A stored object starts with its name: a 4-byte length, then the characters padded to a
        // multiple of 4. A name of 5 characters takes 4 + 8 = 12 bytes, so offset 8 is byte 20 of
        // the buffer; an empty name takes just 4. The field must lie wholly inside the buffer.
        const size_t name = 4 + ((std::string(object.GetName()).size() + 3) & ~size_t(3));
        std::vector<uint8_t> damaged = bytes;
        std::memcpy(&damaged[name + offset], &value, 4);
        return damaged;
    }

private:
    std::vector<Object*> m_Objects;
};

TEST_F(CubeVolumeTest, CubeMapsTakeOnlySquarePowerOfTwoFaces)
{
    Cubemap* cube = Make<Cubemap>();
    EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_TRUE(log.HasMessageContaining("Cubemap faces must be square"));
    EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_TRUE(log.HasMessageContaining("Texture has non-power of two size"));
    ASSERT_TRUE(cube->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 0));
    // A cube has six images even though the call above passed 1 as the image count.
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), 4);
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
}

TEST_F(CubeVolumeTest, ACubeMapUploadsAllFacesClampedAndUnreadableOnesKeepNoData)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMaps, 6, 0));
    FillBytes(cube->GetRawImageData(), cube->GetCompleteImageSize() * 6);
    // Asks for the other wrap mode on purpose: the upload sets it back to 1, both in the texture's
    // settings and in the sampler sent to the device.
    cube->SetWrapMode(0);
    cube->UploadTexture(false);
    ASSERT_EQ(device.cubeUploads.size(), 1u);
    const UploadCall& upload = device.cubeUploads[0];
    EXPECT_EQ(upload.width, 8);
    // For cubes the recorded height is the byte size of one face with its mips, not a side.
    EXPECT_EQ(size_t(upload.height), cube->GetCompleteImageSize());
    EXPECT_EQ(upload.data.size(), cube->GetCompleteImageSize() * 6);
    EXPECT_EQ(upload.mipCount, 4);
    EXPECT_EQ(upload.flags, 1u);
    EXPECT_EQ(0, std::memcmp(upload.data.data(), cube->GetRawImageData(), upload.data.size()));
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(device.samplers.back().wrap, 1);

    // An unreadable texture gives up its own copy of the pixels once they are uploaded, so the
    // size drops to 0 and the data to null. The upload's flag changes from 1 to 0 with it.
    cube->SetIsReadable(false);
    cube->UploadTexture(false);
    EXPECT_EQ(device.cubeUploads.back().flags, 0u);
    EXPECT_EQ(cube->GetRawImageData(), nullptr);
    EXPECT_EQ(cube->GetCompleteImageSize(), 0u);
    // Without pixels the rebuild has to do nothing. The log is cleared after it, so the message
    // checked below can only come from the upload.
    cube->RebuildMipMap();
    log.Clear();
    cube->UploadTexture(false);
    EXPECT_TRUE(log.HasMessageContaining("No Texture memory available to upload"));
    EXPECT_EQ(device.cubeUploads.size(), 2u);
}

TEST_F(CubeVolumeTest, CubeMipsRebuildPerFaceAndNotForCompressedFormats)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(2, 2, kTexFormatRGBA32, kTextureInitMipMaps, 6, 0));
    // 16 bytes are the whole 2x2 top level, so byte 16 of a face starts its 1x1 level. Averaging a
    // constant gives the constant: face 3 is filled with 120 and its mip must be 120. Texels taken
    // from a neighbouring face would change the value.
    for (int face = 0; face < 6; ++face)
        std::memset(cube->GetRawImageData(face), face * 40, 16);
    cube->RebuildMipMap();
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(cube->GetRawImageData(face)[16], face * 40) << face;

    Cubemap* compressed = Make<Cubemap>();
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT1, kTextureInitMipMaps, 6, 0));
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.HasMessageContaining("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(CubeVolumeTest, StoredCubeMapsReadBackAndAnyOtherShapeKeepsNoData)
{
    Cubemap* source = Make<Cubemap>();
    // Without mips a face is 4 x 4 x 4 = 64 bytes, 384 for the cube. The damages below are
    // measured against these numbers.
    ASSERT_TRUE(source->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 0));
    FillBytes(source->GetRawImageData(), source->GetCompleteImageSize() * 6);
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(*source, bytes, 0);
    Cubemap* read = Make<Cubemap>();
    ReadObjectFromBuffer(*read, bytes, 0);
    ASSERT_NE(read->GetRawImageData(), nullptr);
    EXPECT_EQ(read->GetImageCount(), 6);
    EXPECT_EQ(0, std::memcmp(read->GetRawImageData(), source->GetRawImageData(), 64 * 6));

    // Width, height, image size, and the image count (after format and three flags).
    const struct
    {
        // Counted after the name, the fields are width at 0, height at 4, image size at 8, format
        // at 12, the flags from 16 and the image count at 20. Each case changes one field and
        // leaves the pixel bytes as they were.
        size_t offset;
        int32_t value;
    } damages[] = {{0, 8}, {4, 2}, {8, 1024}, {20, 1}, {20, 7}};
    for (const auto& damage : damages)
    {
        log.Clear();
        // The same object is read into again and again. The first damaged read follows a good one,
        // so it also shows that a refused read drops the pixels held before.
        ReadObjectFromBuffer(*read, Damaged(bytes, *source, damage.offset, damage.value), 0);
        EXPECT_TRUE(log.HasMessageContaining("is corrupt")) << damage.offset << " " << damage.value;
        EXPECT_EQ(read->GetRawImageData(), nullptr);
        // Both calls run on a cube that holds no data; they must get by without pixels and send
        // nothing.
        read->UploadTexture(false);
        read->RebuildMipMap();
    }
    // Has to stand before the next part, which uploads a cube of its own.
    EXPECT_TRUE(device.cubeUploads.empty());

    // A cube stored without its bytes but with a side and mips reads as sides with no pixels:
    // rebuilding its mips touches nothing.
    Cubemap* emptied = Make<Cubemap>();
    ASSERT_TRUE(emptied->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMaps, 6, 0));
    emptied->SetIsReadable(false);
    emptied->UploadTexture(false);
    std::vector<uint8_t> sidesOnly;
    WriteObjectToBuffer(*emptied, sidesOnly, 0);
    // Sets the height to 0, so that the description agrees with the absence of pixel bytes.
    ReadObjectFromBuffer(*read, Damaged(sidesOnly, *emptied, 4, 0), 0);
    EXPECT_EQ(read->GetImageCount(), 6);
    read->RebuildMipMap();
}

TEST_F(CubeVolumeTest, VolumesInitialiseOnlyWhatTheyCanHold)
{
    struct Case
    {
        int width, height, depth, format;
        bool mips;
        const char* message;
        uint32_t size;
    };
    // A null message marks a case that must succeed. With mips the size is the sum of the levels:
    // 4x4x4 gives 256, 2x2x2 gives 32 and 1x1x1 gives 4, so 292 bytes. A side of 0 is reported as
    // a size that is no power of two, while 2048 is a power of two and fails on its range.
    const Case cases[] = {
        {4, 4, 16, kTexFormatAlpha8, false, nullptr, 256},
        {4, 4, 4, kTexFormatRGBA32, true, nullptr, 256 + 32 + 4},
        {4, 4, 12, kTexFormatAlpha8, false, "Texture3D has non-power of two size", 0},
        {0, 4, 4, kTexFormatAlpha8, false, "Texture3D has non-power of two size", 0},
        {2048, 1, 1, kTexFormatAlpha8, false, "Texture3D has out of range width / height / depth", 0},
        {4, 4, 4, kTexFormatDXT1, false, "Invalid texture format for Texture3D", 0},
        {4, 4, 4, kTexFormatRGBA32 + 100, false, "Invalid texture format for Texture3D", 0},
    };
    for (const Case& c : cases)
    {
        Texture3D* volume = Make<Texture3D>();
        log.Clear();
        EXPECT_EQ(volume->InitTexture(c.width, c.height, c.depth, c.format, c.mips), c.message == nullptr);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.HasMessageContaining(c.message)) << c.message;
            EXPECT_EQ(volume->GetData(), nullptr);
            continue;
        }
        EXPECT_EQ(volume->GetDataSize(), c.size);
        EXPECT_EQ(volume->GetExtraMemorySize(), int(c.size));
        // Index c.size is the first byte after the counted data. The allocation reaches beyond it,
        // but neither size above includes that extra part.
        EXPECT_EQ(volume->GetData()[c.size], 0xCD) << "one texel of slack";
        EXPECT_EQ(volume->GetTexelSizeX(), 1.0f / float(c.width));
    }
}

TEST_F(CubeVolumeTest, VolumesUploadOnlyWithThreeDimensionalTextures)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 2, 8, kTexFormatRGBA32, true));
    FillBytes(volume->GetData(), volume->GetDataSize());
    // Switched off first: the upload has to report failure and send nothing, and the same volume
    // must still upload once the capability is there.
    GetGraphicsCaps().has3DTexture = false;
    EXPECT_FALSE(volume->UploadTexture(false));
    EXPECT_TRUE(device.volumeUploads.empty());
    GetGraphicsCaps().has3DTexture = true;
    ASSERT_TRUE(volume->UploadTexture(false));
    ASSERT_EQ(device.volumeUploads.size(), 1u);
    const UploadCall& upload = device.volumeUploads[0];
    EXPECT_EQ(upload.width, 4);
    EXPECT_EQ(upload.height, 2);
    // The recorder has no field for the depth and keeps it in skipMipLevels.
    EXPECT_EQ(upload.skipMipLevels, 8) << "the depth";
    // The longest side sets the number of levels, here the depth: 8, 4, 2, 1. The width of 4 alone
    // would give three.
    EXPECT_EQ(upload.mipCount, 4);
    EXPECT_EQ(upload.flags, 1u);
    EXPECT_EQ(upload.data.size(), volume->GetDataSize());
    EXPECT_EQ(device.samplers.back().dimension, 3);
    volume->Apply(true);
    EXPECT_EQ(device.volumeUploads.back().flags, 0u);

    // Slice 0 of the top level is what a 2D image of the volume shows.
    ImageBuffer image(4, 2, kTexFormatRGBA32);
    ImageReference target = image.ClipImage(0, 0, 4, 2);
    ASSERT_TRUE(volume->ExtractImage(target, 0));
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), volume->GetData(), 4 * 2 * 4));
    volume->UnloadFromDevice(false);
    // The volume keeps its id after the unload, so the recorded deletion can be compared with it.
    EXPECT_EQ(device.deleted.back(), volume->GetTextureID());
    EXPECT_FALSE(volume->IsUploaded());
}

TEST_F(CubeVolumeTest, StoredVolumesReadBackAndShortOrMisdescribedDataIsRefused)
{
    Texture3D* source = Make<Texture3D>();
    ASSERT_TRUE(source->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    FillBytes(source->GetData(), source->GetDataSize());
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(*source, bytes, 0);
    Texture3D* read = Make<Texture3D>();
    ReadObjectFromBuffer(*read, bytes, 0);
    ASSERT_NE(read->GetData(), nullptr);
    EXPECT_EQ(read->GetDepth(), 2);
    EXPECT_EQ(0, std::memcmp(read->GetData(), source->GetData(), source->GetDataSize()));

    // Width, height, depth and format, each describing more (or other) bytes than follow.
    const struct
    {
        // The stored volume has 4 x 4 x 2 x 4 = 128 bytes. Width 8 would need 256 and a depth of 1
        // << 20 would need 64 MiB. Height 3 needs only 96, so a description that is too small is
        // refused like one that is too large, and a negative side is refused too.
        size_t offset;
        int32_t value;
    } damages[] = {{0, 8}, {4, 3}, {8, 1 << 20}, {12, kTexFormatDXT5}, {12, kTexFormatARGBFloat}, {0, -4}};
    for (const auto& damage : damages)
    {
        log.Clear();
        ReadObjectFromBuffer(*read, Damaged(bytes, *source, damage.offset, damage.value), 0);
        EXPECT_TRUE(log.HasMessageContaining("is corrupt")) << damage.offset << " " << damage.value;
        EXPECT_EQ(read->GetData(), nullptr);
        // After a refused read, upload and extraction must both report failure instead of using
        // the sizes that were read.
        EXPECT_FALSE(read->UploadTexture(true));
        ImageBuffer image(4, 4, kTexFormatRGBA32);
        ImageReference target = image.ClipImage(0, 0, 4, 4);
        EXPECT_FALSE(read->ExtractImage(target, 0));
    }
    // Here the description is intact and only the end of the stream is missing.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 10);
    ReadObjectFromBuffer(*read, cut, 0);
    EXPECT_EQ(read->GetData(), nullptr);
}

TEST_F(CubeVolumeTest, ASparseTextureKeepsItsDescriptionOnly)
{
    SparseTexture* sparse = Make<SparseTexture>();
    EXPECT_FALSE(sparse->HasMipMap());
    EXPECT_EQ(sparse->CountMipmaps(), 1);
    // Neither call may reach the device; the empty upload and deletion lists below show it.
    sparse->ReloadToDevice();
    sparse->UnloadFromDevice(true);
    ImageBuffer image(4, 4, kTexFormatRGBA32);
    ImageReference target = image.ClipImage(0, 0, 4, 4);
    EXPECT_FALSE(sparse->ExtractImage(target, 0));
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(device.deleted.empty());

    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(*sparse, bytes, 0);
    // Damaged serves here to write a valid description: width 256, height 128 and 3 mip levels,
    // each patched into the result of the step before.
    std::vector<uint8_t> described = Damaged(bytes, *sparse, 0, 256);
    described = Damaged(described, *sparse, 4, 128);
    described = Damaged(described, *sparse, 8, 3);
    SparseTexture* read = Make<SparseTexture>();
    ReadObjectFromBuffer(*read, described, 0);
    EXPECT_EQ(read->GetDataWidth(), 256);
    EXPECT_EQ(read->GetDataHeight(), 128);
    EXPECT_TRUE(read->HasMipMap());
    // The count comes from the stored field: a full chain for 256x128 would have 9 levels.
    EXPECT_EQ(read->CountMipmaps(), 3);
    // The format was not patched, so this is the value a new sparse texture writes.
    EXPECT_EQ(read->GetTextureFormat(), 5);
}
}
}
