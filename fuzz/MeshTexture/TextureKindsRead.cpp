// A cube map, volume, sparse or render texture (the first byte chooses) read from the remaining
// bytes and then handed to a device that reads every byte it is given: what loads holds at least
// the bytes its sizes and format describe, so uploads, extraction, mip rebuilding and pixel reads
// stay inside its data, render surfaces are made only for sizes and formats that can be, and what
// it writes reads back to the same bytes.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/SparseTexture.h"
#include "Runtime/MeshTexture/Texture3D.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/FakeGfxDevice.h"

#include <cstdlib>
#include <vector>

namespace
{
// Sums every byte of each upload, so reading past the data is a sanitizer's fault; surfaces are
// records of their size, refused past the device's maximum.
class ReadingDevice : public ovrintest::FakeGfxDevice
{
public:
    void UploadTextureCube(TextureID, const uint8_t* data, int dataSize, int faceDataSize, int, int, int, uint32_t,
                           int) override
    {
        // Six faces of the stated size must fit in the data: faces of 64 bytes need at least 384.
        if (faceDataSize < 0 || dataSize < faceDataSize * 6)
            std::abort();
        Touch(data, size_t(dataSize));
    }
    void UploadTexture3D(TextureID, const uint8_t* data, int dataSize, int, int, int, int, int, uint32_t) override
    {
        // A negative size is clamped to zero first, since the cast to size_t would turn it into a
        // huge length.
        Touch(data, size_t(std::max(dataSize, 0)));
    }
    void UploadTexture2D(TextureID, int, const uint8_t* data, int dataSize, int, int, int, int, uint32_t, int, int,
                         int) override
    {
        Touch(data, size_t(std::max(dataSize, 0)));
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int, int,
                                                 int, uint32_t) override
    {
        return Make(texture, width, height, samples);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int, int,
                                                 uint32_t) override
    {
        return Make(texture, width, height, samples);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        // Surfaces come from new in Make, so the handle owns its record. Clearing the caller's
        // handle keeps it from pointing at freed memory.
        delete surface;
        surface = nullptr;
    }

