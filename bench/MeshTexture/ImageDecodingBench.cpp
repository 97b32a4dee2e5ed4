// Decoding a 1024 x 1024 RGBA PNG and a 1024 x 1024 JPEG, on their own and loaded into a texture,
// against the plain library loops a user would write: libpng's png_read_row and libjpeg-turbo's
// scanline loop into a buffer of their own.

#include "Runtime/MeshTexture/Image/ImageDecoding.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Made(const std::string& command, const std::string& path)
{
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    std::remove(path.c_str());
    return bytes;
}

struct Reader
{
    const uint8_t* at;
    size_t left;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->left)
        png_error(png, "short");
    std::memcpy(out, reader->at, count);
    reader->at += count;
    reader->left -= count;
}

// The peer: the rows as the file has them (RGBA), into a malloc'd buffer.
bool PlainPNGRead(const Bytes& file, uint8_t* out)
{
    Reader reader{file.data(), file.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    png_read_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, out + (height - 1 - y) * rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void PlainJPEGRead(const Bytes& file, uint8_t* out)
{
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    const size_t rowBytes = decompressor.output_width * static_cast<size_t>(decompressor.output_components);
    while (decompressor.output_scanline < decompressor.output_height)
    {
        JSAMPROW row = out + (decompressor.output_height - 1 - decompressor.output_scanline) * rowBytes;
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
}

const char* const kPicture = "convert -size 1024x1024 plasma:fractal -seed 9 ";

// A fresh texture of no mip maps, which LoadImage fills and, with no device, uploads nowhere.
Texture2D& LoadTarget()
{
    static Texture2D* texture = [] {
        RunRuntimeInitEntries();
        return CreateObjectFromCode<Texture2D>();
    }();
    return *texture;
}

template <class Ours>
void PNGSideBySide(benchmark::State& state, Ours&& ours)
{
    const Bytes png = Made(std::string(kPicture) + "-alpha set -channel A -evaluate set 80% +channel -depth 8 "
                                                  "-define png:exclude-chunks=gAMA,cHRM,bKGD,tIME,date PNG32:/tmp/ovrin-bench.png",
                           "/tmp/ovrin-bench.png");
    if (png.empty())
    {
        state.SkipWithError("convert could not make the picture");
        return;
    }
    uint8_t* peer = static_cast<uint8_t*>(std::malloc(1024 * 1024 * 4));
    PairedSideBySide(
        state, 5, 1024.0 * 1024.0, 1.1, [&] { ours(png); }, [&] { benchmark::DoNotOptimize(PlainPNGRead(png, peer)); });
    std::free(peer);
}

template <class Ours>
void JPEGSideBySide(benchmark::State& state, Ours&& ours)
{
    const Bytes jpeg = Made(std::string(kPicture) + "-quality 90 /tmp/ovrin-bench.jpg", "/tmp/ovrin-bench.jpg");
    if (jpeg.empty())
    {
        state.SkipWithError("convert could not make the picture");
        return;
    }
    uint8_t* peer = static_cast<uint8_t*>(std::malloc(1024 * 1024 * 3));
    PairedSideBySide(state, 5, 1024.0 * 1024.0, 1.1, [&] { ours(jpeg); }, [&] { PlainJPEGRead(jpeg, peer); });
    std::free(peer);
}

void BM_DecodePNG1024RGBA_VsLibpngRowLoop(benchmark::State& state)
{
    PNGSideBySide(state, [](const Bytes& png) {
        ImageBuffer image;
        benchmark::DoNotOptimize(DecodePNGImage(png.data(), png.size(), image));
    });
}
BENCHMARK(BM_DecodePNG1024RGBA_VsLibpngRowLoop)->Unit(benchmark::kMillisecond);

void BM_DecodeJPEG1024_VsLibjpegScanlineLoop(benchmark::State& state)
{
    JPEGSideBySide(state, [](const Bytes& jpeg) {
        ImageBuffer image;
        benchmark::DoNotOptimize(DecodeJPEGImage(jpeg.data(), jpeg.size(), image));
    });
}
BENCHMARK(BM_DecodeJPEG1024_VsLibjpegScanlineLoop)->Unit(benchmark::kMillisecond);

void BM_LoadImagePNG1024RGBA_VsLibpngRowLoop(benchmark::State& state)
{
    PNGSideBySide(state, [](const Bytes& png) {
        benchmark::DoNotOptimize(LoadTarget().LoadImage(png.data(), png.size(), false, false));
    });
}
BENCHMARK(BM_LoadImagePNG1024RGBA_VsLibpngRowLoop)->Unit(benchmark::kMillisecond);

void BM_LoadImageJPEG1024_VsLibjpegScanlineLoop(benchmark::State& state)
{
    JPEGSideBySide(state, [](const Bytes& jpeg) {
        benchmark::DoNotOptimize(LoadTarget().LoadImage(jpeg.data(), jpeg.size(), false, false));
    });
}
BENCHMARK(BM_LoadImageJPEG1024_VsLibjpegScanlineLoop)->Unit(benchmark::kMillisecond);
}
