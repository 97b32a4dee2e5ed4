/*
 * Stands in for the platform that the Metal device calls through its hooks, with objects from the
 * fake runtime. The hook functions get no platform argument, so they work on file-level pointers
 * that the constructor sets and the destructor clears; only one platform can therefore live at a
 * time. A frame goes through PrepareFrame, RunFrame and CommitFrame in that order.
 */
#include "tests/GfxDevice/MetalTestPlatform.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace ovrintest
{
namespace
{
FakeMetal* s_Fake = nullptr;
MetalRenderSurface* s_Color = nullptr;
metal::Id s_Drawable = nullptr;
int s_ClearQuads = 0;

void InitMainDisplayRendering(int* width, int* height)
{
    *width = MetalTestPlatform::kScreenWidth;
    *height = MetalTestPlatform::kScreenHeight;
}

metal::Id PlatformDevice()
{
    return s_Fake->Device();
}

metal::Id CommandQueue()
{
    return s_Fake->CommandQueue();
}

// Acquires the layer's next drawable and installs its texture as the back buffer.
void StartFrameRendering()
{
    // The texture belongs to the drawable just acquired, so both are replaced together, and the
    // back buffer is set once its record holds the new texture.
    metal::Replace(s_Drawable, metal::Send(s_Fake->Layer(), "nextDrawable"));
    metal::Replace(s_Color->texture, metal::Send(s_Drawable, "texture"));
    MetalSetBackBuffer(s_Color, nullptr);
}

void PresentFrameWithStats()
{
    metal::Send(MetalGetCurrentCommandBuffer(), "presentDrawable:", {s_Drawable});
}

void DrawClearQuad(uint32_t, const float[4], float, int)
{
    // Draws nothing; tests learn from the count whether the device asked for a quad.
    ++s_ClearQuads;
}
}

MetalTestPlatform::MetalTestPlatform(FakeMetal& fake) : m_Fake(fake)
{
    // The pointers and hooks are in place before the device is created, so that they can answer it
    // from its first call.
    s_Fake = &fake;
    s_Color = &m_Color;
    s_ClearQuads = 0;
    MetalPlatformHooks& hooks = GetMetalPlatformHooks();
    hooks.initMainDisplayRendering = InitMainDisplayRendering;
    hooks.metalDevice = PlatformDevice;
    hooks.mainDisplayCommandQueue = CommandQueue;
    hooks.startFrameRendering = StartFrameRendering;
    hooks.presentFrameWithStats = PresentFrameWithStats;
    hooks.drawClearQuad = DrawClearQuad;
    m_Color.width = kScreenWidth;
    m_Color.height = kScreenHeight;
    m_Color.isColor = 1;
    m_Color.isBackBuffer = 1;
    m_Depth.width = kScreenWidth;
    m_Depth.height = kScreenHeight;
    m_Depth.isBackBuffer = 1;
    m_Depth.texture = NewTexture(252, kScreenWidth, kScreenHeight);
    // The creator has to be registered before the factory is asked for this kind. It returns a
    // Metal device, which is what makes the cast below valid.
    SetGfxDeviceCreator(kRendererMetal, [](bool) { return CreateGfxDeviceMetal(); });
    m_Device = static_cast<GfxDeviceMetal*>(CreateRealGfxDevice(kRendererMetal, false));
    SetCurrentGfxDevice(m_Device);
}

MetalTestPlatform::~MetalTestPlatform()
{
    // The device stops being current before it is deleted, and it is deleted while the hooks, the
    // fake and the surface textures still exist for its own cleanup.
    SetCurrentGfxDevice(nullptr);
    delete m_Device;
    SetGfxDeviceCreator(kRendererMetal, nullptr);
    metal::Release(m_Depth.texture);
    metal::Release(m_Color.texture);
    metal::Release(s_Drawable);
    GetMetalPlatformHooks() = MetalPlatformHooks{};
    s_Fake = nullptr;
    s_Color = nullptr;
}

void MetalTestPlatform::PrepareFrame()
{
    ++m_FrameCounter;
    MetalBeginFrame(&m_Color, &m_Depth, m_FrameCounter);
}

void MetalTestPlatform::RunFrame(bool clear)
{
    m_Device->BeginFrame();
    if (clear)
    {
        const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kMetalClearColor | kMetalClearDepth, color, 1.0f, 0);
    }
    m_Device->EndFrame();
    m_Device->PresentFrame(nullptr);
}

void MetalTestPlatform::CommitFrame()
{
    metal::Id commandBuffer = MetalTakeCommandBuffer();
    // Copied by value, because the counter may have moved on when the buffer completes: frame 3
    // must report 3 even if frame 4 is already prepared. Metal takes completion handlers only
    // before the commit.
    const int32_t frame = m_FrameCounter;
    metal::CurrentRuntime().AddCompletedHandler(commandBuffer, [frame] { MetalFrameCompleted(frame); });
    metal::Send(commandBuffer, "commit");
}

metal::Id MetalTestPlatform::NewTexture(int pixelFormat, int width, int height, int mipCount, int samples)
{
    metal::Id descriptor = metal::Send(metal::LookUpClass("MTLTextureDescriptor"), "new");
    metal::Send(descriptor, "setPixelFormat:", {pixelFormat});
    metal::Send(descriptor, "setWidth:", {width});
    metal::Send(descriptor, "setHeight:", {height});
    metal::Send(descriptor, "setMipmapLevelCount:", {mipCount});
    metal::Send(descriptor, "setSampleCount:", {samples});
    metal::Id texture = metal::Send(m_Fake.Device(), "newTextureWithDescriptor:", {descriptor});
    // The descriptor was made with new and is given up here; the texture's reference passes to the
    // caller, who must release it.
    metal::Release(descriptor);
    return texture;
}

int MetalTestPlatform::ClearQuads() const
{
    return s_ClearQuads;
}
}
