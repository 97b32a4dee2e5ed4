/*
 * Gives the GL tests a current OpenGL ES context without a window, along with a framebuffer, a
 * player device and a program linker built on top of it. Constructors do not throw on a failed
 * step; they store a reason and leave a null pointer that the caller has to check. Framebuffers
 * and programs use whatever context is current, so a GLESTestContext must be made before them and
 * outlive them. Tests for ES 2.0 go through InES2ChildProcess, which runs the same test again in a
 * second process.
 */
#include "tests/GfxDevice/GLESTestContext.h"

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// Mesa's driver keeps allocations of its own until the process ends (compiler and winsys
// caches); they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by name and reads one pattern a line; a leak is ignored
    // when a pattern matches part of a module, function or source name in its stack.
    return "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:libGLESv2\n"
           "leak:libEGL.so\nleak:libdrm\n";
}

namespace ovrintest
{
GLESTestContext::GLESTestContext(GLESAPI api)
{
    // Set before the platform starts, so the driver finds it when it loads. The 0 keeps a value
    // that the caller's environment already has.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}))
    {
        m_Error = "no EGL platform: " + GetGLESPlatformError();
        return;
    }
    m_Context = GLESContext::Create(api, nullptr);
    if (m_Context == nullptr)
    {
        m_Error = "no OpenGL ES context";
        return;
    }
    if (!SetCurrentGLESContext(m_Context))
    {
        GLESContext::Destroy(m_Context);
        m_Context = nullptr;
        m_Error = "the context cannot be made current";
        return;
    }
    // EGL may answer a request for ES 2.0 with a later, compatible version, so the version is
    // checked on the context actually made.
    if (api == kGLESAPI2 && m_Context->GetMajorVersion() != 2)
    {
        m_Error = "the driver gave OpenGL ES " + std::to_string(m_Context->GetMajorVersion()) +
                  ": run the test through InES2ChildProcess";
        GLESContext::Destroy(m_Context);
        m_Context = nullptr;
    }
}

bool InES2ChildProcess()
{
    // The child stops here, which also keeps it from starting a child of its own.
    if (std::getenv("OVRIN_GLES2_CHILD") != nullptr)
        return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The full suite and test name makes the filter match this test alone, as the check for
    // exactly one passed test expects.
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    int status = -1;
    std::string output = RunCommandOutput("OVRIN_GLES2_CHILD=1 MESA_GLES_VERSION_OVERRIDE=2.0 /proc/" +
                                              std::to_string(getpid()) + "/exe --gtest_filter=" + name,
                                          &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return false;
}

GLESTestContext::~GLESTestContext()
{
    if (m_Context == nullptr)
        return;
    // The context is released from the thread first, so it is not current while it is destroyed.
    SetCurrentGLESContext(nullptr);
    GLESContext::Destroy(m_Context);
}

namespace
{
// Answers 0 on failure and appends the log, so messages from both stages can collect in one
// string.
unsigned CompileStage(GLenum stage, const char* source, std::string& error)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error += log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}

TestFramebuffer::TestFramebuffer(int width, int height)
{
    glGenRenderbuffers(2, m_Renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
}

TestFramebuffer::~TestFramebuffer()
{
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteRenderbuffers(2, m_Renderbuffers);
}

namespace
{
bool AcceptAnySurface(int)
{
    return true;
}
}

HeadlessPlayerDevice::HeadlessPlayerDevice(int size)
{
    if (!m_Context.IsCurrent())
    {
        m_Error = m_Context.Error();
        return;
    }
    m_Target = std::make_unique<TestFramebuffer>(size, size);
    // The hooks are in place before the device is made, and the accepting one answers true for any
    // argument since there is no window surface here.
    SetGfxDevicePlatformHooks({AcceptAnySurface, nullptr, nullptr, nullptr, nullptr});
    if (CreateGfxDeviceForPlayer(3))
        m_Device = CurrentGfxDevice();
    else
        m_Error = "the player's OpenGL ES 3.0 device was not made";
}

// The device goes first, while its context is still current. The members then go in reverse order
// of declaration: m_Target deletes its GL objects before m_Context, declared first, takes the
// context away.
HeadlessPlayerDevice::~HeadlessPlayerDevice()
{
    if (m_Device != nullptr)
        DestroyGfxDevice();
    SetGfxDevicePlatformHooks({});
}

unsigned LinkTestProgram(const char* vertex, const char* fragment, std::string& error)
{
    // Both stages are compiled before either result is checked, so one run reports the errors of
    // both.
    GLuint vertexShader = CompileStage(GL_VERTEX_SHADER, vertex, error);
    GLuint fragmentShader = CompileStage(GL_FRAGMENT_SHADER, fragment, error);
    if (vertexShader == 0 || fragmentShader == 0)
        return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program that holds it is
    // deleted.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        error += log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
}
