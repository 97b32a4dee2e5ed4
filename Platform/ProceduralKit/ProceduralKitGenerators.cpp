// The generators and filters, as README.md defines them.
#include "Platform/ProceduralKit/ProceduralKitGenerators.h"

#include "Platform/ProceduralKit/ProceduralKitPackage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ProceduralKit
{
namespace
{
// Computes the pixels of one graph node at a time. EvaluateNode hands solid colours and blurs to
// whole-image helpers and runs a switch per pixel for the other operations, sampling generators at
// pixel centres in u, v from 0 to 1. The noises draw their randomness from LatticeHash through
// LatticeUnit, and filters that read neighbours wrap at the edges, so the results tile. Nothing is
// kept between calls: the caller owns the images and the scratch buffer. Parameters are plain
// floats, so they are bounded before they become integers.
constexpr float kTwoPi = 6.28318530717958647692f;

// t is not limited here: Lerp(0.2, 0.8, 2) gives 1.4, so callers that need a bounded result clamp
// t first.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// The slope is zero at 0 and at 1, so neighbouring noise cells meet without a crease. Expects t in
// [0, 1]; 0.25 gives 0.15625.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
// The argument order matters for NaN: max(0, NaN) returns its first argument, so NaN becomes 0.
float Clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// Lattice coordinates wrap at the scale, so every noise tiles.
int32_t WrapLattice(int32_t value, int32_t scale)
{
    // The remainder keeps the sign of the dividend: with scale 4, -1 gives -1 and is lifted to 3.
    // The scale must be positive, which ScaleOf ensures.
    const int32_t wrapped = value % scale;
    return wrapped < 0 ? wrapped + scale : wrapped;
}

uint32_t WrapPixel(int64_t value, uint32_t size)
{
    // Signed, so that the neighbour left of pixel 0 is -1 and wraps to size - 1. The size must not
    // be 0; the pixel loops never run for an empty image.
    const int64_t wrapped = value % static_cast<int64_t>(size);
    return static_cast<uint32_t>(wrapped < 0 ? wrapped + size : wrapped);
}

// Parameters and pixels come from stored data: a float beyond the 64-bit integers (or NaN) would
// make converting it undefined, so it saturates (NaN gives 0).
int64_t SaturatedInt64(float value)
{
    constexpr float kLimit = 9223372036854775808.0f; // 2^63
    if (std::isnan(value))
        return 0;
    // 2^63 itself is one past the largest int64_t, hence >=; the lower test is strict because
    // -2^63 still fits.
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value < -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// A whole-pixel offset, bounded so that adding a pixel position cannot overflow.
int64_t PixelOffset(float value)
{
    constexpr int64_t kBound = int64_t(1) << 40;
    // Floored before the conversion, which truncates toward zero: -0.3 must become -1, not 0.
    return std::clamp<int64_t>(SaturatedInt64(std::floor(value)), -kBound, kBound);
}

// Gives 1 to 4096: 0.5 becomes 1, 7.9 becomes 7 and NaN becomes 1. A positive scale keeps the
// lattice remainder defined, and the upper bound keeps lattice coordinates small.
int32_t ScaleOf(float value) { return static_cast<int32_t>(std::min(4096.0f, std::max(1.0f, std::floor(value)))); }
// Goes through 64 bits and keeps the low 32, so -1 becomes 0xFFFFFFFF instead of an undefined
// conversion. The fraction is dropped.
uint32_t SeedOf(float value) { return static_cast<uint32_t>(SaturatedInt64(value)); }

void Fill(const FloatImage& out, const float* rgba)
{
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
            std::memcpy(out.At(x, y), rgba, 4 * sizeof(float));
}

void SetGray(float* pixel, float value)
{
    pixel[0] = pixel[1] = pixel[2] = value;
    pixel[3] = 1.0f;
}

// An unweighted mean; alpha takes no part.
float Gray(const float* pixel) { return (pixel[0] + pixel[1] + pixel[2]) / 3.0f; }

// Blends the hashed values of the four lattice points around the sample, first along x, then along
// y.
float ValueNoise(float u, float v, int32_t scale, uint32_t seed)
{
    const float fx = u * scale, fy = v * scale;
    const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
    const float sx = Smooth(fx - ix), sy = Smooth(fy - iy);
    // At scale 4 and u = 0.9375, fx is 3.75: the sample lies between columns 3 and 4, and column 4
    // wraps to 0. The right edge therefore fades into the values the left edge starts from.
    const int32_t x0 = WrapLattice(ix, scale), x1 = WrapLattice(ix + 1, scale);
    const int32_t y0 = WrapLattice(iy, scale), y1 = WrapLattice(iy + 1, scale);
    return Lerp(Lerp(LatticeUnit(x0, y0, seed), LatticeUnit(x1, y0, seed), sx),
                Lerp(LatticeUnit(x0, y1, seed), LatticeUnit(x1, y1, seed), sx), sy);
}

float GradientDot(int32_t lx, int32_t ly, uint32_t seed, float dx, float dy)
{
    // The hash picks a direction on the unit circle; the result is the dot product of that
    // direction and the offset from the lattice point.
    const float angle = LatticeUnit(lx, ly, seed) * kTwoPi;
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

float GradientNoise(float u, float v, int32_t scale, uint32_t seed)
{
    const float fx = u * scale, fy = v * scale;
    const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
    const float tx = fx - ix, ty = fy - iy;
    const int32_t x0 = WrapLattice(ix, scale), x1 = WrapLattice(ix + 1, scale);
    const int32_t y0 = WrapLattice(iy, scale), y1 = WrapLattice(iy + 1, scale);
    // Each corner gets the offset measured from itself, hence the - 1 for the far ones. At a
    // lattice point its own offset is zero, so the noise there is 0, which maps to mid grey.
    const float n = Lerp(Lerp(GradientDot(x0, y0, seed, tx, ty), GradientDot(x1, y0, seed, tx - 1.0f, ty), Smooth(tx)),
                         Lerp(GradientDot(x0, y1, seed, tx, ty - 1.0f),
                              GradientDot(x1, y1, seed, tx - 1.0f, ty - 1.0f), Smooth(tx)),
                         Smooth(ty));
    // |n| stays below sqrt(1/2): this maps it onto [0, 1].
    return Clamp01(0.5f + n * 0.70710678f);
}

// Every lattice cell holds one hashed point; the result is the distance to the nearest one, in
// cells.
float Cells(float u, float v, int32_t scale, uint32_t seed)
{
    const float fx = u * scale, fy = v * scale;
    const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
    // Larger than any distance to the point in the sample's own cell, which is at most sqrt(2), so
    // it never survives the search.
    float nearest = 2.0f;
    for (int32_t oy = -1; oy <= 1; ++oy)
        for (int32_t ox = -1; ox <= 1; ++ox)
        {
            const int32_t cx = WrapLattice(ix + ox, scale), cy = WrapLattice(iy + oy, scale);
            // The hash takes the wrapped cell but the position takes the unwrapped one. At scale
            // 4, the cell right of column 3 uses the point of column 0 yet places it at 4 and up;
            // using the wrapped position would measure across the whole image.
            const float px = static_cast<float>(ix + ox) + LatticeUnit(cx, cy, seed);
            // A changed seed gives y its own value; with the same seed the points would all lie on
            // their cells' diagonals.
            const float py = static_cast<float>(iy + oy) + LatticeUnit(cx, cy, seed ^ 0x9E3779B9u);
            const float dx = px - fx, dy = py - fy;
            nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
        }
    return Clamp01(nearest);
}

// Results are not clamped, so add can exceed 1 and subtract can go below 0. An unlisted mode
// returns the foreground.
float BlendChannel(uint32_t mode, float fg, float bg)
{
    switch (mode)
    {
    case kBlendAdd: return fg + bg;
    case kBlendSubtract: return bg - fg;
    case kBlendMultiply: return fg * bg;
    case kBlendScreen: return 1.0f - (1.0f - fg) * (1.0f - bg);
    case kBlendMax: return std::max(fg, bg);
    case kBlendMin: return std::min(fg, bg);
    default: return fg;
    }
}

float LevelsChannel(float value, const float* p)
{
    const float inLow = p[0], inHigh = p[1], gamma = p[2] > 0.0f ? p[2] : 1.0f;
    // An empty or reversed input range would divide by zero or flip the ramp, so it becomes a step
    // at inLow instead.
    float t = inHigh > inLow ? Clamp01((value - inLow) / (inHigh - inLow)) : (value >= inLow ? 1.0f : 0.0f);
    // t is already within [0, 1], so pow never sees a negative base. With input range 0.2 to 0.6
    // and gamma 2, 0.3 gives t = 0.25 and then 0.5.
    t = std::pow(t, 1.0f / gamma);
    return Lerp(p[3], p[4], t);
}

// A box blur of the radius with wrapped edges, horizontal then vertical.
void Blur(const FloatImage& source, const FloatImage& out, int32_t radius, float* scratch)
{
    // The window has 2 * radius + 1 samples: radius 2 weighs each by 1/5, and radius 0 copies the
    // image.
    const float weight = 1.0f / static_cast<float>(2 * radius + 1);
    const FloatImage pass{scratch, out.width, out.height};
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
        {
            float sum[4] = {};
            for (int32_t k = -radius; k <= radius; ++k)
            {
                // A radius wider than the image wraps several times and counts pixels repeatedly;
                // the weights still add up to 1.
                const float* pixel = source.At(WrapPixel(static_cast<int64_t>(x) + k, out.width), y);
                for (int c = 0; c < 4; ++c)
                    sum[c] += pixel[c];
            }
            for (int c = 0; c < 4; ++c)
                pass.At(x, y)[c] = sum[c] * weight;
        }
    // Needs the complete horizontal pass, since a row also reads rows below it. Two passes cost 2
    // * (2r + 1) reads per pixel instead of (2r + 1) squared.
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
        {
            float sum[4] = {};
            for (int32_t k = -radius; k <= radius; ++k)
            {
                const float* pixel = pass.At(x, WrapPixel(static_cast<int64_t>(y) + k, out.height));
                for (int c = 0; c < 4; ++c)
                    sum[c] += pixel[c];
            }
            for (int c = 0; c < 4; ++c)
                out.At(x, y)[c] = sum[c] * weight;
        }
}

void ReadImagePixel(const ImageSource& image, uint32_t x, uint32_t y, float* rgba)
{
    // Rows are tightly packed, with no padding between them.
    const size_t index = static_cast<size_t>(y) * image.width + x;
    const uint8_t* bytes = static_cast<const uint8_t*>(image.pixels);
    switch (image.format)
    {
    case kFormatRGBA8:
        for (int c = 0; c < 4; ++c)
            rgba[c] = bytes[index * 4 + c] / 255.0f;
        return;
    case kFormatRGB8:
        for (int c = 0; c < 3; ++c)
            rgba[c] = bytes[index * 3 + c] / 255.0f;
        rgba[3] = 1.0f;
        return;
    case kFormatA8:
        rgba[0] = rgba[1] = rgba[2] = 0.0f;
        rgba[3] = bytes[index] / 255.0f;
        return;
    case kFormatRGBA16:
    case kFormatRGB16:
    {
        const int channels = image.format == kFormatRGBA16 ? 4 : 3;
        for (int c = 0; c < channels; ++c)
        {
            uint16_t value;
            // Copied because the pixel pointer need not be aligned for 16-bit reads; the value is
            // taken in the machine's byte order.
            std::memcpy(&value, bytes + (index * channels + c) * 2, 2);
            rgba[c] = value / 65535.0f;
        }
        if (channels == 3)
            rgba[3] = 1.0f;
        return;
    }
    default:
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
    }
}
} // namespace

uint32_t LatticeHash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed ^ 0x85EBCA6Bu;
    h ^= static_cast<uint32_t>(x) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    // y enters only after x has been mixed, so (x, y) and (y, x) hash differently. Unsigned
    // products wrap by definition; changing a constant or a step changes every noise pattern.
    h ^= static_cast<uint32_t>(y) * 0x165667B1u;
    h = (h ^ (h >> 12)) * 0x297A2D39u;
    return h ^ (h >> 15);
}

float LatticeUnit(int32_t x, int32_t y, uint32_t seed)
{
    // A float represents 24 bits exactly, so the largest result is 16777215 / 16777216. Converting
    // all 32 bits could round up to 1.
    return static_cast<float>(LatticeHash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

uint32_t ImageFormatPixelBytes(uint32_t format)
{
    switch (format)
    {
    case kFormatRGBA8: return 4;
    case kFormatRGB8: return 3;
    case kFormatA8: return 1;
    case kFormatRGBA16: return 8;
    case kFormatRGB16: return 6;
    default: return 0;
    }
}

uint8_t QuantizeChannel(float value)
{
    // 0.5 gives floor(128.0) = 128 and 1 gives floor(255.5) = 255; NaN ends as 0.
    return static_cast<uint8_t>(std::floor(Clamp01(value) * 255.0f + 0.5f));
}

// For the warp and the normal filter, out must not share pixels with a source: they read positions
// other than the one being written.
void EvaluateNode(uint8_t op, const float* p, const FloatImage* const* sources, const ImageSource& image,
                  const FloatImage& out, float* scratch)
{
    const uint32_t width = out.width, height = out.height;
    if (op == kOpSolidColor)
        return Fill(out, p);
    // The radius is held to 0 to 64, with NaN giving 0.
    if (op == kOpBlur)
        return Blur(*sources[0], out, static_cast<int32_t>(std::min(64.0f, std::max(0.0f, std::floor(p[0])))),
                    scratch);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // The half pixel samples centres: a width of 4 gives 0.125, 0.375, 0.625 and 0.875.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            float* pixel = out.At(x, y);
            switch (op)
            {
            case kOpLinearGradient:
            {
                const float t = Clamp01(u * p[8] + v * p[9]);
                for (int c = 0; c < 4; ++c)
                    pixel[c] = Lerp(p[c], p[4 + c], t);
                break;
            }
            case kOpRadialGradient:
            {
                const float dx = u - p[8], dy = v - p[9];
                // A radius of zero or less cannot divide, so the whole image takes the end colour.
                const float t = p[10] > 0.0f ? Clamp01(std::sqrt(dx * dx + dy * dy) / p[10]) : 1.0f;
                for (int c = 0; c < 4; ++c)
                    pixel[c] = Lerp(p[c], p[4 + c], t);
                break;
            }
            case kOpValueNoise: SetGray(pixel, ValueNoise(u, v, ScaleOf(p[0]), SeedOf(p[1]))); break;
            case kOpGradientNoise: SetGray(pixel, GradientNoise(u, v, ScaleOf(p[0]), SeedOf(p[1]))); break;
            case kOpCells: SetGray(pixel, Cells(u, v, ScaleOf(p[0]), SeedOf(p[1]))); break;
            case kOpChecker:
            {
                const int32_t count = ScaleOf(p[0]);
                // The parity of column plus row picks the colour: with count 2, u = 0.75 and v =
                // 0.25 give 1 + 0, odd, so p[5] to p[8]. Only an even count alternates across the
                // image edge.
                const int64_t cell = static_cast<int64_t>(std::floor(u * count)) + static_cast<int64_t>(std::floor(v * count));
                std::memcpy(pixel, (cell & 1) ? p + 5 : p + 1, 4 * sizeof(float));
                break;
            }
            case kOpBricks:
            {
                const int32_t rows = ScaleOf(p[0]), columns = ScaleOf(p[1]);
                // Each brick carries half the joint on every side: 0.1 leaves 0.05 per brick, and
                // two neighbours make up the full width, as a fraction of the brick.
                const float half = Clamp01(p[2]) * 0.5f;
                const float by = v * rows;
                const int32_t row = static_cast<int32_t>(std::floor(by));
                const float fy = by - row;
                // Odd rows shift by half a brick.
                const float bx = u * columns + ((row & 1) ? 0.5f : 0.0f);
                const float fx = bx - std::floor(bx);
                const bool mortar = fx < half || fx > 1.0f - half || fy < half || fy > 1.0f - half;
                std::memcpy(pixel, mortar ? p + 7 : p + 3, 4 * sizeof(float));
                break;
            }
            case kOpImageInput:
                // Takes the nearest source pixel: a 4-wide image in an 8-wide output maps x = 5 to
                // 2. The products are 64-bit so that large sizes cannot overflow.
                if (image.pixels && image.width && image.height)
                    ReadImagePixel(image, static_cast<uint32_t>(static_cast<uint64_t>(x) * image.width / width),
                                   static_cast<uint32_t>(static_cast<uint64_t>(y) * image.height / height), pixel);
                else
                    pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0.0f;
                break;
            case kOpBlend:
            {
                const float* fg = sources[0]->At(x, y);
                const float* bg = sources[1]->At(x, y);
                const uint32_t mode = static_cast<uint32_t>(
                    std::clamp<int64_t>(SaturatedInt64(p[0]), 0, std::numeric_limits<uint32_t>::max()));
                // Alpha is blended like the colours, and p[1] is the opacity: 0 keeps the
                // background.
                for (int c = 0; c < 4; ++c)
                    pixel[c] = Lerp(bg[c], BlendChannel(mode, fg[c], bg[c]), p[1]);
                break;
            }
            case kOpLevels:
            {
                const float* in = sources[0]->At(x, y);
                for (int c = 0; c < 3; ++c)
                    pixel[c] = LevelsChannel(in[c], p);
                pixel[3] = in[3];
                break;
            }
            case kOpWarp:
            {
                const float* map = sources[1]->At(x, y);
                // A map value of 0.5 means no shift, and the added 0.5 rounds to the nearest
                // pixel. With strength 0.1, width 256 and red 0.75, 6.4 + 0.5 floors to 6, so the
                // pixel is read 6 to the right.
                const int64_t sx = static_cast<int64_t>(x) + PixelOffset((map[0] - 0.5f) * p[0] * width + 0.5f);
                const int64_t sy = static_cast<int64_t>(y) + PixelOffset((map[1] - 0.5f) * p[0] * height + 0.5f);
                std::memcpy(pixel, sources[0]->At(WrapPixel(sx, width), WrapPixel(sy, height)), 4 * sizeof(float));
                break;
            }
            case kOpNormalFromHeight:
            {
                const FloatImage& h = *sources[0];
                const float left = Gray(h.At(WrapPixel(static_cast<int64_t>(x) - 1, width), y));
                const float right = Gray(h.At(WrapPixel(static_cast<int64_t>(x) + 1, width), y));
                const float up = Gray(h.At(x, WrapPixel(static_cast<int64_t>(y) - 1, height)));
                const float down = Gray(h.At(x, WrapPixel(static_cast<int64_t>(y) + 1, height)));
                // The normal leans away from rising height: left 0.4, right 0.6 and strength 5
                // give nx = -1, so red is about 0.15 on otherwise level ground.
                const float nx = (left - right) * p[0], ny = (down - up) * p[0];
                // The fixed z of 1 keeps the length at 1 or more, so the division is defined.
                const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
                pixel[0] = 0.5f + 0.5f * nx / length;
                pixel[1] = 0.5f + 0.5f * ny / length;
                pixel[2] = 0.5f + 0.5f / length;
                pixel[3] = 1.0f;
                break;
            }
            case kOpChannelShuffle:
            {
                const float* in = sources[0]->At(x, y);
                float result[4];
                for (int c = 0; c < 4; ++c)
                {
                    // A parameter beyond the integers (or NaN) selects nothing: converting it is undefined.
                    const float raw = p[c];
                    const int select = raw > -2147483648.0f && raw < 2147483648.0f ? static_cast<int>(raw) : -1;
                    // 0 to 3 copy an input channel, 5 gives one, and the rest, 4 included, give
                    // zero.
                    result[c] = select >= 0 && select < 4 ? in[select] : (select == 5 ? 1.0f : 0.0f);
                }
                std::memcpy(pixel, result, sizeof result);
                break;
            }
            default: pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0.0f;
            }
        }
}
} // namespace ProceduralKit
