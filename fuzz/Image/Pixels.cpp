// Pixel reads and writes of any format code, size, rectangle, wrap mode and coordinate, over
// data of exactly CalculateImageSize bytes.

#include "Runtime/Image/ImagePixels.h"
#include "Runtime/Image/ImageReference.h"
#include "fuzz/Support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Most inputs are refused with an error: printed, 90 MB of log in a 20 s run.
    SetPrintfHook(fuzzinput::Quiet);
    if (size < 24)
        return 0;
    int32_t values[5];
    std::memcpy(values, data + 4, sizeof values);
    const int format = data[0] % 64, width = 1 + data[1] % 32, height = 1 + data[2] % 32, operation = data[3];
    const size_t bytes = CalculateImageSize(width, height, format);
    if (bytes == 0)
        return 0;
    std::vector<uint8_t> pixels(bytes);
    for (size_t i = 0; i < bytes; ++i)
        pixels[i] = data[i % size];
    // Small rectangles mostly, but any value now and then.
    const bool small = (operation & 0x80) == 0;
    const int x = small ? values[0] % 40 : values[0], y = small ? values[1] % 40 : values[1];
    const int w = small ? values[2] % 40 : values[2], h = small ? values[3] % 40 : values[3];
    switch (operation % 4)
    {
    case 0: GetPixelColor32(pixels.data(), width, height, format, operation / 4 % 2, values[0], values[1]); break;
    case 1:
    {
        float uv[2];
        std::memcpy(uv, values + 2, sizeof uv);
        GetPixelBilinearFromImage(pixels.data(), width, height, format, operation / 4 % 2, uv[0], uv[1]);
        break;
    }
    case 2:
    {
        if (w > 0 && h > 0 && int64_t(w) * h <= 1600)
        {
            std::vector<ColorRGBAf> out(static_cast<size_t>(w) * static_cast<size_t>(h));
            GetPixelsFloatBlock(pixels.data(), width, height, format, x, y, w, h, out.data());
        }
        else
            GetPixelsFloatBlock(pixels.data(), width, height, format, x, y, w, h, nullptr);
        break;
    }
    default:
    {
        const int count = values[4] % 2000;
        std::vector<ColorRGBAf> colours(count > 0 ? static_cast<size_t>(count) : 0, ColorRGBAf(0.5f, 2.0f, -1.0f, 0.25f));
        SetPixelsFloatBlock(pixels.data(), width, height, format, x, y, w, h, count, colours.data());
        break;
    }
    }
    return 0;
}
