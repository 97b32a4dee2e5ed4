// Texture format codes and state descriptors of any bytes, as shader and texture data bring them.
// No input may crash; a refused format has no upload row to read, and a state object made from a
// descriptor holds only enums of its tables.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Formats.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3StateObjects.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

template <typename T> T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(Quiet);
    static GraphicsCaps caps;
    const int32_t format = Take<int32_t>(data, size);
    const uint8_t flags = Take<uint8_t>(data, size);
    for (int i = 0; i < kGraphicsCapsTextureFormatCount; ++i)
        caps.supportsTextureFormat[i] = (flags >> (i % 8)) & 1;
    GLES3UploadChoice choice = ChooseGLES3UploadPath(format, caps);
    Require(choice.entry != nullptr && choice.upload != nullptr);
    if (choice.path != kGLES3UploadRefused)
        Require(choice.upload->internalFormat != 0);

    DeviceBlendState blend;
    MakeGLES3BlendState(Take<GfxBlendStateDescriptor>(data, size), blend);
    DeviceDepthState depth;
    if (MakeGLES3DepthState(Take<GfxDepthStateDescriptor>(data, size), depth))
        Require(depth.glComparison != 0);
    DeviceStencilState stencil;
    if (MakeGLES3StencilState(Take<GfxStencilStateDescriptor>(data, size), stencil))
        Require(stencil.frontFunction != 0 && stencil.backFunction != 0);
    DeviceRasterState raster;
    MakeGLES3RasterState(Take<GfxRasterStateDescriptor>(data, size), raster);
    return 0;
}
