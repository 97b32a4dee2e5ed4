/*
 * Gives each test a fresh OpenGL ES context, a player device and an offscreen back buffer, and
 * offers two routes to a frame: through the device, or through raw GL as an independent reference.
 * The raw routes save and restore the GL state they touch, because the device caches it. Frames
 * travel as RGBA bytes with the bottom row first and are flipped when they are written as PNG
 * files for comparison by command-line tools. GL errors are counted by a debug callback from the
 * end of SetUp, and TearDown fails the test if some are left.
 */
#include "tests/GfxDevice/GLES30Scene.h"

#include "Platform/Graphics/PNGFile.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ovrintest
{
namespace
{
// Kept at file level because the debug callback is a plain function without access to the fixture.
// SetUp resets both values, so one test's errors do not count against the next.
int s_GLErrors = 0;
std::string s_FirstGLError;

void GL_APIENTRY CountGLErrors(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                               const void*)
{
    if (type != GL_DEBUG_TYPE_ERROR)
        return;
    // Only the first message is kept, as later errors often follow from it. The count still
    // includes them all.
    if (s_GLErrors++ == 0)
        s_FirstGLError = message;
}

// The one platform hook the fixture supplies; the others stay null. It accepts whatever it is
// asked about, since the tests draw into a framebuffer of their own.
bool AcceptSurface(int)
{
    return true;
}
}

void GLES30SceneTest::SetUp()
{
    // The context comes first: creating the device and the back buffer both need a current one.
    m_Context = std::make_unique<GLESTestContext>();
    ASSERT_TRUE(m_Context->IsCurrent()) << m_Context->Error();
    setenv("OVRIN_USER_DATA_PATH", m_Home.Path().c_str(), 1);
    // Saved before the device is created and before a test can change a cap, so TearDown restores
    // what was there before this test.
    m_SavedCaps = GetGraphicsCaps();
    SetGfxDevicePlatformHooks({AcceptSurface, nullptr, nullptr, nullptr, nullptr});
    ASSERT_TRUE(CreateGfxDeviceForPlayer(3));
    // Yields null if the factory made some other kind of device, which the assertion below turns
    // into a failure instead of a crash later on.
    m_Device = dynamic_cast<GfxDeviceGLES30*>(CurrentGfxDevice());
    ASSERT_NE(m_Device, nullptr);
    // The program cache is static and may hold names from an earlier test's context, which mean
    // nothing in this one. Emptying it also lets tests count programs from zero.
    GfxDeviceGLES30::DeleteFixedFunctionPrograms();
    MakeBackBuffer();
    // Counting starts once device and back buffer exist, so the count covers the test itself and
    // the default state set below.
    s_GLErrors = 0;
    s_FirstGLError.clear();
    CountGLErrorsFromNowOn();

    m_Device->SetViewport(0, 0, m_Frame.width, m_Frame.height);
    m_Device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    m_Device->SetProjectionMatrix(Matrix4x4f::identity);
    ClearTo(0.0f, 0.0f, 0.0f);
}

// OpenGL ES cannot read a texture's image back directly, so the texture is drawn into a temporary
// renderbuffer of the same size and read from there. Fragment (x, y) fetches texel (x, y) of level
// 0, so neither filtering nor scaling alters the bytes.
std::vector<uint8_t> GLES30SceneTest::ReadTexture(TextureID texture, int width, int height)
{
    std::string error;
    // The vertices need no buffer: their IDs give (-1, -1), (3, -1) and (-1, 3), one triangle that
    // covers the whole clip square without a diagonal seam.
    GLuint program =
        LinkTestProgram("#version 300 es\nvoid main() { vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, "
                        "gl_VertexID == 2 ? 3.0 : -1.0);"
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
    // With a mip-mapping filter, a texture without its full mip chain would be incomplete and
    // could not be fetched from. GL_NEAREST needs just the base level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The scene's framebuffer is bound again before the temporary one is deleted; deleting a bound
    // framebuffer would leave the default one bound.
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    // Not left current: a raw draw that saves and restores the current program would bind the
    // deleted one again (GL_INVALID_VALUE).
    glUseProgram(0);
    glDeleteProgram(program);
    // The raw calls changed what the device caches.
    m_Device->InvalidateState();
    return pixels;
}

// The callback belongs to the current context, so this has to be called again for a new one, as
// LoseContext does. Synchronous output makes the callback run inside the failing call on the same
// thread, so the plain counter needs no lock.
void GLES30SceneTest::CountGLErrorsFromNowOn()
{
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(CountGLErrors, nullptr);
    glEnable(GL_DEBUG_OUTPUT);
}

// Builds the framebuffer that stands in for a window: renderbuffer 0 holds colour, renderbuffer 1
// depth and stencil. The device gets to know it in three steps, which depend on each other:
// surface records around the renderbuffers, the framebuffer registered for that pair, and the pair
// made the back buffer.
void GLES30SceneTest::MakeBackBuffer()
{
    glGenFramebuffers(1, &m_Framebuffer);
    glGenRenderbuffers(2, m_Renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_Frame.width, m_Frame.height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_Frame.width, m_Frame.height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_Renderbuffers[1]);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    m_BackColor =
        CreateColorSurfaceRecordGLES(3, nullptr, 0, m_Renderbuffers[0], m_Frame.width, m_Frame.height, true, 1, 1);
    m_BackDepth =
        CreateDepthSurfaceRecordGLES(3, nullptr, 0, m_Renderbuffers[1], m_Frame.width, m_Frame.height, true, 1, 1);
    RegisterFramebufferGLES(m_BackColor, m_BackDepth, m_Framebuffer);
    ActivateBackBufferGLES(m_BackColor, m_BackDepth);
}

// Undoes MakeBackBuffer and needs the same context to be current still. The back buffer is
// deactivated first, so the device does not refer to surface records that are about to be
// destroyed.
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

// Replaces the context under a living device. With restore false, the device is left with names
// from the old context, so the caller can look at that state or restore it later.
void GLES30SceneTest::LoseContext(bool restore)
{
    DropBackBuffer();
    // The old context is destroyed before the new one is built. With the assignment alone, the new
    // one would be constructed first and the two would overlap.
    m_Context.reset();
    m_Context = std::make_unique<GLESTestContext>();
    ASSERT_TRUE(m_Context->IsCurrent()) << m_Context->Error();
    MakeBackBuffer();
    CountGLErrorsFromNowOn();
    if (!restore)
        return;
    m_Device->RestoreAfterContextLoss();
    // The viewport is part of the context, so the one set in SetUp was lost with the old one.
    m_Device->SetViewport(0, 0, m_Frame.width, m_Frame.height);
}

void GLES30SceneTest::TearDown()
{
    // Checked before the cleanup, so errors from the cleanup itself are not counted. It is an
    // expectation and not an assertion, because the steps below have to run even after a failure.
    EXPECT_EQ(s_GLErrors, 0) << s_FirstGLError;
    // GoogleTest calls TearDown even when SetUp stopped early. Without a current context, no GL
    // call below may be made.
    if (m_Context == nullptr || !m_Context->IsCurrent())
        return;
    glDisable(GL_DEBUG_OUTPUT);
    glDebugMessageCallback(nullptr, nullptr);
    // The back buffer and the cached programs go while the device and the context both still
    // exist; the device follows, and the context outlives all of these calls.
    DropBackBuffer();
    GfxDeviceGLES30::DeleteFixedFunctionPrograms();
    DestroyGfxDevice();
    // The names die with this test's context.
    DataBufferPoolGLES30::Get().ReleaseAll();
    SetGfxDevicePlatformHooks({});
    // The creators are registered globally, so they are taken out again to let the next test start
    // without them.
    for (int kind : {kRendererGLES20, kRendererGLES30})
        SetGfxDeviceCreator(kind, nullptr);
    GetGraphicsCaps() = m_SavedCaps;
}

int GLES30SceneTest::GLErrorCount()
{
    return s_GLErrors;
}

// For tests that cause errors on purpose: they subtract the ones they expected, and TearDown then
// complains about the rest. The message is cleared once nothing is left to report.
void GLES30SceneTest::ForgetGLErrors(int count)
{
    s_GLErrors -= count;
    if (s_GLErrors == 0)
        s_FirstGLError.clear();
}

// A combiner with zero stages turns texturing off for the fixed-function draws that follow. The
// handle is created, set and deleted here, so the caller has nothing to free.
void GLES30SceneTest::UseNoTextureStages()
{
    TextureCombinersHandle* none = m_Device->CreateTextureCombiners(0, nullptr, nullptr, false, false);
    m_Device->SetTextureCombinersThreadable(none, nullptr, nullptr);
    m_Device->DeleteTextureCombiners(none);
}

void GLES30SceneTest::ClearTo(float r, float g, float b)
{
    const float color[4] = {r, g, b, 1.0f};
    // Alpha is fixed at 1, and depth is cleared to 1.0, the far end. The last argument is a
    // stencil value, but without a stencil flag the stencil buffer is left alone.
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
}

void GLES30SceneTest::ImmediateQuad(float left, float right, float z, const float color[4])
{
    DrawImmediateQuad(*m_Device, left, right, z, color);
}

// Covers the full height from -1 to 1, so a scene varies just the left and right edges. Takes any
// GfxDevice, so the same quad can be drawn outside this fixture too.
void DrawImmediateQuad(GfxDevice& device, float left, float right, float z, const float color[4])
{
    device.ImmediateBegin(kPrimitiveQuads);
    // Colour and normal come before the vertices because immediate mode gives each vertex the
    // values current at that moment. The normal points along +z, towards a light that shines along
    // -z.
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    device.ImmediateNormal(0.0f, 0.0f, 1.0f);
    // The corners run bottom left, top left, top right, bottom right, the same order the raw quads
    // use.
    device.ImmediateVertex(left, -1.0f, z);
    device.ImmediateVertex(left, 1.0f, z);
    device.ImmediateVertex(right, 1.0f, z);
    device.ImmediateVertex(right, -1.0f, z);
    device.ImmediateEnd();
}

std::vector<uint8_t> GLES30SceneTest::ReadFrame(FrameSize frame)
{
    std::vector<uint8_t> pixels(frame.Bytes());
    // Reads whichever framebuffer is bound, starting at the lower left. Pixels of four bytes fit
    // the default pack alignment, so the rows follow each other without padding.
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Only for frames kSceneSize pixels wide, with y counted from the bottom. At (8, 8) in a 16-pixel
// frame the offset is (8 * 16 + 8) * 4 = 544.
Pixel GLES30SceneTest::At(const std::vector<uint8_t>& frame, int x, int y)
{
    const uint8_t* p = &frame[static_cast<size_t>((y * kSceneSize + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(const Pixel& actual, const Pixel& expected, const char* what)
{
    // Three steps of 255 allow for rounding in shaders and in byte colours, where 0.5 may arrive
    // as 127 or 128. Alpha is held to the same tolerance.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 3) << what << " channel " << c;
}

std::vector<uint8_t> RawQuadFrame(float left, float right, const float color[4])
{
    RawQuad quad = {left, right, {color[0], color[1], color[2], color[3]}};
    return RawQuadsFrame(&quad, 1);
}

namespace
{
// The raw peer draws on either device's context: GLSL ES 1.00 where the context is ES 2.0.
bool OnES2Context()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The twelve characters compared reach through the dot, so any ES 2.x string matches and
    // "OpenGL ES 3.0" does not. A null string, as without a current context, counts as not ES 2.0.
    return version != nullptr && std::strncmp(version, "OpenGL ES 2.", 12) == 0;
}
constexpr const char* kES3PositionShader = "#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n";
constexpr const char* kES2PositionShader = "attribute vec4 p;\nvoid main() { gl_Position = p; }\n";

// The GL state the raw peer changes, put back afterwards: the device caches it (bound buffers,
// attribute pointers, program), and a draw through a stale cache reads freed client memory.
class RawGLStateKeeper
{
public:
    // Switched off for the raw draw.
    static constexpr std::array<GLenum, 6> kCapabilities = {
        GL_DEPTH_TEST, GL_BLEND, GL_STENCIL_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL};

    // Must be constructed before the raw draw changes any state, since it records what is current
    // now. Of the vertex attributes it saves only the one at the given location, so the draw must
    // not touch others.
    explicit RawGLStateKeeper(GLuint location) : m_Location(location)
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_Program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_ArrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &m_ElementBuffer);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_ClearColor);
        for (size_t i = 0; i < kCapabilities.size(); ++i)
            m_Enabled[i] = glIsEnabled(kCapabilities[i]);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_ColorMask);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_AttribEnabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &m_AttribBuffer);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &m_Size);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &m_Type);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &m_Normalized);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &m_Stride);
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &m_Pointer);
    }
    ~RawGLStateKeeper()
    {
        // glVertexAttribPointer stores the array buffer bound at the time of the call, so the
        // attribute's own buffer is bound first. The general array buffer binding can be restored
        // only after that.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_AttribBuffer));
        glVertexAttribPointer(m_Location, m_Size, static_cast<GLenum>(m_Type),
                              m_Normalized ? GL_TRUE : GL_FALSE, m_Stride, m_Pointer);
        if (m_AttribEnabled)
            glEnableVertexAttribArray(m_Location);
        else
            glDisableVertexAttribArray(m_Location);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_ArrayBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(m_ElementBuffer));
        glUseProgram(static_cast<GLuint>(m_Program));
        glClearColor(m_ClearColor[0], m_ClearColor[1], m_ClearColor[2], m_ClearColor[3]);
        for (size_t i = 0; i < kCapabilities.size(); ++i)
            (m_Enabled[i] ? glEnable : glDisable)(kCapabilities[i]);
        glColorMask(m_ColorMask[0], m_ColorMask[1], m_ColorMask[2], m_ColorMask[3]);
    }
    // What every raw draw starts from: nothing enabled, every colour written, a black frame, the
    // program with its one input read from client memory.
    void StartFrame(GLuint program) const
    {
        // Comes before the clear because glClear obeys the scissor test and the colour mask. A
        // leftover scissor box or mask would keep parts of the previous frame.
        for (GLenum capability : kCapabilities)
            glDisable(capability);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        // With both bindings at zero, the vertex pointer and the index pointer given to the draw
        // are plain client addresses.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(m_Location);
    }
    // A copy would restore the state a second time when destroyed, possibly after someone had
    // changed it again.
    RawGLStateKeeper(const RawGLStateKeeper&) = delete;
    RawGLStateKeeper& operator=(const RawGLStateKeeper&) = delete;

