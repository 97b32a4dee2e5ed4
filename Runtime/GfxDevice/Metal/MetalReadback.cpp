#include "Runtime/GfxDevice/Metal/MetalReadback.h"

#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/Image/TextureFormat.h"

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
    const int rowBytes = static_cast<int>(GetRowBytesFromWidthAndFormat(width, out.format));
    out.rows.assign(size_t(rowBytes) * height, 0);
    metal::Send(texture, "getBytes:bytesPerRow:fromRegion:mipmapLevel:",
                {static_cast<metal::Id>(out.rows.data()), rowBytes, x, surface.height - y - height, 0, width, height, 1, 0});
    return true;
}
