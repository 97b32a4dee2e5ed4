#pragma once
// OpenGL ES 3.0 texture uploads: each engine format takes the native, converted, compressed or
// decompressed path of its table row, level by level. Data that does not hold every level the
// caller names is refused with an error, never read past its end.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/ImageReference.h"

#include <cstddef>
#include <cstdint>

// Pixels of a converted row into its target layout: ARGB32 or BGRA32 to RGBA32, ARGB4444 to
// RGBA4444, the 24-bit BGR code 8 to RGB24. Source and output hold that many pixels of their formats.
void ConvertGLES3Pixels(int from, int to, const uint8_t* source, uint8_t* out, size_t pixels);

// The GL texture of the ID, generated and entered in the map when missing, bound on unit 0 through
// the device so that its binding cache stays right.
unsigned BindGLES3TextureForWriting(TextureID texture, int dimension);

// Texture uploads are accounted under their texture ID with the top nibble 0xC.
const void* TextureMemoryTrackerKey(TextureID texture);

// The device's upload bodies; each returns the bytes handed to GL (0 when refused).
size_t GLES3UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                            int height, int format, int mipCount, int skipLevels, int colorSpace);
size_t GLES3UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                              int format, int mipCount, int colorSpace);
size_t GLES3UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int level, int x, int y,
                                   int width, int height, int format);
size_t GLES3UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                            int format, int mipCount);