private:
    GLuint m_Location;
    GLint m_Program = 0, m_ArrayBuffer = 0, m_ElementBuffer = 0;
    GLfloat m_ClearColor[4] = {};
    std::array<GLboolean, kCapabilities.size()> m_Enabled = {};
    GLboolean m_ColorMask[4] = {};
    // Size 4 and GL_FLOAT are GL's own defaults for an attribute, so the destructor's pointer call
    // has valid arguments even if a query wrote nothing.
    GLint m_AttribEnabled = 0, m_AttribBuffer = 0, m_Size = 4, m_Type = GL_FLOAT, m_Normalized = 0,
          m_Stride = 0;
    void* m_Pointer = nullptr;
};
}

// Draws the quads in order with blending off, so a later one covers an earlier one. A count of
// zero gives the plain black frame.
std::vector<uint8_t> RawQuadsFrame(const RawQuad* quads, int count)
{
    std::string error;
    const bool es2 = OnES2Context();
    GLuint program = LinkTestProgram(
        es2 ? kES2PositionShader : kES3PositionShader,
        es2 ? "precision mediump float;\nuniform vec4 c;\nvoid main() { gl_FragColor = c; }\n"
            : "#version 300 es\nprecision mediump float;\nuniform vec4 c;\nout vec4 o;\nvoid main() { o = c; }\n",
        error);
    EXPECT_NE(program, 0u) << error;
    // The one input; the keeper puts back what the device had pointed there.
    const GLuint location = static_cast<GLuint>(std::max(glGetAttribLocation(program, "p"), 0));
    std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
    {
        // The keeper lives in its own block, so the device's program is current again before the
        // raw one is deleted.
        RawGLStateKeeper keeper(location);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        keeper.StartFrame(program);
        for (int i = 0; i < count; ++i)
        {
            const RawQuad& q = quads[i];
            const float corners[12] = {q.left, q.bottom, 0, q.left, q.top, 0, q.right, q.top, 0, q.right, q.bottom, 0};
            glUniform4fv(glGetUniformLocation(program, "c"), 1, q.color);
            // The pointer is read when the draw is issued, so corners has to stay alive until
            // then, and it is set anew for each quad. The stride of 12 bytes is three floats.
            glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, 12, corners);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
        }
        glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glDeleteProgram(program);
    return pixels;
}

