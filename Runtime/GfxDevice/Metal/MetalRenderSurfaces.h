#pragma once
// Render surfaces: the device-side colour and depth buffers of render textures, with their Metal
// textures (a multisampled colour surface also has its single-sample resolve texture, a depth
// surface with stencil a separate stencil texture). A surface's texture is registered under the
// render texture's ID, so the ID samples what was rendered.

#include "Runtime/GfxDevice/Metal/MetalContext.h"

struct MetalSurfaceParameters
{
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t backBuffer; // nonzero: owned by the platform layer
};

// Creation flag: a surface of size only, without a texture of its own.
inline constexpr uint32_t kMetalSurfaceNoTexture = 0x40;
inline constexpr uint32_t kMetalSurfaceSRGB = 0x04;

// 0 for render texture formats Metal has none for (1, 3, 10 and those above 20).
int MetalColorSurfacePixelFormat(int format, bool sRGB);
int MetalDepthPixelFormat(int depthFormat);
int MetalStencilPixelFormat(int depthFormat);

MetalRenderSurface* MetalFillSurfaceRecord(MetalRenderSurface* record, bool isColor, TextureID texture, uint32_t flags,
                                           const MetalSurfaceParameters& parameters);
MetalRenderSurface* MetalAllocSurfaceRecord(bool isColor, const MetalSurfaceParameters& parameters);
void MetalFreeSurfaceRecord(MetalRenderSurface* record);
// Null (with an error) for a format without a pixel format.
MetalRenderSurface* MetalCreateColorSurface(int format, TextureID texture, int dimension, uint32_t flags,
                                            const MetalSurfaceParameters& parameters);
// Depth format 0 gives a surface without a depth texture.
MetalRenderSurface* MetalCreateDepthSurface(int depthFormat, TextureID texture, int dimension, uint32_t flags,
                                            const MetalSurfaceParameters& parameters);
void MetalDestroySurface(MetalRenderSurface* surface);
// The texture ID a platform texture is registered under: the surface's, or a fresh one.
TextureID MetalSurfaceForTexture(MetalRenderSurface* surface, metal::Id native);
bool MetalSurfaceHasNoOwnTexture(const MetalRenderSurface* surface);
