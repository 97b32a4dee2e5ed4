/*
 * Gives each test its own recording device and makes it both the current and the real device
 * before the body runs, so what textures send ends up in vectors that keep the order of the calls.
 * Textures made through NewTexture belong to the fixture, which deletes them while that device is
 * still installed. A test that deletes one itself has to call Forget first, or TearDown would
 * delete it a second time. Recorded bytes are copies and can be compared after the texture has
 * dropped its own.
 */
#pragma once
// A device that records what textures hand it (sampler settings, uploads with their bytes, read
// backs) and a fixture that installs it with the capabilities a test sets, restoring both after.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace texturetest
{
struct SamplerCall
{
    TextureID texture;
    int dimension, filter, wrap, anisotropy;
    bool hasMips;
    int colorSpace;
};

struct UploadCall
{
    TextureID texture;
    std::vector<uint8_t> data;
    int width, height, format, mipCount;
    uint32_t flags;
    int skipMipLevels;
};

struct ReadbackCall
{
    int left, bottom, width, height, destX, destY;
};

class TextureRecordingDevice : public ovrintest::FakeGfxDevice
{
public:
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy,
                          bool hasMips, int colorSpace) override
    {
        samplers.push_back({texture, dimension, filter, wrap, anisotropy, hasMips, colorSpace});
    }
    void UploadTexture2D(TextureID texture, int, const uint8_t* data, int dataSize, int width, int height,
                         int format, int mipCount, uint32_t flags, int skipMipLevels, int, int) override
    {
        // The pointer belongs to the texture, which may free or rewrite its storage after the
        // call, so the bytes are copied here.
        uploads.push_back({texture, std::vector<uint8_t>(data, data + dataSize), width, height, format,
                           mipCount, flags, skipMipLevels});
        // Runs on the uploading thread after the record is in place. The check is needed because
        // calling an empty std::function throws.
        if (onUpload)
            onUpload();
    }
    // Fills the rectangle with its source coordinates: red x, green y.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override
    {
        readbacks.push_back({left, bottom, width, height, destX, destY});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Addresses the destination at four bytes per pixel: in a 100 wide image with
                // destX 80 and destY 40, the first pixel starts at byte 40 * 400 + 80 * 4 = 16320.
                uint8_t* pixel = image.GetImageData() + (destY + y) * image.GetRowBytes() + (destX + x) * 4;
                pixel[0] = 255;
                pixel[1] = uint8_t(left + x);
                pixel[2] = uint8_t(bottom + y);
                pixel[3] = 0;
            }
        return true;
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture); }
    // Cube uploads record the face edge as width and the bytes of a face as height; volume uploads
    // their depth in place of the skipped levels.
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t flags, int) override
    {
        cubeUploads.push_back({texture, std::vector<uint8_t>(data, data + dataSize), size, faceDataSize, format,
                               mipCount, flags, 0});
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t flags) override
    {
        volumeUploads.push_back({texture, std::vector<uint8_t>(data, data + dataSize), width, height, format,
                                 mipCount, flags, depth});
    }

    std::vector<SamplerCall> samplers;
    std::vector<UploadCall> uploads;
    std::vector<UploadCall> cubeUploads;
    std::vector<UploadCall> volumeUploads;
    std::vector<ReadbackCall> readbacks;
    std::vector<TextureID> deleted;
    std::function<void()> onUpload;
};

class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // Copied before the next line changes the capabilities, so TearDown brings back what was
        // there before the test.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().npotTextures = 2;
        m_Previous = CurrentGfxDevice();
        m_PreviousReal = RealGfxDevice();
        SetCurrentGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // Runs before the devices are put back, so a DeleteTexture issued by a dying texture still
        // reaches the recording device.
        for (Texture2D* texture : m_Textures)
            Object::DeleteObject(texture);
        SetCurrentGfxDevice(m_Previous);
        // If both devices were the same before the test, null is stored for the real one instead
        // of the same pointer twice.
        SetRealGfxDevice(m_PreviousReal == m_Previous ? nullptr : m_PreviousReal);
        GetGraphicsCaps() = m_SavedCaps;
        // These limits belong to the process, not to a texture, so they are set back here for the
        // next test.
        Texture::SetAnisoLimitsForAll(1, true);
        Texture::ReapplyMasterTextureLimit(0, false);
    }
    Texture2D* NewTexture(int width = 0, int height = 0, int format = kTexFormatARGB32, int flags = 0,
                          int images = 1)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        // Listed before InitTexture runs, so a texture whose initialisation fails is still deleted
        // by TearDown.
        m_Textures.push_back(texture);
        // With both sides left at 0 the texture stays uninitialised, as tests of empty textures
        // and of loading need it.
        if (width > 0 || height > 0)
        {
            // EXPECT and not ASSERT, because ASSERT returns without a value and this method
            // returns a pointer.
            EXPECT_TRUE(texture->InitTexture(width, height, format, flags, images, 0));
        }
        return texture;
    }
    // Only drops the pointer from the list; deleting the object stays with the caller.
    void Forget(Texture2D* texture) { std::erase(m_Textures, texture); }

    TextureRecordingDevice device;
    ovrintest::LogCapture log;

private:
    std::vector<Texture2D*> m_Textures;
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
};
}
