#pragma once
// The process-wide Metal state the device shares with the free functions the platform layer
// calls: the command buffer of the frame, the open render encoder, the render targets, viewport
// and scissor, and the back-buffer surfaces. One Metal device exists per process.
//
// Encoders begin lazily (at the first clear or draw after the targets are set, so a clear
// becomes a load action) and end eagerly (at a target change or present).

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <cstdint>

class GfxDeviceMetal;

// The device-side half of a colour or depth buffer.
struct MetalRenderSurface
{
    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    uint32_t flags = 0;
    uint8_t loadHint = 0;  // kMetalLoadHintDontCare: the previous contents are not needed
    uint8_t storeHint = 0; // kMetalStoreHintDontCare: the contents are not needed after the pass
    uint8_t isColor = 0;
    uint8_t isBackBuffer = 0; // not owned by the device
    int32_t reserved = 0;
    metal::Id texture = nullptr;       // retained
    metal::Id secondTexture = nullptr; // retained: colour's resolve target, or depth's stencil texture
};

inline constexpr uint8_t kMetalLoadHintDontCare = 2;
inline constexpr uint8_t kMetalStoreHintDontCare = 1;
// Creation flags: a full mip chain; regenerate it after rendering (with the first).
inline constexpr uint32_t kMetalSurfaceMipmaps = 0x02;
inline constexpr uint32_t kMetalSurfaceAutoMipmaps = 0x80;

inline MetalRenderSurface* MetalSurface(RenderSurfaceHandle handle)
{
    return reinterpret_cast<MetalRenderSurface*>(handle);
}
inline RenderSurfaceHandle MetalSurfaceHandle(MetalRenderSurface* surface)
{
    return reinterpret_cast<RenderSurfaceHandle>(surface);
}

struct MetalRenderTargetSet
{
    MetalRenderSurface* colors[4] = {};
    MetalRenderSurface* depth = nullptr;
    int32_t count = 0;
    int32_t mipLevel = 0;
    int32_t face = 0;

    bool operator==(const MetalRenderTargetSet& other) const;
};

// Metal's numbers.
enum MetalLoadAction
{
    kMetalLoadDontCare = 0,
    kMetalLoadLoad = 1,
    kMetalLoadClear = 2,
};
enum MetalStoreAction
{
    kMetalStoreDontCare = 0,
    kMetalStoreStore = 1,
    kMetalStoreResolve = 2,
};

// The descriptor classes, in the order they are looked up.
enum MetalDescriptorClass
{
    kMetalDepthStencilDescriptor,
    kMetalStencilDescriptor,
    kMetalRenderPipelineDescriptor,
    kMetalRenderPipelineColorAttachmentDescriptor,
    kMetalRenderPassDescriptor,
    kMetalRenderPassAttachmentDescriptor,
    kMetalRenderPassColorAttachmentDescriptor,
    kMetalRenderPassDepthAttachmentDescriptor,
    kMetalRenderPassStencilAttachmentDescriptor,
    kMetalSamplerDescriptor,
    kMetalVertexDescriptor,
    kMetalVertexAttributeDescriptor,
    kMetalVertexBufferLayoutDescriptor,
    kMetalTextureDescriptor,
    kMetalDescriptorClassCount,
};
extern const char* const kMetalDescriptorClassNames[kMetalDescriptorClassCount];

enum MetalEncoderState
{
    kMetalTargetsSet = 0,
    kMetalEncoderOpen = 1,
    kMetalEncoderEnded = 2,
};

// Clear flags: bit 0 colour, bit 1 depth, bit 2 stencil.
inline constexpr uint32_t kMetalClearColor = 1;
inline constexpr uint32_t kMetalClearDepth = 2;
inline constexpr uint32_t kMetalClearStencil = 4;

struct MetalContext
{
    metal::Id device = nullptr;        // retained
    metal::Id commandQueue = nullptr;  // retained
    metal::Id commandBuffer = nullptr; // retained; nil between hand-off and the next ensure
    metal::Id renderEncoder = nullptr; // retained; nil when none is open
    metal::Id descriptorClasses[kMetalDescriptorClassCount] = {};
    // Written by the completion thread, read by the device's thread.
    std::atomic<int32_t> completedFrame{0};
    std::atomic<int32_t> currentFrame{0};
    std::atomic<GfxDeviceMetal*> gfxDevice{nullptr};
    MetalRenderTargetSet targets;
    int32_t viewport[4] = {};
    int32_t scissor[4] = {};
    int32_t encoderState = kMetalEncoderEnded;
    MetalRenderSurface backBufferColor;
    MetalRenderSurface backBufferDepth;
};

MetalContext& GetMetalContext();
// The Metal device while one is made; null otherwise.
inline GfxDeviceMetal* CurrentMetalDevice()
{
    return GetMetalContext().gfxDevice.load();
}
// A new instance of a descriptor class (owned by the caller).
metal::Id MetalNewDescriptor(MetalDescriptorClass kind);

// What the device asks of the platform layer; tests fill it. Null entries are skipped (the
// device then answers nil or does nothing).
struct MetalPlatformHooks
{
    // Sets up main-display rendering and gives the screen size.
    void (*initMainDisplayRendering)(int* width, int* height) = nullptr;
    // The platform's Metal device (not handed over: the device retains it).
    metal::Id (*metalDevice)() = nullptr;
    // The main display surface's command queue.
    metal::Id (*mainDisplayCommandQueue)() = nullptr;
    // Acquires the next drawable and installs it through MetalSetBackBuffer.
    void (*startFrameRendering)() = nullptr;
    // The platform's present: the drawable is presented on the current command buffer.
    void (*presentFrameWithStats)() = nullptr;
    // Draws a clear through the normal draw path (a clear inside an open pass).
    void (*drawClearQuad)(uint32_t clearFlags, const float color[4], float depth, int stencil) = nullptr;
};
MetalPlatformHooks& GetMetalPlatformHooks();

// Called by the platform layer.
void MetalBeginFrame(MetalRenderSurface* color, MetalRenderSurface* depth, int32_t frameIndex);
void MetalSetBackBuffer(const MetalRenderSurface* color, const MetalRenderSurface* depth);
void MetalSetRenderTargets(const MetalRenderTargetSet& targets);
void MetalEndCurrentEncoder();
// The context keeps its reference.
metal::Id MetalGetCurrentCommandBuffer();
// The context forgets the buffer; the answer is autoreleased.
metal::Id MetalTakeCommandBuffer();
// Any thread: the GPU has finished that frame.
void MetalFrameCompleted(int32_t frameIndex);

// Used by the device.
void MetalEnsureCommandBuffer();
void MetalBeginEncoder(uint32_t clearFlags, const float clearColor[4], float clearDepth, int clearStencil);
// Opens a pass that keeps the targets' contents, unless one is open. False when no pass can be
// described (the encoder was ended and no targets were installed again).
bool MetalEnsureEncoder();
void MetalClear(uint32_t clearFlags, const float clearColor[4], float clearDepth, int clearStencil);
void MetalSetViewport(const int32_t rect[4]);
void MetalApplyViewport();
void MetalSetScissorRect(const int32_t rect[4]);
void MetalDisableScissor();
// Releases the textures of a surface record and clears them.
void MetalReleaseSurfaceTextures(MetalRenderSurface& surface);
// Releases everything the context holds (the device's teardown).
void MetalResetContext();