// Shows a scene-sized image blended over black, the reference for drawing that image over a
// cleared frame. It needs 16 * 16 * 4 = 1,024 bytes. A texel of {200, 0, 0, 128} comes out with
// red at about 100 and alpha at about 191, since the blend factors apply to alpha as well.
std::vector<uint8_t> RawImageFrame(const std::vector<uint8_t>& rgba)
{
    std::string error;
    const bool es2 = OnES2Context();
    // Texel centres sampled nearest read each texel as it is.
    static_assert(kSceneSize == 16, "the ES 2.0 shader divides by the scene's size");
    GLuint program = LinkTestProgram(
        es2 ? kES2PositionShader : kES3PositionShader,
        es2 ? "precision mediump float;\nuniform sampler2D t;\n"
              "void main() { gl_FragColor = texture2D(t, gl_FragCoord.xy / 16.0); }\n"
            : "#version 300 es\nprecision mediump float;\nuniform sampler2D t;\nout vec4 o;\n"
              "void main() { o = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n",
        error);
    EXPECT_NE(program, 0u) << error;
    const GLuint location = static_cast<GLuint>(std::max(glGetAttribLocation(program, "p"), 0));
    std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
    GLint boundTexture = 0, activeUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    // The texture binding is kept per unit, so unit 0 is made active before its binding is
    // queried. The restore at the end goes the other way round: the binding first, then the active
    // unit.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLuint texture = 0;
    {
        RawGLStateKeeper keeper(location);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSceneSize, kSceneSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        keeper.StartFrame(program);
        // Follows StartFrame, which has just switched blending off. The keeper's destructor puts
        // the device's setting back.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(glGetUniformLocation(program, "t"), 0);
        const float corners[12] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, 12, corners);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
        glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glActiveTexture(static_cast<GLenum>(activeUnit));
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    return pixels;
}

