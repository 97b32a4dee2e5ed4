// Texture format codes, sizes, mip counts, device size limits and state descriptors of any bytes,
// as shader and texture data bring them. No input may crash; a refused format has no upload row to
// read, conversion and decoding stay inside data of the stated size, the size check lets through
// only sizes the device takes, and a state object made from a descriptor holds only enums of its
// tables.

#include "Runtime/GfxDevice/GLES/TextureUploadChecksGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2TextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Formats.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3StateObjects.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3TextureUpload.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Support/FuzzInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using fuzzinput::Quiet;
using fuzzinput::Require;
using fuzzinput::Take;

namespace
{
// A copy of the level of exactly its size, so that a read past it is a report, with zeros past the
// input's end. Neither it nor an output buffer is filled first: each byte is written once.
std::unique_ptr<uint8_t[]> CopyLevel(const uint8_t* data, size_t size, size_t level)
{
    auto copy = std::make_unique_for_overwrite<uint8_t[]>(level);
    const size_t given = size < level ? size : level;
    std::memcpy(copy.get(), data, given);
    std::memset(copy.get() + given, 0, level - given);
    return copy;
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
    // The OpenGL ES 2.0 table: a code is uploaded as itself only when it has a GL format.
    std::memcpy(GetGraphicsCaps().supportsTextureFormat, caps.supportsTextureFormat, sizeof(caps.supportsTextureFormat));
    bool compressed = false, decompress = false;
    const int es2Format = GLES2ChooseUploadFormat(format, compressed, decompress);
    Require(es2Format == format ? GLES2UploadFormatEntry(format).format != 0 && !decompress
                                : GLES2UploadFormatEntry(es2Format).format != 0 && !compressed);

    // A small image of the format with its mip chain; the CPU paths read only the stated bytes.
    const int width = Take<uint8_t>(data, size) % 65;
    int height = Take<uint8_t>(data, size) % 65;
    const int mips = Take<uint8_t>(data, size) % 9, skip = Take<uint8_t>(data, size) % 9;
    // The image ends with the input's bytes but keeps its first block row: rows past them would
    // only decode zero padding, which that row already does.
    while (height > 4 && CalculateImageSize(width, height, format) > size)
        --height;
    const size_t chain = CalculateMipChainSize(width, height, format, mips);
    Require(chain >= CalculateMipChainSize(width, height, format, skip < mips ? skip : mips));
    const size_t level0 = CalculateImageSize(width, height, format);
    if (choice.path == kGLES3UploadConverted && level0 > 0)
    {
        const auto source = CopyLevel(data, size, level0);
        const auto out = std::make_unique_for_overwrite<uint8_t[]>(CalculateImageSize(width, height, choice.entry->convertTo));
        ConvertGLES3Pixels(format, choice.entry->convertTo, source.get(), out.get(),
                           static_cast<size_t>(width) * static_cast<size_t>(height));
    }
    if ((choice.path == kGLES3UploadDecompressed || choice.path == kGLES3UploadCompressed) && level0 > 0)
    {
        const auto source = CopyLevel(data, size, level0);
        const int pitch = (width + 3) & ~3, rows = (height + 3) & ~3;
        const auto out = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(pitch) * static_cast<size_t>(rows) * 4);
        DecodeCompressedTextureToRGBA32(format, width, height, source.get(), pitch, rows, out.get());
    }

    // The size check of both devices, on sizes and limits of any value: what it lets through has
    // a level that fits the limit and a byte count that did not wrap.
    const int limit = Take<int32_t>(data, size);
    const int levels = 1 + Take<uint8_t>(data, size) % 15;
    const int32_t wideWidth = Take<int32_t>(data, size), wideHeight = Take<int32_t>(data, size);
    const size_t wideChain = CalculateMipChainSize(wideWidth, wideHeight, format, levels);
    static const uint8_t anyByte = 0;
    if (CheckTextureUploadSize(wideWidth, wideHeight, LargestTopLevelFitting(limit, levels - 1), wideChain, SIZE_MAX,
                               &anyByte))
    {
        Require(std::max(1, wideWidth >> (levels - 1)) <= limit && std::max(1, wideHeight >> (levels - 1)) <= limit);
        Require(wideChain >= CalculateImageSize(wideWidth, wideHeight, format));
    }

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
