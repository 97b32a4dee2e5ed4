#pragma once
// A current OpenGL ES context for the GL tests: the platform's headless EGL (llvmpipe). A test
// that cannot have one fails; it never skips.

#include "Platform/Graphics/GLESPlatform.h"

#include <memory>
#include <string>

class GfxDevice;

namespace ovrintest
{
class GLESTestContext
{
public:
    // kGLESAPI2 fails unless the driver gives ES 2.0 (see InES2ChildProcess).
    explicit GLESTestContext(GLESAPI api = kGLESAPI3);
    ~GLESTestContext();
    GLESTestContext(const GLESTestContext&) = delete;
    GLESTestContext& operator=(const GLESTestContext&) = delete;

    bool IsCurrent() const { return m_Context != nullptr; }
    const std::string& Error() const { return m_Error; }

private:
    GLESContext* m_Context = nullptr;
    std::string m_Error;
};

// Mesa fixes its OpenGL ES version override at a process's first context, so a test that needs an
// ES 2.0 context runs its body in a child process of its own. In the test's own process this runs
// the test again in a child with MESA_GLES_VERSION_OVERRIDE=2.0, checks that it passed and answers
// false; in the child it answers true and the body goes on.
bool InES2ChildProcess();

// A framebuffer of its own on the current context: RGBA8 colour and 24-bit depth with stencil,
// bound when made; deleted with the object.
class TestFramebuffer
{
public:
    TestFramebuffer(int width, int height);
    ~TestFramebuffer();
    TestFramebuffer(const TestFramebuffer&) = delete;
    TestFramebuffer& operator=(const TestFramebuffer&) = delete;

    unsigned Name() const { return m_Framebuffer; }

private:
    unsigned m_Framebuffer = 0;
    unsigned m_Renderbuffers[2] = {};
};

// The player's OpenGL ES 3.0 device on a test context of its own, made as on a platform that
// registers no back-buffer record (a headless context drawing into a framebuffer of its own, as the
// benchmarks do): the framebuffer bound when the device is made is its back buffer. The engine's
// classes are started by the caller; the device is destroyed and the hooks cleared with the object.
class HeadlessPlayerDevice
{
public:
    explicit HeadlessPlayerDevice(int size);
    ~HeadlessPlayerDevice();
    HeadlessPlayerDevice(const HeadlessPlayerDevice&) = delete;
    HeadlessPlayerDevice& operator=(const HeadlessPlayerDevice&) = delete;

    // Null, with the reason in Error(), when there is no device.
    GfxDevice* Device() const { return m_Device; }
    const std::string& Error() const { return m_Error; }
    unsigned Framebuffer() const { return m_Target ? m_Target->Name() : 0; }

private:
    GLESTestContext m_Context;
    std::unique_ptr<TestFramebuffer> m_Target;
    GfxDevice* m_Device = nullptr;
    std::string m_Error;
};

// A linked program of a vertex and fragment text, or 0 with the GL log in error.
unsigned LinkTestProgram(const char* vertex, const char* fragment, std::string& error);
}
