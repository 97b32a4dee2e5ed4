#include "Runtime/GfxDevice/Metal/MetalReadback.h"

#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/ObjectModel/Math/HalfFloat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kFormatRGBAHalf = 17;

float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    const float sign = (half & 0x8000) != 0 ? -1.0f : 1.0f;
    if (exponent == 0)
        return sign * std::ldexp(float(mantissa), -24);
    if (exponent == 31)
        return mantissa != 0 ? NAN : sign * INFINITY;
    return sign * std::ldexp(float(mantissa | 0x400), exponent - 25);
}

void ReadRGBA(const uint8_t* pixel, int format, float rgba[4])
{
    if (format == kFormatRGBAHalf)
    {
        for (int c = 0; c < 4; ++c)
        {
            uint16_t half;
            std::memcpy(&half, pixel + 2 * c, 2);
            rgba[c] = HalfToFloat(half);
        }
        return;
    }
    const bool bgra = format == kTexFormatBGRA32;
    rgba[0] = pixel[bgra ? 2 : 0] / 255.0f;
    rgba[1] = pixel[1] / 255.0f;
    rgba[2] = pixel[bgra ? 0 : 2] / 255.0f;
    rgba[3] = pixel[3] / 255.0f;
}

void WriteRGBA(const float rgba[4], uint8_t* pixel, int format)
{
    if (format == kFormatRGBAHalf)
    {
        for (int c = 0; c < 4; ++c)
        {
            const uint16_t half = FloatToHalf(rgba[c]);
            std::memcpy(pixel + 2 * c, &half, 2);
        }
        return;
    }
    auto byte = [](float value) {
        const float clamped = std::clamp(value, 0.0f, 1.0f);
        return static_cast<uint8_t>(std::lround(clamped * 255.0f));
    };
    const bool bgra = format == kTexFormatBGRA32;
    pixel[bgra ? 2 : 0] = byte(rgba[0]);
    pixel[1] = byte(rgba[1]);
    pixel[bgra ? 0 : 2] = byte(rgba[2]);
    pixel[3] = byte(rgba[3]);
}
}

int MetalReadbackBytesPerPixel(int format)
{
    return format == kFormatRGBAHalf ? 8 : format == kTexFormatRGBA32 || format == kTexFormatBGRA32 ? 4 : 0;
}

bool MetalConvertPixels(const uint8_t* source, int sourceFormat, uint8_t* destination, int destinationFormat, int pixels)
{
    const int from = MetalReadbackBytesPerPixel(sourceFormat);
    const int to = MetalReadbackBytesPerPixel(destinationFormat);
    if (from == 0 || to == 0)
        return false;
    if (sourceFormat == destinationFormat)
    {
        std::memcpy(destination, source, size_t(pixels) * from);
        return true;
    }
    for (int i = 0; i < pixels; ++i)
    {
        float rgba[4];
        ReadRGBA(source + size_t(i) * from, sourceFormat, rgba);
        WriteRGBA(rgba, destination + size_t(i) * to, destinationFormat);
    }
    return true;
}

bool MetalReadbackSurface(MetalRenderSurface& surface, int x, int y, int width, int height, MetalReadbackImage& out)
{
    MetalContext& context = GetMetalContext();
    if (context.targets.depth != nullptr)
        context.targets.depth->loadHint = context.targets.depth->storeHint = 0;
    if (MetalRenderSurface* color = context.targets.colors[0])
        color->loadHint = color->storeHint = 0;
    if (context.renderEncoder != nullptr)
    {
        metal::Send(context.renderEncoder, "endEncoding");
        metal::Release(context.renderEncoder);
    }
    const MetalRenderSurface* color = context.targets.colors[0];
    const uint32_t regenerate = kMetalSurfaceAutoMipmaps | kMetalSurfaceMipmaps;
    if (color != nullptr && color->texture != nullptr && (color->flags & regenerate) == regenerate)
    {
        metal::Id blit = metal::Send(context.commandBuffer, "blitCommandEncoder");
        metal::Send(blit, "generateMipmapsForTexture:", {color->texture});
        metal::Send(blit, "endEncoding");
    }
    metal::Send(context.commandBuffer, "commit");
    metal::Send(context.commandBuffer, "waitUntilCompleted");
    metal::Id texture = surface.secondTexture != nullptr ? surface.secondTexture : surface.texture;
    if (texture == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > surface.width ||
        y + height > surface.height)
        return false;
    out.width = width;
    out.height = height;
    out.format = MetalTextureFormatForPixelFormat(static_cast<int>(metal::AsInteger(metal::Send(texture, "pixelFormat"))));
    const int rowBytes = width * MetalReadbackBytesPerPixel(out.format);
    out.rows.assign(size_t(rowBytes) * height, 0);
    metal::Send(texture, "getBytes:bytesPerRow:fromRegion:mipmapLevel:",
                {static_cast<metal::Id>(out.rows.data()), rowBytes, x, surface.height - y - height, 0, width, height, 1, 0});
    return true;
}
