#pragma once
// Decoding of block-compressed images into RGBA32 pixels, for the paths that cannot hand a format
// to the GPU: DXT1, DXT3 and DXT5, the ETC2 family (ETC2_RGB also reads ETC1 blocks) and PVRTC.

#include <cstdint>

// Decodes a width x height image into RGBA32 rows of destinationWidth pixels, of which
// destinationHeight rows exist; block pixels outside the destination are not written. The source
// holds CalculateImageSize(width, height, format) bytes. False, with nothing written, for a
// format without a decoder (ATC, EAC, ASTC) and for a PVRTC size whose block grid has no order.
bool DecodeCompressedTextureToRGBA32(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                     int destinationHeight, uint8_t* destination);
// Whether DecodeCompressedTextureToRGBA32 decodes the format.
bool CanDecodeCompressedTexture(int format);
