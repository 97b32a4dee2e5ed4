#include "tests/GfxDevice/GLES30Scene.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <GLES3/gl32.h>

#include <cstdlib>

namespace ovrintest
{
namespace
{
int s_GLErrors = 0;
std::string s_FirstGLError;

void GL_APIENTRY CountGLErrors(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*)
{
    if (type != GL_DEBUG_TYPE_ERROR)
        return;
    if (s_GLErrors++ == 0)
        s_FirstGLError = message;
}

bool AcceptSurface(int)
{
    return true;
}
}

void GLES30SceneTest::SetUp()
{
    m_Context = std::make_unique<GLESTestContext>();
    ASSERT_TRUE(m_Context->IsCurrent()) << m_Context->Error();
    setenv("OVRIN_USER_DATA_PATH", m_Home.Path().c_str(), 1);
    m_SavedCaps = GetGraphicsCaps();
    SetGfxDevicePlatformHooks({AcceptSurface, nullptr, nullptr, nullptr, nullptr});
    ASSERT_TRUE(CreateGfxDeviceForPlayer(3));
    m_Device = dynamic_cast<GfxDeviceGLES30*>(CurrentGfxDevice());
    ASSERT_NE(m_Device, nullptr);
    GfxDeviceGLES30::DeleteFixedFunctionPrograms();
    MakeBackBuffer();
    s_GLErrors = 0;
    s_FirstGLError.clear();
    CountGLErrorsFromNowOn();

    m_Device->SetViewport(0, 0, kSceneSize, kSceneSize);
    m_Device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    m_Device->SetProjectionMatrix(Matrix4x4f::identity);
    ClearTo(0.0f, 0.0f, 0.0f);
}

std::vector<uint8_t> GLES30SceneTest::ReadTexture(TextureID texture, int width, int height)
{
    std::string error;
    GLuint program = LinkTestProgram(
        "#version 300 es\nvoid main() { vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);"
        " gl_Position = vec4(p, 0.0, 1.0); }\n",
        "#version 300 es\nprecision mediump float;\nuniform sampler2D t;\nout vec4 o;\n"
        "void main() { o = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n",
        error);
    EXPECT_NE(program, 0u) << error;
    GLuint framebuffer = 0, color = 0;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::Query(texture)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    glDeleteProgram(program);
    // The raw calls changed what the device caches.
    m_Device->InvalidateState();
    return pixels;
}

void GLES30SceneTest::CountGLErrorsFromNowOn()
{
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(CountGLErrors, nullptr);
    glEnable(GL_DEBUG_OUTPUT);
}

void GLES30SceneTest::MakeBackBuffer()
{
    glGenFramebuffers(1, &m_Framebuffer);
    glGenRenderbuffers(2, m_Renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSceneSize, kSceneSize);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSceneSize, kSceneSize);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    m_BackColor = CreateColorSurfaceRecordGLES(3, nullptr, 0, m_Renderbuffers[0], kSceneSize, kSceneSize, true, 1, 1);
    m_BackDepth = CreateDepthSurfaceRecordGLES(3, nullptr, 0, m_Renderbuffers[1], kSceneSize, kSceneSize, true, 1, 1);
    RegisterFramebufferGLES(m_BackColor, m_BackDepth, m_Framebuffer);
    ActivateBackBufferGLES(m_BackColor, m_BackDepth);
}

void GLES30SceneTest::DropBackBuffer()
{
    ActivateBackBufferGLES(nullptr, nullptr);
    DestroyColorSurfaceRecordGLES(m_BackColor);
    DestroyDepthSurfaceRecordGLES(m_BackDepth);
    m_BackColor = m_BackDepth = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteRenderbuffers(2, m_Renderbuffers);
}

void GLES30SceneTest::LoseContext(bool restore)
{
    DropBackBuffer();
    m_Context.reset();
    m_Context = std::make_unique<GLESTestContext>();
    ASSERT_TRUE(m_Context->IsCurrent()) << m_Context->Error();
    MakeBackBuffer();
    CountGLErrorsFromNowOn();
    if (!restore)
        return;
    m_Device->RestoreAfterContextLoss();
    m_Device->SetViewport(0, 0, kSceneSize, kSceneSize);
}