// Draws textured, tinted quads given in pixels from the top left, the way 2D interface code places
// them. The frame may have another size than the scene, so the viewport is changed here and
// restored separately, because the keeper does not hold it.
std::vector<uint8_t> RawTexturedQuadsFrame(const RawTexturedQuad* quads, int count, FrameSize frame)
{
    std::string error;
    const bool es2 = OnES2Context();
    // One input: the corner's clip-space position in xy, its texture coordinates in zw.
    GLuint program = LinkTestProgram(
        es2 ? "attribute vec4 p;\nvarying highp vec2 t;\nvoid main() { t = p.zw; gl_Position = vec4(p.xy, 0.0, 1.0); }\n"
            : "#version 300 es\nin vec4 p;\nout highp vec2 t;\nvoid main() { t = p.zw; gl_Position = vec4(p.xy, 0.0, 1.0); }\n",
        es2 ? "precision mediump float;\nuniform sampler2D s;\nuniform vec4 c;\nvarying highp vec2 t;\n"
              "void main() { gl_FragColor = texture2D(s, t) * c; }\n"
            : "#version 300 es\nprecision mediump float;\nuniform sampler2D s;\nuniform vec4 c;\nin highp vec2 t;\n"
              "out vec4 o;\nvoid main() { o = texture(s, t) * c; }\n",
        error);
    EXPECT_NE(program, 0u) << error;
    const GLuint location = static_cast<GLuint>(std::max(glGetAttribLocation(program, "p"), 0));
    std::vector<uint8_t> pixels(frame.Bytes());
    GLint boundTexture = 0, activeUnit = 0, viewport[4] = {};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Collects one texture name per quad, so they can all be deleted after the saved binding is
    // back.
    std::vector<GLuint> textures;
    {
        RawGLStateKeeper keeper(location);
        glViewport(0, 0, frame.width, frame.height);
        keeper.StartFrame(program);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(glGetUniformLocation(program, "s"), 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < count; ++i)
        {
            const RawTexturedQuad& q = quads[i];
            const RawTexture& image = *q.texture;
            GLuint texture = 0;
            glGenTextures(1, &texture);
            textures.push_back(texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.rgba.data());
            const GLint filter = image.bilinear ? GL_LINEAR : GL_NEAREST;
            // Core ES 2.0 treats a repeating texture as incomplete unless both sides are powers of
            // two, and samples it as black. Repeating images for that context need such sizes.
            const GLint wrap = image.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            // Pixels from the top-left onto clip space, y up.
            const float x0 = 2 * q.left / float(frame.width) - 1, x1 = 2 * q.right / float(frame.width) - 1;
            const float y0 = 1 - 2 * q.bottom / float(frame.height), y1 = 1 - 2 * q.top / float(frame.height);
            const float corners[16] = {x0, y0, q.uLeft,  q.vBottom, x0, y1, q.uLeft,  q.vTop,
                                       x1, y1, q.uRight, q.vTop,    x1, y0, q.uRight, q.vBottom};
            glUniform4fv(glGetUniformLocation(program, "c"), 1, q.color);
            // Four floats per corner, 16 bytes apart: the shader takes the position from xy and
            // the texture coordinates from zw, so a single attribute is enough for the keeper to
            // restore.
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, 16, corners);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
        }
        glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glActiveTexture(static_cast<GLenum>(activeUnit));
    if (!textures.empty())
        glDeleteTextures(GLsizei(textures.size()), textures.data());
    glDeleteProgram(program);
    return pixels;
}

