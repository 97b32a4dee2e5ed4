#pragma once
// OpenGL ES 2.0 texture uploads: each engine format goes to GL unchanged, converted to another
// uncompressed layout, or, for a block format the GPU lacks, decompressed to RGBA32. Levels above
// the device's size limit are left out and the rest move up; data that does not hold the levels
// it names, or a texture with no level that fits, is refused with an error, never read past its
// end.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class GfxDeviceGLES20;

// A row of the upload table: GL format, its sRGB form, GL type, and the code to convert to when
// the format has no GL format (0: the row has one).
struct GLES2UploadFormatInfo
{
    uint32_t format;
    uint32_t srgbFormat;
    uint32_t type;
    int convertTo;
};
// The table row of a code; codes without one convert to RGBA32.
const GLES2UploadFormatInfo& GLES2UploadFormatEntry(int format);

// The format the GPU is given for a source format. compressed: the source goes to GL as blocks;
// decompress: the blocks are decoded to RGBA32 first (with a console warning).
int GLES2ChooseUploadFormat(int format, bool& compressed, bool& decompress);
// GL internal format (0 when none) and byte size of one compressed level.
void GLES2GetCompressedUploadInfo(int format, bool srgb, int width, int height, uint32_t& internalFormat,
                                  size_t& size);

void GLES2UploadTexture2D(GfxDeviceGLES20& device, TextureID texture, int dimension, const uint8_t* data,
                          size_t dataSize, int width, int height, int format, int mipCount, int skipLevels,
                          int colorSpace);
void GLES2UploadTextureSubData2D(GfxDeviceGLES20& device, TextureID texture, const uint8_t* data, size_t dataSize,
                                 int mipLevel, int x, int y, int width, int height, int format, int colorSpace);
void GLES2UploadTextureCube(GfxDeviceGLES20& device, TextureID texture, const uint8_t* data, size_t dataSize,
                            size_t faceDataSize, int size, int format, int mipCount, int colorSpace);
