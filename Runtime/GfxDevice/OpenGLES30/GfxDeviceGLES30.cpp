/*
 * Sets up and tears down the OpenGL ES 3.0 device and hands out its vertex buffers. The factory
 * prepares the surface, then the capabilities, then constructs the device, which publishes its
 * state block through gGLESDeviceState. The destructor withdraws what the constructor published.
 */
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Caps.h"
#include "Runtime/GfxDevice/OpenGLES30/TransformFeedbackSkinning.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
GfxDeviceGLES30* s_MadeLast = nullptr;
}

GfxDeviceGLES30* GfxDeviceGLES30::RealDevice()
{
    GfxDevice* real = RealGfxDevice();
    // The cast below covers a real device that is not the one made last, and yields null for
    // another type or no device.
    if (real != nullptr && real == s_MadeLast)
        return s_MadeLast;
    return dynamic_cast<GfxDeviceGLES30*>(real);
}

GfxDeviceGLES30::GfxDeviceGLES30() : GfxDeviceGLES(kRendererGLES30)
{
    s_MadeLast = this;
    // This pointer and the next lead into the device itself, so they hold only while it lives.
    m_State.shared.constantBuffers = &m_State.constantBuffers;
    gGLESDeviceState = &m_State.shared;
    RememberPlatformFramebuffer();
    LogPrintf("Creating OpenGL ES 3.0 graphics device\n");
    InitCommonState();
    InvalidateState();
    m_RendererKind = kRendererGLES30;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_IsThreadable = true;
    m_BackColorPlaceholder.backBuffer = m_BackDepthPlaceholder.backBuffer = 1;
    m_BackColorPlaceholder.colorSurface = 1;
    SetBackBufferColorSurface(&m_BackColorPlaceholder);
    SetBackBufferDepthSurface(&m_BackDepthPlaceholder);
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    if (m_State.quadIndexBuffer != nullptr)
        m_State.quadIndexBuffer->Release();
    m_FramebufferCache.reset();
    TransformFeedbackSkinningInfo::ReleaseSharedResources();
    // Cleared only if still ours: a device made later has put its own state block here.
    if (gGLESDeviceState == &m_State.shared)
        gGLESDeviceState = nullptr;
    // Otherwise a later device of another type at the same address would pass RealDevice's
    // compare.
    if (s_MadeLast == this)
        s_MadeLast = nullptr;
}

VBO* GfxDeviceGLES30::CreateVBO()
{
    auto* buffer = new GLES3VBO();
    RegisterVBO(*buffer);
    return buffer;
}

void GfxDeviceGLES30::DeleteVBO(VBO* buffer)
{
    if (buffer == nullptr)
        return;
    UnregisterVBO(*buffer);
    delete buffer;
}

DynamicVBO& GfxDeviceGLES30::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = std::make_unique<DynamicGLES3VBO>();
    return *m_DynamicVBO;
}

GfxDevice* CreateGfxDeviceGLES30(bool)
{
    if (!InitRenderingSurfaceForGfxDevice(3))
        return nullptr;
    InitGLES3Capabilities(GetGraphicsCaps());
    return new GfxDeviceGLES30();
}