    // Gives the byte reads a result that is kept. It is unsigned, so it wraps harmlessly over many
    // inputs.
    uint32_t sum = 0;

private:
    void Touch(const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            sum += data[i];
    }
    // A size outside 1 to maxRenderTextureSize ends the run instead of returning a null handle:
    // the texture has to turn such sizes down before it asks the device for a surface.
    static RenderSurfaceHandle Make(TextureID texture, int width, int height, int samples)
    {
        if (width < 1 || height < 1 || width > GetGraphicsCaps().maxRenderTextureSize ||
            height > GetGraphicsCaps().maxRenderTextureSize)
            std::abort();
        RenderSurfaceBase* surface = new RenderSurfaceBase();
        surface->textureID = texture;
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        return surface;
    }
};

ReadingDevice& TheDevice()
{
    // Runs once, with the runtime entries ahead of everything else. The capabilities are raised
    // before the device is installed, so textures see them from their first load. The 2048 set
    // here is the limit that Make checks. The device is never deleted and stays valid until the
    // process ends.
    static ReadingDevice* device = []
    {
        RunRuntimeInitEntries();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.has3DTexture = caps.hasMipMappedRenderTextures = true;
        caps.hasMultisampledRenderTextures = caps.hasSampledDepthBuffer = caps.hasNativeDepthTexture = true;
        caps.npotTextures = caps.npotRenderTextures = 2;
        caps.maxRenderTextureSize = 2048;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        ReadingDevice* made = new ReadingDevice();
        SetCurrentGfxDevice(made);
        SetRealGfxDevice(made);
        return made;
    }();
    return *device;
}

// One object per texture type, shared by all inputs, so each read lands on whatever the previous
// input left. The entry point calls TheDevice first, which means start-up has run before the
// object is created.
template <class T> T& TheTexture()
{
    static T* texture = CreateObjectFromCode<T>();
    return *texture;
}

// The first output is compared with a second one, not with the fuzzed input, which may hold bytes
// that loading changes or ignores. The texture ends up holding what was read back from its own
// output.
template <class T> void ExpectSameWhenWrittenAgain(T& texture)
{
    static std::vector<uint8_t> written, again;
    WriteObjectToBuffer(texture, written, 0);
    ReadObjectFromBuffer(texture, written, 0);
    WriteObjectToBuffer(texture, again, 0);
    if (written != again)
        std::abort();
}

void ExerciseCube(const uint8_t* data, size_t size)
{
    Cubemap& cube = TheTexture<Cubemap>();
    ReadObjectFromBuffer(cube, data, size, 0);
    // Set after the read, so the pixel calls below run on a readable cube whatever the input
    // stored.
    cube.SetIsReadable(true);
    // Both bounds matter: the loaded image count may be below six, or above the number of faces a
    // cube has.
    for (int face = 0; face < cube.GetImageCount() && face < 6; ++face)
        cube.GetPixelBilinear(face, 0.3f, 0.8f);
    ImageBuffer image(3, 5, kTexFormatRGBA32);
    ImageReference target = image.ClipImage(0, 0, 3, 5);
    // Image 5 is requested without looking at the loaded count, so a cube with fewer images gets
    // an index past its end here.
    cube.ExtractImage(target, 5);
    // Rebuilding comes before the upload, so the device reads the data as the rebuild left it.
    cube.RebuildMipMap();
    cube.UploadTexture(true);
    ExpectSameWhenWrittenAgain(cube);
}

void ExerciseVolume(const uint8_t* data, size_t size)
{
    Texture3D& volume = TheTexture<Texture3D>();
    ReadObjectFromBuffer(volume, data, size, 0);
    ImageBuffer image(3, 5, kTexFormatRGBA32);
    ImageReference target = image.ClipImage(0, 0, 3, 5);
    volume.ExtractImage(target, 0);
    volume.Apply(true);
    volume.UploadTexture(true);
    ExpectSameWhenWrittenAgain(volume);
}

void ExerciseRenderTexture(const uint8_t* data, size_t size)
{
    RenderTexture& texture = TheTexture<RenderTexture>();
    // The object still carries the previous input's state; its surfaces are released before the
    // read replaces the sizes they were made for.
    texture.Release();
    ReadObjectFromBuffer(texture, data, size, 0);
    texture.AfterLoad(0);
    texture.GetExtraMemorySize();
    // The grab runs only if activation succeeds. Its rectangle spans x from -3 to 37 and y from 2
    // to 42, so it crosses the left edge and also overruns small textures.
    if (RenderTexture::SetActive(&texture))
        texture.GrabFromFramebuffer(-3, 2, 40, 40);
    // Deactivated before the release, whether or not activation worked, so the active texture is
    // not one whose surfaces are gone.
    RenderTexture::SetActive(nullptr);
    texture.Release();
    ExpectSameWhenWrittenAgain(texture);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    // The first call also does the start-up that the textures depend on. Clearing the log here
    // keeps it from growing across inputs.
    TheDevice().log.clear();
    if (size < 1)
        return 0;
    // The remainder picks the kind, so a first byte of 7 gives 3 and lands in the render texture
    // default. An input of one byte passes on an empty read.
    switch (data[0] % 4)
    {
    case 0:
        ExerciseCube(data + 1, size - 1);
        break;
    case 1:
        ExerciseVolume(data + 1, size - 1);
        break;
    case 2:
        // Sparse textures get only the read and the round trip, with no upload or pixel calls.
        ReadObjectFromBuffer(TheTexture<SparseTexture>(), data + 1, size - 1, 0);
        ExpectSameWhenWrittenAgain(TheTexture<SparseTexture>());
        break;
    default:
        ExerciseRenderTexture(data + 1, size - 1);
        break;
    }
    return 0;
}
