#pragma once
// The Metal side of the drawing surfaces: a display's layer, its target, multisample, depth and
// stencil textures, the engine's records over them, the drawable of each frame, the frame's
// command buffer with its completion report, and presentation. Every Metal call goes through
// Platform/Metal; this machine has none, so these run only against an installed runtime. Main
// thread, except the command buffer's completion.

#include "Classes/Ovrin/DisplaySurface.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/IOSPlatform/MetalBridge.h"

const uint32_t kMetalPixelFormatBGRA8Unorm = 80;
const uint32_t kMetalPixelFormatDepth32Float = 252;
const uint32_t kMetalPixelFormatStencil8 = 253;

struct OvrinDisplaySurfaceMTL : OvrinDisplaySurfaceBase
{
    metal::Id layer;          // the view's CAMetalLayer
    metal::Id context;        // the MTLDevice
    metal::Id commandQueue;   // made from the device with the record
    metal::Id drawable;       // this frame's, or nil
    metal::Id systemColorRB;  // the drawable's texture, or nil
    metal::Id targetColorRT;  // when the engine renders at another size or through the texture cache
    metal::Id targetAAColorRT; // multisampled, with 2 samples or more
    metal::Id depthRB;
    metal::Id stencilRB;
    uint32_t colorFormat;
    // The engine's records: the head's are typed for OpenGL ES and stay null on Metal.
    MetalRenderSurface* engineColorRecord;
    MetalRenderSurface* engineDepthRecord;
    MetalRenderSurface* systemColorRecord; // only when the engine renders into targetColorRT
    MetalRenderSurface* systemDepthRecord;
};

MetalRenderSurface*& MetalEngineColorBuffer(OvrinDisplaySurfaceBase* surface);
MetalRenderSurface*& MetalEngineDepthBuffer(OvrinDisplaySurfaceBase* surface);
MetalRenderSurface*& MetalSystemColorBuffer(OvrinDisplaySurfaceBase* surface);
MetalRenderSurface*& MetalSystemDepthBuffer(OvrinDisplaySurfaceBase* surface);

// A zeroed record over the layer and device, with a command queue of its own.
OvrinDisplaySurfaceMTL* CreateDisplaySurfaceMTL(metal::Id layer, metal::Id device);
// Releases everything and frees the record.
void DestroyDisplaySurfaceMTL(OvrinDisplaySurfaceMTL* surface);

void RecreateSystemSurfaceMTL(OvrinDisplaySurfaceBase* surface);
void RecreateTargetSurfaceMTL(OvrinDisplaySurfaceBase* surface);
void RecreateDepthBufferMTL(OvrinDisplaySurfaceBase* surface);
void RecreateEngineBuffersMTL(OvrinDisplaySurfaceBase* surface);
void ReleaseSystemSurfaceMTL(OvrinDisplaySurfaceBase* surface);
void ReleaseTargetSurfaceMTL(OvrinDisplaySurfaceBase* surface);
void ReleaseDepthBufferMTL(OvrinDisplaySurfaceBase* surface);
void ReleaseEngineBuffersMTL(OvrinDisplaySurfaceBase* surface);
// Once per frame, main display: the next frame number, the device's frame start.
void PrepareFrameRenderingMTL(OvrinDisplaySurfaceBase* mainSurface);
// Per display, when the device starts rendering: the drawable and the records over it.
void StartFrameRenderingMTL(OvrinDisplaySurfaceBase* surface);
// Per display: screenshot, final blit of a lower resolution, the render delegate's hook.
void PreparePresentMTL(OvrinDisplaySurfaceBase* surface);
void PresentMTL(OvrinDisplaySurfaceBase* surface);
void EndDisplayFrameMTL(OvrinDisplaySurfaceBase* surface);
// Once per frame, after the displays: the command buffer is committed; its completion reports
// the frame number of this moment.
void TeardownFrameRenderingMTL();
// The texture drawn over the drawable at the system size, flipped vertically.
void BlitLowerResolutionMTL(metal::Id texture, uint32_t targetW, uint32_t targetH, uint32_t systemW, uint32_t systemH);

// The engine texture ID the final blit registers its texture under (allocated at the first blit);
// 0 before.
int32_t MetalBlitTextureID();
// The frame counter now; forgets the cached descriptor class, the blit's texture ID and the
// counter (tests).
int32_t CurrentMetalFrameNumber();
void ResetMetalSurfacesForTests();
