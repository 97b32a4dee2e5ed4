#pragma once
// The kit's generators and filters: pure functions of their parameters, sources, size and seed, each
// writing a float RGBA image (top row first). README.md defines each one to the formula, so that a
// test can compute the expected pixels on its own.

#include "Platform/ProceduralKit/ProceduralKit.h"

#include <cstddef>
#include <cstdint>

namespace ProceduralKit
{
// A view of width x height RGBA floats owned elsewhere.
struct FloatImage
{
    float* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    float* At(uint32_t x, uint32_t y) const { return pixels + (static_cast<size_t>(y) * width + x) * 4; }
};

// The hash every noise uses: a 32-bit mix of the lattice point and the seed.
uint32_t LatticeHash(int32_t x, int32_t y, uint32_t seed);
// The hash as a float in [0, 1): its high 24 bits / 2^24.
float LatticeUnit(int32_t x, int32_t y, uint32_t seed);

// An image input's pixels as the kit reads them (top row first, `format`'s layout).
struct ImageSource
{
    const void* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = kFormatRGBA8;
};
// Bytes of one pixel of an image-input format, 0 for one the kit does not read.
uint32_t ImageFormatPixelBytes(uint32_t format);

// Evaluates one node into `out` (already sized). `parameters` holds NodeParameterCount(op) values,
// `sources` NodeSourceCount(op) images of out's size; `image` is read by kOpImageInput only (no
// pixels: transparent black). `scratch` holds width x height x 4 floats for the blur.
void EvaluateNode(uint8_t op, const float* parameters, const FloatImage* const* sources, const ImageSource& image,
                  const FloatImage& out, float* scratch);

// An 8-bit channel of a float: clamped to [0, 1], times 255, rounded half up.
uint8_t QuantizeChannel(float value);
} // namespace ProceduralKit
