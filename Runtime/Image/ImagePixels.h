#pragma once
// Reads and writes of single pixels and rectangles of an image's data (rows bottom to top, tight
// rows of GetRowBytesFromWidthAndFormat bytes), with the bounds checks and messages scripts see.
// The data holds CalculateImageSize(width, height, format) bytes.

#include "Runtime/ObjectModel/Math/Color.h"

#include <cstdint>

// Wrap modes of the pixel reads: 0 repeats, any other clamps to the edge.
enum PixelWrapMode : int
{
    kPixelWrapRepeat = 0,
    kPixelWrapClamp = 1,
};

// The pixel at (x, y) after wrapping. Uncompressed integer formats and DXT1, DXT3, DXT5; any
// other format logs the unsupported-format message and answers white.
ColorRGBA32 GetPixelColor32(const uint8_t* data, int width, int height, int format, int wrapMode, int x, int y);
// The bilinear mix of the four pixels around (u x width, v x height), channels over 255. Alpha8,
// RGB24, RGBA32, ARGB32, BGRA32 and the DXT formats; any other logs and answers (1, 1, 1, 1).
ColorRGBAf GetPixelBilinearFromImage(const uint8_t* data, int width, int height, int format, int wrapMode, float u,
                                     float v);
// Reads the rectangle row by row into destination (width x height colours); false, with the
// message logged and nothing written, for an empty or out-of-bounds rectangle or another format.
bool GetPixelsFloatBlock(const uint8_t* data, int textureWidth, int textureHeight, int format, int x, int y, int width,
                         int height, ColorRGBAf* destination);
// Writes width x height of the colours into the rectangle row by row, clamped to 0..1; false,
// with the message logged and nothing written, when the checks refuse it.
bool SetPixelsFloatBlock(uint8_t* data, int textureWidth, int textureHeight, int format, int x, int y, int width,
                         int height, int colourCount, const ColorRGBAf* colours);
