// The blit of a lower rendering resolution draws its quad with raw GL between two frames of the
// device: the device's next frame must draw as if the blit had not happened, on both OpenGL ES
// devices (the ES 2.0 one in the ES 2.0 child).

#include "Classes/Ovrin/GLESHelper.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ovrintest
{
namespace
{
bool InBlitES2Child()
{
    return std::getenv("OVRIN_GLES2_CHILD") != nullptr;
}

// Every piece of context state the blit touches that a device records, as GL reports it.
struct BlitTouchedState
{
    GLint program, activeTexture, unit0Texture, unit1Texture, arrayBuffer;
    GLint attribute0[6]; // enabled, buffer, size, type, normalized, stride
    void* attribute0Pointer;
    GLboolean blend, depthTest, scissorTest;
    GLint viewport[4];
    GLfloat clearColor[4];

    static BlitTouchedState Read()
    {
        BlitTouchedState state{};
        glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &state.activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.unit0Texture);
        glActiveTexture(GL_TEXTURE1);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.unit1Texture);
        glActiveTexture(static_cast<GLenum>(state.activeTexture));
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &state.arrayBuffer);
        const GLenum attributeQueries[6] = {GL_VERTEX_ATTRIB_ARRAY_ENABLED,    GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING,
                                            GL_VERTEX_ATTRIB_ARRAY_SIZE,       GL_VERTEX_ATTRIB_ARRAY_TYPE,
                                            GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, GL_VERTEX_ATTRIB_ARRAY_STRIDE};
        for (int i = 0; i < 6; ++i)
            glGetVertexAttribiv(0, attributeQueries[i], &state.attribute0[i]);
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &state.attribute0Pointer);
        state.blend = glIsEnabled(GL_BLEND);
        state.depthTest = glIsEnabled(GL_DEPTH_TEST);
        state.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_VIEWPORT, state.viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, state.clearColor);
        return state;
    }
};

void ExpectSameState(const BlitTouchedState& before, const BlitTouchedState& after)
{
    EXPECT_EQ(after.program, before.program);
    EXPECT_EQ(after.activeTexture, before.activeTexture);
    EXPECT_EQ(after.unit0Texture, before.unit0Texture);
    EXPECT_EQ(after.unit1Texture, before.unit1Texture);
    EXPECT_EQ(after.arrayBuffer, before.arrayBuffer);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(after.attribute0[i], before.attribute0[i]) << "attribute 0 query " << i;
    EXPECT_EQ(after.attribute0Pointer, before.attribute0Pointer);
    EXPECT_EQ(after.blend, before.blend);
    EXPECT_EQ(after.depthTest, before.depthTest);
    EXPECT_EQ(after.scissorTest, before.scissorTest);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(after.viewport[i], before.viewport[i]) << "viewport " << i;
        EXPECT_EQ(after.clearColor[i], before.clearColor[i]) << "clear colour " << i;
    }
}

// The ES 3.0 side is the scene fixture; the ES 2.0 child makes its own device instead.
class LowerResolutionBlitTest : public GLES30SceneTest
{
protected:
    void SetUp() override
    {
        if (!InBlitES2Child())
            GLES30SceneTest::SetUp();
    }
    void TearDown() override
    {
        if (!InBlitES2Child())
            GLES30SceneTest::TearDown();
    }

    // A frame with a red quad on the left half, the whole frame replaced by a green target texture
    // as the present of a lower resolution does, then a new frame with the quad on both halves:
    // the second frame shows the quads, not the blit's program, texture or vertices.
    static void DrawBlitAndDrawAgain(GfxDevice& device)
    {
        const float red[4] = {1, 0, 0, 1};
        const Pixel redPixel{255, 0, 0, 255}, greenPixel{0, 255, 0, 255};
        unsigned green = 0;
        const uint8_t texel[4] = {0, 255, 0, 255};
        glGenTextures(1, &green);
        glBindTexture(GL_TEXTURE_2D, green);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // The texture made here is the test's own raw GL, not the blit's.
        device.InvalidateState();

        DrawImmediateQuad(device, -1.0f, 0.0f, 0.0f, red);
        EXPECT_EQ(At(ReadFrame(), 3, 8), redPixel);
        device.EndFrame();
        BlitLowerResolutionGLES(green, 1, 1, kSceneSize, kSceneSize);
        const std::vector<uint8_t> blitted = ReadFrame();
        EXPECT_EQ(At(blitted, 3, 8), greenPixel);
        EXPECT_EQ(At(blitted, 12, 8), greenPixel);

        device.BeginFrame();
        DrawImmediateQuad(device, -1.0f, 0.0f, 0.0f, red);
        DrawImmediateQuad(device, 0.0f, 1.0f, 0.0f, red);
        const std::vector<uint8_t> again = ReadFrame();
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{3, 8}, std::pair{12, 8}, std::pair{14, 14}})
            EXPECT_EQ(At(again, x, y), redPixel) << "at " << x << ", " << y;
        device.EndFrame();
        glDeleteTextures(1, &green);
    }
};

// State as a device leaves it mid-frame, none of it the blit's own: a program, a texture on the
// second unit left active, a buffer-fed attribute 0 with another buffer bound, blending, depth
// and scissor tests on, a viewport and a clear colour of its own.
TEST_F(LowerResolutionBlitTest, TheBlitLeavesTheContextsStateAsItFoundIt)
{
    std::string error;
    const GLuint program = LinkTestProgram("#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n",
                                           "#version 300 es\nprecision mediump float;\nout vec4 o;\n"
                                           "void main() { o = vec4(1.0); }\n",
                                           error);
    ASSERT_NE(program, 0u) << error;
    GLuint textures[2] = {}, buffers[2] = {};
    glGenTextures(2, textures);
    glGenBuffers(2, buffers);
    const uint8_t texel[4] = {0, 255, 0, 255};
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    const float vertices[12] = {};
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(uintptr_t{4}));
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(2, 3, 5, 7);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);

    const BlitTouchedState before = BlitTouchedState::Read();
    BlitLowerResolutionGLES(textures[0], 1, 1, kSceneSize, kSceneSize);
    ExpectSameState(before, BlitTouchedState::Read());

    glDisableVertexAttribArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteBuffers(2, buffers);
    glDeleteTextures(2, textures);
    // The raw calls changed what the device caches.
    m_Device->InvalidateState();
}

TEST_F(LowerResolutionBlitTest, TheNextFrameDrawsWithTheDevicesOwnStateOnBothDevices)
{
    if (InBlitES2Child())
    {
        GLES20Scene scene;
        ASSERT_TRUE(scene.Start()) << scene.Error();
        DrawBlitAndDrawAgain(*scene.device);
        return;
    }
    DrawBlitAndDrawAgain(*m_Device);
    InES2ChildProcess();
}
}
}
