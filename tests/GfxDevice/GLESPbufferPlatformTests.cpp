/*
 * Checks presentation through a headless pbuffer, split over two processes. The parent reruns its
 * own executable with an environment variable set, and that child alone starts the platform, makes
 * a context current and draws. The child clears a renderbuffer-backed framebuffer to one colour
 * per frame, presents it and compares the pixels kept by the drawable with that colour. The parent
 * sees only the exit status and the printed output.
 */
#include "Platform/Graphics/GLESPlatform.h"
#include "tests/Support/TestSupport.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ovrintest
{
namespace
{
// The platform starts once per process, so the pbuffer mode runs in a child of its own.
TEST(GLESPbufferPlatformTest, PresentSwapsThePbufferAndReadsTheKeptRenderbuffer)
{
    if (std::getenv("OVRIN_PBUFFER_CHILD") == nullptr)
    {
        int status = -1;
        const std::string output =
            RunCommandOutput("OVRIN_PBUFFER_CHILD=1 /proc/" + std::to_string(getpid()) +
                                 "/exe --gtest_filter=GLESPbufferPlatformTest.*",
                             &status);
        EXPECT_EQ(status, 0) << output;
        // By default a filter that matches no test also exits with 0, so the pass line is what
        // proves that the test ran.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The platform is given 8 by 8 and the drawable 4 by 2, so pixels read at the wrong size would
    // fail the 32-byte check below.
    ASSERT_TRUE(InitializeGLESPlatform(kGLESPlatformHeadlessPbuffer, GLESWindowConfig{"", 8, 8}))
        << GetGLESPlatformError();
    GLESContext* context = GLESContext::Create(kGLESAPI3, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(SetCurrentGLESContext(context));
    EXPECT_NE(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);

    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GLESDrawable drawable;
    ASSERT_TRUE(drawable.AllocateStorage(renderbuffer, 4, 2, true));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // Two frames: the second reads its own colour after the first frame's swap.
    const float colours[2][3] = {{1, 0, 0}, {0, 0, 1}};
    for (const float* colour : colours)
    {
        glClearColor(colour[0], colour[1], colour[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(drawable.Present(framebuffer));
        EXPECT_EQ(eglGetError(), EGL_SUCCESS);
        ASSERT_EQ(drawable.LastFramePixels().size(), 4u * 2 * 4);
        // The third byte of a pixel must be 0 in the red frame and 255 in the blue one, which
        // catches both a stale first frame and swapped red and blue.
        for (size_t at = 0; at < drawable.LastFramePixels().size(); at += 4)
            EXPECT_EQ(drawable.LastFramePixels()[at + 2], colour[2] > 0 ? 255 : 0) << at;
    }
    EXPECT_EQ(drawable.GetPresentCount(), 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    ShutdownGLESPlatform();
}
}
}
