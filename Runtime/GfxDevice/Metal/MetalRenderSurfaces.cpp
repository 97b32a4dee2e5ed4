#include "Runtime/GfxDevice/Metal/MetalRenderSurfaces.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

namespace
{
const int kDimensionCube = 4;

// Render texture format to (pixel format, its sRGB form).
const int kColorPixelFormats[21][2] = {
    {80, 81}, {0, 0}, {115, 115}, {0, 0}, {40, 40}, {42, 42}, {41, 41}, {70, 71}, {90, 90}, {92, 92}, {0, 0},
    {125, 125}, {105, 105}, {65, 65}, {55, 55}, {25, 25}, {10, 11}, {123, 123}, {103, 103}, {53, 53}, {80, 81},
};

// Makes the surface's texture and registers it under the surface's texture ID; answers the
// descriptor (owned) for the second texture.
metal::Id CreateSurfaceTexture(MetalRenderSurface& surface, int dimension, int pixelFormat)
{
    metal::Id descriptor = MetalNewDescriptor(kMetalTextureDescriptor);
    const int type = dimension == kDimensionCube ? kMetalTextureTypeCube
                     : surface.samples < 2       ? kMetalTextureType2D
                                                 : kMetalTextureType2DMultisample;
    metal::Send(descriptor, "setTextureType:", {type});
    metal::Send(descriptor, "setWidth:", {surface.width});
    metal::Send(descriptor, "setHeight:", {surface.height});
    metal::Send(descriptor, "setDepth:", {1});
    metal::Send(descriptor, "setPixelFormat:", {pixelFormat});
    metal::Send(descriptor, "setArrayLength:", {1});
    const bool mips = (surface.flags & kMetalSurfaceMipmaps) != 0;
    metal::Send(descriptor, "setMipmapLevelCount:", {mips ? MetalMipMapCount(surface.width, surface.height, 1) : 1});
    metal::Send(descriptor, "setSampleCount:", {std::min(surface.samples, 4)});
    surface.texture = metal::Send(GetMetalContext().device, "newTextureWithDescriptor:", {descriptor});
    if (surface.textureID != 0 && surface.texture != nullptr)
        MetalSetNativeTexture(surface.textureID, surface.texture, 0);
    return descriptor;
}

// A texture like the descriptor's with the changes the setters make.
metal::Id NewTextureFromCopy(metal::Id descriptor, std::initializer_list<std::pair<const char*, int>> changes)
{
    metal::Id copy = metal::Send(descriptor, "copyWithZone:", {static_cast<metal::Id>(nullptr)});
    for (const auto& change : changes)
        metal::Send(copy, change.first, {change.second});
    metal::Id texture = metal::Send(GetMetalContext().device, "newTextureWithDescriptor:", {copy});
    metal::Release(copy);
    return texture;
}

bool ValidSize(const MetalSurfaceParameters& parameters)
{
    if (parameters.width > 0 && parameters.height > 0)
        return true;
    ErrorStringFormat("metal: render surface of %dx%d refused", parameters.width, parameters.height);
    return false;
}
}

int MetalColorSurfacePixelFormat(int format, bool sRGB)
{
    if (format < 0 || format > 20)
        return 0;
    return kColorPixelFormats[format][sRGB ? 1 : 0];
}

int MetalDepthPixelFormat(int depthFormat)
{
    return depthFormat != 0 ? 252 : 0;
}

int MetalStencilPixelFormat(int depthFormat)
{
    return depthFormat == 2 ? 253 : 0;
}

MetalRenderSurface* MetalAllocSurfaceRecord(bool isColor, const MetalSurfaceParameters& parameters)
{
    return MetalFillSurfaceRecord(nullptr, isColor, 0, kMetalSurfaceNoTexture, parameters);
}

