// The blitter against pixman on 1024 x 1024 images: two conversions to RGBA32 and a bilinear
// half-size scale of BGRA32 (pixman's a8r8g8b8).

#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int kSide = 1024;

// One pair of pixel buffers seen by both libraries: the BitmapImages and the pixman images wrap
// the same memory. The vectors own it, so they must not be resized after construction. An Images
// must not be copied either, since both copies would release the same pixman images.
struct Images
{
    std::vector<uint8_t> source, destination;
    BitmapImage from, to;
    pixman_image_t* pixmanFrom = nullptr;
    pixman_image_t* pixmanTo = nullptr;

    Images(int fromFormat, pixman_format_code_t pixmanFromFormat, int toFormat, pixman_format_code_t pixmanToFormat,
           int toSide)
    {
        const PixelFormatDescriptor f = BuildPixelFormatDescriptor(fromFormat), t = BuildPixelFormatDescriptor(toFormat);
        source.resize(static_cast<size_t>(kSide) * kSide * f.BytesPerPixel());
        destination.resize(static_cast<size_t>(toSide) * toSide * t.BytesPerPixel());
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
        from.Init(kSide, kSide, kSide * f.BytesPerPixel(), f, source.data());
        to.Init(toSide, toSide, toSide * t.BytesPerPixel(), t, destination.data());
        // pixman takes the stride in bytes and needs a multiple of four; even two-byte pixels meet
        // that here with 1024 * 2 = 2048.
        pixmanFrom = pixman_image_create_bits(pixmanFromFormat, kSide, kSide, reinterpret_cast<uint32_t*>(source.data()),
                                              kSide * f.BytesPerPixel());
        pixmanTo = pixman_image_create_bits(pixmanToFormat, toSide, toSide, reinterpret_cast<uint32_t*>(destination.data()),
                                            toSide * t.BytesPerPixel());
    }
    ~Images()
    {
        pixman_image_unref(pixmanFrom);
        pixman_image_unref(pixmanTo);
    }
};

void Convert(benchmark::State& state, int fromFormat, pixman_format_code_t pixmanFrom)
{
    // pixman names channels from the highest bit of the word down. On a little-endian machine
    // a8b8g8r8 therefore lies in memory as R, G, B, A, which matches RGBA32; in the same way
    // b8g8r8a8 matches ARGB32.
    Images images(fromFormat, pixmanFrom, kTexFormatRGBA32, PIXMAN_a8b8g8r8, kSide);
    PairedSideBySide(
        state, 5, double(kSide) * kSide, 1.0,
        [&] { BlitBitmapImage(images.to, images.from, kImageBlitModeNone); },
        [&] {
            // PIXMAN_OP_SRC replaces the destination without blending, and the null image means no
            // mask.
            pixman_image_composite32(PIXMAN_OP_SRC, images.pixmanFrom, nullptr, images.pixmanTo, 0, 0, 0, 0, 0, 0, kSide, kSide);
        });
}

void BM_BlitARGB32ToRGBA32_VsPixman(benchmark::State& state)
{
    Convert(state, kTexFormatARGB32, PIXMAN_b8g8r8a8);
}
BENCHMARK(BM_BlitARGB32ToRGBA32_VsPixman)->Unit(benchmark::kMillisecond);

void BM_BlitRGB565ToRGBA32_VsPixman(benchmark::State& state)
{
    Convert(state, kTexFormatRGB565, PIXMAN_r5g6b5);
}
BENCHMARK(BM_BlitRGB565ToRGBA32_VsPixman)->Unit(benchmark::kMillisecond);

void BM_BilinearHalfSizeBGRA32_VsPixman(benchmark::State& state)
{
    Images images(kTexFormatBGRA32, PIXMAN_a8r8g8b8, kTexFormatBGRA32, PIXMAN_a8r8g8b8, kSide / 2);
    pixman_transform_t scale;
    // The transform leads from destination to source, so a factor of 2 halves the picture: the
    // centre of destination pixel 10, at 10.5, maps to 21.0, midway between source pixels 20 and
    // 21.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(images.pixmanFrom, &scale);
    pixman_image_set_filter(images.pixmanFrom, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    PairedSideBySide(
        state, 5, double(kSide / 2) * (kSide / 2), 1.0,
        [&] { BlitBitmapImage(images.to, images.from, kImageBlitModeBilinear); },
        [&] {
            // Width and height count destination pixels, hence half of kSide.
            pixman_image_composite32(PIXMAN_OP_SRC, images.pixmanFrom, nullptr, images.pixmanTo, 0, 0, 0, 0, 0, 0, kSide / 2,
                                     kSide / 2);
        });
}
BENCHMARK(BM_BilinearHalfSizeBGRA32_VsPixman)->Unit(benchmark::kMillisecond);
}
