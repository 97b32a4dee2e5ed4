/*
 * Runs the Metal device and the shell's display code over a fake runtime, so tests can drive whole
 * frames. The constructor installs the platform hooks and creates the device; when the device asks
 * for main-display rendering during that creation, a hook builds the display. A test then calls
 * PrepareFrame, RunFrame and CommitFrame in that order. The hooks reach the fake and the display
 * through file-level variables, so only one platform can exist at a time.
 */
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace ovrintest
{
namespace
{
FakeMetal* s_Fake = nullptr;
MetalTestDisplay s_DisplaySizes;
OvrinDisplaySurfaceMTL* s_Display = nullptr;
int s_ClearQuads = 0;

// The display's rendering is set up as the shell's start-up does it, in the shell's order.
void InitMainDisplayRendering(int* width, int* height)
{
    // The sizes must be in place before the surfaces are made from them.
    s_Display = CreateDisplaySurfaceMTL(s_Fake->Layer(), s_Fake->Device());
    s_Display->systemW = s_DisplaySizes.systemW;
    s_Display->systemH = s_DisplaySizes.systemH;
    s_Display->targetW = s_DisplaySizes.targetW;
    s_Display->targetH = s_DisplaySizes.targetH;
    s_Display->msaaSamples = s_DisplaySizes.msaaSamples;
    RecreateSystemSurfaceMTL(s_Display);
    RecreateTargetSurfaceMTL(s_Display);
    RecreateDepthBufferMTL(s_Display);
    RecreateEngineBuffersMTL(s_Display);
    *width = MetalTestPlatform::kScreenWidth;
    *height = MetalTestPlatform::kScreenHeight;
}

metal::Id PlatformDevice()
{
    return s_Fake->Device();
}

metal::Id MainDisplayCommandQueue()
{
    // Null until the display exists, and again once the platform has destroyed it.
    return s_Display != nullptr ? s_Display->commandQueue : nullptr;
}

void StartFrameRendering()
{
    StartFrameRenderingMTL(s_Display);
}

// The display presents and resolves as the shell's present does.
void PresentFrameWithStats()
{
    PreparePresentMTL(s_Display);
    PresentMTL(s_Display);
}

void DrawClearQuad(uint32_t, const float[4], float, int)
{
    ++s_ClearQuads;
}
}

MetalTestPlatform::MetalTestPlatform(FakeMetal& fake, const MetalTestDisplay& display) : m_Fake(fake)
{
    // Set before device creation, because the hooks called during it read the fake and the sizes
    // from here.
    s_Fake = &fake;
    s_DisplaySizes = display;
    s_ClearQuads = 0;
    ResetMetalSurfacesForTests();
    MetalPlatformHooks& hooks = GetMetalPlatformHooks();
    hooks.initMainDisplayRendering = InitMainDisplayRendering;
    hooks.metalDevice = PlatformDevice;
    hooks.mainDisplayCommandQueue = MainDisplayCommandQueue;
    hooks.startFrameRendering = StartFrameRendering;
    hooks.presentFrameWithStats = PresentFrameWithStats;
    hooks.drawClearQuad = DrawClearQuad;
    // The display is made while the device is being created, as at start-up: no device is current
    // yet (not one another test left behind).
    SetCurrentGfxDevice(nullptr);
    // The factory makes a GfxDeviceMetal for this renderer, which is what makes the cast on the
    // next line valid.
    SetGfxDeviceCreator(kRendererMetal, [](bool) { return CreateGfxDeviceMetal(); });
    m_Device = static_cast<GfxDeviceMetal*>(CreateRealGfxDevice(kRendererMetal, false));
    // Filled in by the hook during the creation above.
    m_Display = s_Display;
    SetCurrentGfxDevice(m_Device);
}

MetalTestPlatform::~MetalTestPlatform()
{
    // The display's records unregister their textures from the device that is still there.
    DestroyDisplaySurfaceMTL(m_Display);
    s_Display = nullptr;
    // The device stops being current before it is deleted, so nothing finds it through the
    // current-device pointer.
    SetCurrentGfxDevice(nullptr);
    delete m_Device;
    SetGfxDeviceCreator(kRendererMetal, nullptr);
    // Default hooks replace the ones that would reach the fake, which the next test may have
    // destroyed.
    GetMetalPlatformHooks() = MetalPlatformHooks{};
    ResetMetalSurfacesForTests();
    s_Fake = nullptr;
}

void MetalTestPlatform::PrepareFrame()
{
    PrepareFrameRenderingMTL(m_Display);
}

void MetalTestPlatform::RunFrame(bool clear)
{
    m_Device->BeginFrame();
    if (clear)
    {
        // Opaque black, with depth cleared to the far value 1. The stencil is not among the
        // cleared parts.
        const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kMetalClearColor | kMetalClearDepth, color, 1.0f, 0);
    }
    m_Device->EndFrame();
    m_Device->PresentFrame(nullptr);
}

void MetalTestPlatform::CommitFrame()
{
    // The display's work ends first, so that it is part of the frame the teardown commits.
    EndDisplayFrameMTL(m_Display);
    TeardownFrameRenderingMTL();
}

int32_t MetalTestPlatform::FrameCounter() const
{
    return CurrentMetalFrameNumber();
}

metal::Id MetalTestPlatform::NewTexture(int pixelFormat, int width, int height, int mipCount, int samples)
{
    // The descriptor comes from "new" and is owned here, so it is released once the texture is
    // made. The texture is handed to the caller, who must release it for the fake's reference
    // counts to balance.
    metal::Id descriptor = metal::Send(metal::LookUpClass("MTLTextureDescriptor"), "new");
    metal::Send(descriptor, "setPixelFormat:", {pixelFormat});
    metal::Send(descriptor, "setWidth:", {width});
    metal::Send(descriptor, "setHeight:", {height});
    metal::Send(descriptor, "setMipmapLevelCount:", {mipCount});
    metal::Send(descriptor, "setSampleCount:", {samples});
    metal::Id texture = metal::Send(m_Fake.Device(), "newTextureWithDescriptor:", {descriptor});
    metal::Release(descriptor);
    return texture;
}

int MetalTestPlatform::ClearQuads() const
{
    // Counts calls of the clear-quad hook since this platform was constructed.
    return s_ClearQuads;
}
}