MetalRenderSurface* MetalFillSurfaceRecord(MetalRenderSurface* record, bool isColor, TextureID texture, uint32_t flags,
                                           const MetalSurfaceParameters& parameters)
{
    if (record == nullptr)
        record = new MetalRenderSurface();
    const metal::Id kept[2] = {record->texture, record->secondTexture};
    *record = MetalRenderSurface{};
    record->texture = kept[0];
    record->secondTexture = kept[1];
    record->isColor = isColor ? 1 : 0;
    record->width = parameters.width;
    record->height = parameters.height;
    record->isBackBuffer = parameters.backBuffer != 0 ? 1 : 0;
    if ((flags & kMetalSurfaceNoTexture) != 0)
    {
        record->samples = 1;
        record->flags = kMetalSurfaceNoTexture;
        return record;
    }
    record->flags = flags;
    record->samples = std::clamp(parameters.samples, 1, 4);
    record->textureID = texture;
    return record;
}

void MetalFreeSurfaceRecord(MetalRenderSurface* record)
{
    delete record;
}

MetalRenderSurface* MetalCreateColorSurface(int format, TextureID texture, int dimension, uint32_t flags,
                                            const MetalSurfaceParameters& parameters)
{
    const int pixelFormat = MetalColorSurfacePixelFormat(format, (flags & kMetalSurfaceSRGB) != 0);
    const bool ownTexture = (flags & kMetalSurfaceNoTexture) == 0;
    if (ownTexture && pixelFormat == 0)
    {
        ErrorStringFormat("metal: render texture format %d has no Metal pixel format", format);
        return nullptr;
    }
    if (ownTexture && !ValidSize(parameters))
        return nullptr;
    MetalRenderSurface* surface = MetalFillSurfaceRecord(nullptr, true, texture, flags, parameters);
    if (!ownTexture)
        return surface;
    metal::Id descriptor = CreateSurfaceTexture(*surface, dimension, pixelFormat);
    if (surface->samples >= 2)
        surface->secondTexture = NewTextureFromCopy(descriptor, {{"setSampleCount:", 1}, {"setTextureType:", kMetalTextureType2D}});
    metal::Release(descriptor);
    return surface;
}

MetalRenderSurface* MetalCreateDepthSurface(int depthFormat, TextureID texture, int dimension, uint32_t flags,
                                            const MetalSurfaceParameters& parameters)
{
    const int pixelFormat = MetalDepthPixelFormat(depthFormat);
    // Depth format 0 asks for no depth buffer: a surface of size only.
    const bool ownTexture = (flags & kMetalSurfaceNoTexture) == 0 && pixelFormat != 0;
    if (ownTexture && !ValidSize(parameters))
        return nullptr;
    MetalRenderSurface* surface = MetalFillSurfaceRecord(nullptr, false, texture, flags, parameters);
    if (!ownTexture)
        return surface;
    metal::Id descriptor = CreateSurfaceTexture(*surface, dimension, pixelFormat);
    if (const int stencil = MetalStencilPixelFormat(depthFormat))
        surface->secondTexture = NewTextureFromCopy(descriptor, {{"setPixelFormat:", stencil}});
    metal::Release(descriptor);
    return surface;
}

void MetalDestroySurface(MetalRenderSurface* surface)
{
    if (surface->textureID != 0)
    {
        if (GfxDevice* device = RealGfxDevice())
            device->DeleteTexture(surface->textureID);
        MetalRemoveNativeTexture(surface->textureID);
    }
    MetalReleaseSurfaceTextures(*surface);
    MetalFreeSurfaceRecord(surface);
}

TextureID MetalSurfaceForTexture(MetalRenderSurface* surface, metal::Id native)
{
    TextureID texture = 0;
    if (surface != nullptr)
        texture = surface->textureID;
    else if (native != nullptr && CurrentGfxDevice() != nullptr)
        texture = CurrentGfxDevice()->AllocateTextureID();
    if (texture != 0)
        MetalSetNativeTexture(texture, native, 0);
    return texture;
}

bool MetalSurfaceHasNoOwnTexture(const MetalRenderSurface* surface)
{
    return surface != nullptr && (surface->flags & kMetalSurfaceNoTexture) != 0;
}
