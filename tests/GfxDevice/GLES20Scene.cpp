/*
 * Sets up an ES 2.0 device for a test and gives it an offscreen framebuffer to draw into. The
 * fixture installs the hooks and the error callback before Create makes the device, and its
 * destructor turns the recorded errors into test failures before undoing the setup. The scene owns
 * a fixture and does its GL work in Start, which must succeed before device is used. Recorded
 * errors sit in one list for the whole file, so fixtures should not overlap.
 */
#include "tests/GfxDevice/GLES20Scene.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>

namespace ovrintest
{
namespace
{
std::vector<std::string> s_GLErrors;

void GL_APIENTRY RecordGLError(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*)
{
    // Other debug messages, such as performance hints, are dropped. The text is copied because GL
    // owns it only during the callback.
    if (type == GL_DEBUG_TYPE_ERROR_KHR)
        s_GLErrors.emplace_back(message);
}

bool AcceptSurface(int)
{
    return true;
}
}

void ReportGLErrorsSynchronously()
{
    auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKKHRPROC>(
        GetGLESProcAddress("GL_KHR_debug", "glDebugMessageCallbackKHR"));
    // ASSERT_NE returns from this function alone; a constructor calling it still runs to its end.
    ASSERT_NE(callback, nullptr) << "Mesa offers GL_KHR_debug";
    s_GLErrors.clear();
    callback(RecordGLError, nullptr);
    // Synchronous output runs the callback inside the offending call, on that call's thread, which
    // is why the list has no lock.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
    glEnable(GL_DEBUG_OUTPUT_KHR);
}

GLES20DeviceFixture::GLES20DeviceFixture(GLESAPI api, const GfxDevicePlatformHooks& hooks) : m_Context(api)
{
    setenv("OVRIN_USER_DATA_PATH", m_Home.Path().c_str(), 1);
    m_SavedCaps = GetGraphicsCaps();
    GfxDevicePlatformHooks installed = hooks;
    if (installed.initRenderingSurface == nullptr)
        installed.initRenderingSurface = AcceptSurface;
    SetGfxDevicePlatformHooks(installed);
    if (m_Context.IsCurrent())
        ReportGLErrorsSynchronously();
}

GLES20DeviceFixture::~GLES20DeviceFixture()
{
    for (const std::string& error : s_GLErrors)
        ADD_FAILURE() << "GL error: " << error;
    s_GLErrors.clear();
    // Members outlive this body, so the context still exists while the device is torn down.
    DestroyGfxDevice();
    SetGfxDevicePlatformHooks({});
    for (int kind : {kRendererGLES20, kRendererGLES30})
        SetGfxDeviceCreator(kind, nullptr);
    // Assigns through the returned reference, after the device is gone.
    GetGraphicsCaps() = m_SavedCaps;
}

GfxDeviceGLES20* GLES20DeviceFixture::Create()
{
    if (!CreateGfxDeviceForPlayer(2))
        return nullptr;
    // Null also when the current device is of another class, so the caller has one failure to
    // test.
    return dynamic_cast<GfxDeviceGLES20*>(CurrentGfxDevice());
}

GLES20Scene::GLES20Scene(FrameSize frame) : m_Fixture(kGLESAPI2), m_Frame(frame) {}

bool GLES20Scene::Start()
{
    if (!m_Fixture.IsCurrent())
        return false;
    device = m_Fixture.Create();
    if (device == nullptr)
        return false;
    glGenFramebuffers(1, &m_Framebuffer);
    glGenRenderbuffers(2, m_Renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, m_Frame.width, m_Frame.height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_Frame.width, m_Frame.height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
    // The same packed renderbuffer is attached twice, as core ES 2.0 has no combined depth and
    // stencil attachment point.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
    // Returning here leaves m_BackColor null but m_Framebuffer set, so the destructor skips the
    // surface records and still deletes the GL objects.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    m_BackColor = CreateColorSurfaceRecordGLES(2, nullptr, 0, m_Renderbuffers[0], m_Frame.width, m_Frame.height, true, 1, 1);
    m_BackDepth = CreateDepthSurfaceRecordGLES(2, nullptr, 0, m_Renderbuffers[1], m_Frame.width, m_Frame.height, true, 1, 1);
    RegisterFramebufferGLES(m_BackColor, m_BackDepth, m_Framebuffer);
    ActivateBackBufferGLES(m_BackColor, m_BackDepth);
    device->SetViewport(0, 0, m_Frame.width, m_Frame.height);
    // With both matrices identity, positions are clip coordinates: x from -1 to 1 spans the
    // frame's width.
    device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device->SetProjectionMatrix(Matrix4x4f::identity);
    ClearToBlack();
    return true;
}

GLES20Scene::~GLES20Scene()
{
    if (m_BackColor != nullptr)
    {
        // Deactivated first, so the records are not the active back buffer when they are
        // destroyed.
        ActivateBackBufferGLES(nullptr, nullptr);
        DestroyColorSurfaceRecordGLES(m_BackColor);
        DestroyDepthSurfaceRecordGLES(m_BackDepth);
    }
    if (m_Framebuffer == 0)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteRenderbuffers(2, m_Renderbuffers);
}

void GLES20Scene::ClearToBlack()
{
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
}

std::vector<uint8_t> GLES20Scene::ReadFrame(FrameSize frame)
{
    std::vector<uint8_t> pixels(frame.Bytes());
    // Reads whichever framebuffer is bound. Four bytes per pixel keep rows on GL's default pack
    // alignment of 4, so no padding appears: a width of 3 gives 12 bytes.
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
}