std::string WriteScenePNG(const std::string& path, const std::vector<uint8_t>& frame, int width, int height)
{
    // PNG rows go top first; GL reads bottom first.
    const size_t row = size_t(width) * 4;
    EXPECT_EQ(frame.size(), row * size_t(height)) << path;
    std::vector<uint8_t> rows(row * size_t(height));
    // In a frame of 16 rows, output row 0 comes from row 15. The size test in the condition skips
    // the copy when the frame is too short, so a wrong size fails the expectation above without
    // reading past the end.
    for (int y = 0; y < height && frame.size() >= rows.size(); ++y)
        std::memcpy(&rows[size_t(y) * row], &frame[size_t(height - 1 - y) * row], row);
    std::string error;
    EXPECT_TRUE(WritePNGFile(path, width, height, rows, error)) << error;
    ExpectCleanPNG(path);
    return path;
}

void ExpectCleanPNG(const std::string& path)
{
    // Starts at -1 so that a command which sets no status counts as a failure. The redirect puts
    // the tool's error output into the failure message.
    int status = -1;
    const std::string check = RunCommandOutput("pngcheck -q " + path + " 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
}

// Compares through PNG files, so a failing scene can be looked at in the folder under its name,
// next to the reference with the -raw suffix. Both images pass the PNG check before they are
// compared.
void ExpectSceneMatches(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& reference,
                        const TemporaryFolder& folder, const std::string& name, FrameSize frame)
{
    const std::string drawnPath = WriteScenePNG(folder.File(name + ".png"), drawn, frame.width, frame.height);
    const std::string rawPath = WriteScenePNG(folder.File(name + "-raw.png"), reference, frame.width, frame.height);
    EXPECT_EQ(DifferingPixels(drawnPath, rawPath), "0") << name;
}

// Brings a device to a known starting point for a flat, opaque scene, whatever was drawn before.
// Invalidating comes first so that the settings below are applied and not skipped as already
// current.
void PrepareUnlitOpaqueFrame(GfxDevice& device)
{
    device.InvalidateState();
    RenderSurfaceHandle colors[1] = {device.GetBackBufferColorSurface()};
    device.SetRenderTargets(1, colors, device.GetBackBufferDepthSurface(), 0, 0);
    device.SetViewport(0, 0, kSceneSize, kSceneSize);
    // No world matrix is set here: on the ES 3.0 device, a new view matrix resets the world to
    // identity.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetProjectionMatrix(Matrix4x4f::identity);
    GfxBlendStateDescriptor opaque{};
    opaque.sourceColor = opaque.sourceAlpha = 1;
    opaque.destColor = opaque.destAlpha = 0;
    opaque.writeMask = 15;
    device.SetBlendState(device.CreateBlendState(&opaque), 0.0f);
    device.SetLightingFlags(false, false, false);
    device.DisableFog();
    TextureCombinersHandle* none = device.CreateTextureCombiners(0, nullptr, nullptr, false, false);
    device.SetTextureCombiners(none, nullptr);
    device.DeleteTextureCombiners(none);
    const float black[4] = {0, 0, 0, 1};
    // The clear comes last, after the render targets and the write mask are in place, so that it
    // reaches the intended surfaces in all channels.
    device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
}

// Returns the tool's output as text: the number of pixels that differ by more than the given
// percentage. The tool prints this to the error stream, hence the redirect, and null: discards the
// difference image. An error message would arrive in the same string and so fail a comparison with
// "0".
std::string DifferingPixels(const std::string& a, const std::string& b, int fuzzPercent)
{
    return RunCommandOutput("compare -metric AE -fuzz " + std::to_string(fuzzPercent) + "% " + a + " " + b +
                            " null: 2>&1");
}
}
