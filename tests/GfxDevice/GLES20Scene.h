#pragma once
// The OpenGL ES 2.0 device made the way the player makes it on an ES 2.0 context of the test's own
// (only in the ES 2.0 child: see InES2ChildProcess), the driver reporting each GL error as the call
// makes it (none may occur), the caps and hooks put back afterwards; and the scene beside
// GLES30Scene.h: that device drawing into a framebuffer of the scene's size, registered as the back
// buffer.

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/TestSupport.h"

#include <string>
#include <vector>


namespace ovrintest
{
// Routes the current context's GL errors to the device fixture, which fails the test on any.
void ReportGLErrorsSynchronously();

class GLES20DeviceFixture
{
public:
    // The hooks default to a surface that is always ready on the already current context.
    explicit GLES20DeviceFixture(GLESAPI api, const GfxDevicePlatformHooks& hooks = {});
    ~GLES20DeviceFixture();
    GLES20DeviceFixture(const GLES20DeviceFixture&) = delete;
    GLES20DeviceFixture& operator=(const GLES20DeviceFixture&) = delete;

    bool IsCurrent() const { return m_Context.IsCurrent(); }
    const std::string& Error() const { return m_Context.Error(); }
    GfxDeviceGLES20* Create();
    const std::string& HomePath() const { return m_Home.Path(); }

private:
    GLESTestContext m_Context;
    TemporaryFolder m_Home;
    GraphicsCaps m_SavedCaps;
};

class GLES20Scene
{
public:
    explicit GLES20Scene(FrameSize frame = {});
    ~GLES20Scene();
    GLES20Scene(const GLES20Scene&) = delete;
    GLES20Scene& operator=(const GLES20Scene&) = delete;

    // The device on its back buffer with the scene's viewport, identity view and projection, cleared
    // to black; false with Error() when there is no ES 2.0 context or device.
    bool Start();
    const std::string& Error() const { return m_Fixture.Error(); }
    void ClearToBlack();
    // The back buffer as RGBA, bottom row first.
    static std::vector<uint8_t> ReadFrame() { return ReadFrame(FrameSize{}); }
    static std::vector<uint8_t> ReadFrame(FrameSize frame);
    // The back buffer's GL name, for raw GL peers that bind it.
    unsigned Framebuffer() const { return m_Framebuffer; }

    GfxDeviceGLES20* device = nullptr;

private:
    GLES20DeviceFixture m_Fixture;
    FrameSize m_Frame;
    unsigned m_Framebuffer = 0;
    unsigned m_Renderbuffers[2] = {};
    RenderSurfaceGLES* m_BackColor = nullptr;
    RenderSurfaceGLES* m_BackDepth = nullptr;
};
}