void GLES30SceneTest::TearDown()
{
    EXPECT_EQ(s_GLErrors, 0) << s_FirstGLError;
    if (m_Context == nullptr || !m_Context->IsCurrent())
        return;
    glDisable(GL_DEBUG_OUTPUT);
    glDebugMessageCallback(nullptr, nullptr);
    DropBackBuffer();
    GfxDeviceGLES30::DeleteFixedFunctionPrograms();
    DestroyGfxDevice();
    // The names die with this test's context.
    DataBufferPoolGLES30::Get().ReleaseAll();
    SetGfxDevicePlatformHooks({});
    for (int kind : {kRendererGLES20, kRendererGLES30})
        SetGfxDeviceCreator(kind, nullptr);
    GetGraphicsCaps() = m_SavedCaps;
}

int GLES30SceneTest::GLErrorCount()
{
    return s_GLErrors;
}

void GLES30SceneTest::ForgetGLErrors(int count)
{
    s_GLErrors -= count;
    if (s_GLErrors == 0)
        s_FirstGLError.clear();
}

void GLES30SceneTest::UseNoTextureStages()
{
    TextureCombinersHandle* none = m_Device->CreateTextureCombiners(0, nullptr, nullptr, false, false);
    m_Device->SetTextureCombinersThreadable(none, nullptr, nullptr);
    m_Device->DeleteTextureCombiners(none);
}

void GLES30SceneTest::ClearTo(float r, float g, float b)
{
    const float color[4] = {r, g, b, 1.0f};
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
}

void GLES30SceneTest::ImmediateQuad(float left, float right, float z, const float color[4])
{
    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateColor(color[0], color[1], color[2], color[3]);
    m_Device->ImmediateNormal(0.0f, 0.0f, 1.0f);
    m_Device->ImmediateVertex(left, -1.0f, z);
    m_Device->ImmediateVertex(left, 1.0f, z);
    m_Device->ImmediateVertex(right, 1.0f, z);
    m_Device->ImmediateVertex(right, -1.0f, z);
    m_Device->ImmediateEnd();
}

std::vector<uint8_t> GLES30SceneTest::ReadFrame()
{
    std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
    glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Pixel GLES30SceneTest::At(const std::vector<uint8_t>& frame, int x, int y)
{
    const uint8_t* p = &frame[static_cast<size_t>((y * kSceneSize + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(const Pixel& actual, const Pixel& expected, const char* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 3) << what << " channel " << c;
}

std::vector<uint8_t> RawQuadFrame(float left, float right, const float color[4])
{
    RawQuad quad = {left, right, {color[0], color[1], color[2], color[3]}};
    return RawQuadsFrame(&quad, 1);
}

std::vector<uint8_t> RawQuadsFrame(const RawQuad* quads, int count)
{
    std::string error;
    GLuint program = LinkTestProgram(
        "#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n",
        "#version 300 es\nprecision mediump float;\nuniform vec4 c;\nout vec4 o;\nvoid main() { o = c; }\n", error);
    EXPECT_NE(program, 0u) << error;
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLint location = glGetAttribLocation(program, "p");
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    for (int i = 0; i < count; ++i)
    {
        const RawQuad& q = quads[i];
        const float corners[12] = {q.left, -1, 0, q.left, 1, 0, q.right, 1, 0, q.right, -1, 0};
        glUniform4fv(glGetUniformLocation(program, "c"), 1, q.color);
        glVertexAttribPointer(static_cast<GLuint>(location), 3, GL_FLOAT, GL_FALSE, 12, corners);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    }
    glDisableVertexAttribArray(static_cast<GLuint>(location));
    std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
    glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glUseProgram(0);
    glDeleteProgram(program);
    return pixels;
}
}
