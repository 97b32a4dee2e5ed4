// Scenes of our own drawn through the OpenGL ES 3.0 device and drawn again with raw GL calls: each
// frame is written as PNG (clean under pngcheck) and ImageMagick's compare finds no pixel that
// differs by more than 1%.

#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "tests/GfxDevice/GLES30Scene.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using GLES30SceneTableTest = GLES30SceneTest;

VertexChannelAssigns PositionAndColor()
{
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    return channels;
}

TEST_F(GLES30SceneTableTest, DeviceScenesMatchTheirRawGLScenes)
{
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f}, teal[4] = {0.0f, 0.5f, 0.5f, 1.0f};
    struct Scene
    {
        const char* name;
        std::vector<RawQuad> raw;
        std::function<void()> draw;
    };
    const Scene scenes[] = {
        {"immediate quad", {{-1, 1, {1, 0.5f, 0, 1}}}, [&]() { ImmediateQuad(-1, 1, 0, orange); }},
        {"two immediate quads",
         {{-1, 0, {1, 0.5f, 0, 1}}, {0, 1, {0, 0.5f, 0.5f, 1}}},
         [&]() {
             ImmediateQuad(-1, 0, 0, orange);
             ImmediateQuad(0, 1, 0, teal);
         }},
        {"quad moved by the world matrix",
         {{-0.5f, 0.5f, {0, 0.5f, 0.5f, 1}}},
         [&]() {
             Matrix4x4f world = Matrix4x4f::identity;
             world.SetTranslate(Vector3f(0.5f, 0.0f, 0.0f));
             m_Device->SetWorldMatrix(world.GetPtr());
             ImmediateQuad(-1, 0, 0, teal);
         }},
        {"dynamic chunk of quads",
         {{-1, 0, {1, 1, 0, 1}}, {0, 1, {0, 1, 1, 1}}},
         [&]() {
             DynamicVBO& dynamic = m_Device->GetDynamicVBO();
             void* vertices = nullptr;
             void* indices = nullptr;
             ASSERT_TRUE(dynamic.GetChunk(1u | 4u, 8, 0, 2, &vertices, &indices));
             auto* out = static_cast<uint8_t*>(vertices);
             for (int v = 0; v < 8; ++v)
             {
                 const int corner = v % 4;
                 const float left = v < 4 ? -1.0f : 0.0f;
                 const float position[3] = {left + (corner >= 2 ? 1.0f : 0.0f), corner == 1 || corner == 2 ? 1.0f : -1.0f,
                                            0.0f};
                 const uint8_t color[4] = {static_cast<uint8_t>(v < 4 ? 255 : 0), 255,
                                           static_cast<uint8_t>(v < 4 ? 0 : 255), 255};
                 std::memcpy(out + 16 * v, position, 12);
                 std::memcpy(out + 16 * v + 12, color, 4);
             }
             dynamic.ReleaseChunk(8, 0);
             dynamic.DrawChunk(PositionAndColor());
         }},
    };
    int index = 0;
    for (const Scene& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        const std::string base = m_Home.Path() + "/scene" + std::to_string(index++);
        const std::string raw = WriteScenePNG(
            base + "-raw.png", RawQuadsFrame(scene.raw.data(), static_cast<int>(scene.raw.size())));
        m_Device->InvalidateState();
        m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        ClearTo(0.0f, 0.0f, 0.0f);
        scene.draw();
        const std::string drawn = WriteScenePNG(base + "-device.png", ReadFrame());
        EXPECT_EQ(DifferingPixels(raw, drawn), "0");
    }
}
}
}

namespace ovrintest
{
namespace
{
// The raw peer leaves GL as the device left it: a device draw after it reads no buffer or pointer
// the peer bound in between (it used to leave element buffer 0 and its own stack array bound).
TEST_F(GLES30SceneTest, TheRawPeerLeavesTheDevicesGLStateAlone)
{
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    UseNoTextureStages();
    m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    ImmediateQuad(-1.0f, 0.0f, 0.0f, orange);
    const std::vector<uint8_t> before = ReadFrame();
    const std::vector<uint8_t> raw = RawQuadFrame(-1.0f, 0.0f, orange);
    ClearTo(0.0f, 0.0f, 0.0f);
    ImmediateQuad(-1.0f, 0.0f, 0.0f, orange);
    EXPECT_EQ(ReadFrame(), before);
    ExpectNear(At(raw, 4, 8), At(before, 4, 8), "the raw quad");
}
}
}
