// The same scenes drawn through the OpenGL ES 3.0 device directly and through the device client in
// front of it, forwarding on the test's thread or replayed on its render thread, read back
// bit-identical.

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "tests/GfxDevice/GLES30Scene.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace ovrintest
{
namespace
{
using GLES30ClientSceneTest = GLES30SceneTest;

// The threaded scenes run on the default ring (size 0) and on the smallest one.
constexpr uint32_t kSceneRingSizes[] = {0, GfxDeviceClient::kMinimumBufferSize};

// The platform's side of the hand-over: the test's context, made current on the calling thread.
GLESContext* s_SceneContext = nullptr;
void MakeSceneContextCurrent()
{
    SetCurrentGLESContext(s_SceneContext);
}
void ClearSceneContext()
{
    SetCurrentGLESContext(nullptr);
}

void DrawScene(GfxDevice& device)
{
    const float black[4] = {0, 0, 0, 1}, orange[4] = {1.0f, 0.5f, 0.0f, 1.0f}, teal[4] = {0.0f, 0.5f, 0.5f, 1.0f};
    device.InvalidateState();
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    RenderSurfaceHandle colors[1] = {device.GetBackBufferColorSurface()};
    device.SetRenderTargets(1, colors, device.GetBackBufferDepthSurface(), 0, 0);
    device.SetViewport(0, 0, kSceneSize, kSceneSize);
    device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    DrawImmediateQuad(device, -1, 0, 0.0f, orange);
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetTranslate(Vector3f(0.25f, 0.0f, 0.0f));
    device.SetWorldMatrix(world.GetPtr());
    DrawImmediateQuad(device, 0, 0.5f, 0.0f, teal);
    device.SetScissorRect(0, 0, kSceneSize / 2, kSceneSize / 2);
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    DrawImmediateQuad(device, -1, 1, 0.0f, teal);
    device.DisableScissor();
    device.FinishRendering();
}

// A static mesh of two streams (positions, colours) made on the device given, drawn as triangles
// from an index offset and as quads under another world matrix. Its data holds at least
// uploadBytes: vertices past the first four are never drawn.
void DrawMeshScene(GfxDevice& device, size_t uploadBytes = 0)
{
    const float positions[4][3] = {{-1, -1, 0}, {-1, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -1, 0}};
    const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    const size_t vertexCount = std::max<size_t>(4, (uploadBytes + 15) / 16);
    std::vector<uint8_t> block(vertexCount * 16, 0x5A);
    memcpy(block.data(), positions, sizeof(positions));
    memcpy(block.data() + vertexCount * 12, colors, sizeof(colors));
    VertexBufferData data = {};
    data.channels[0] = {0, 0, 0, 3};
    data.channels[2] = {1, 0, 2, 1};
    data.streams[0] = {1u << 0, 0, 0, 12, 0};
    data.streams[1] = {1u << 2, static_cast<uint32_t>(vertexCount * 12), 0, 4, 0};
    data.buffer = block.data();
    data.dataSize = static_cast<int>(block.size());
    data.vertexCount = static_cast<int>(vertexCount);
    const uint16_t indices[10] = {0, 1, 2, 3, 0, 1, 2, 0, 2, 3};
    const float black[4] = {0, 0, 0, 1};
    device.InvalidateState();
    RenderSurfaceHandle surfaces[1] = {device.GetBackBufferColorSurface()};
    device.SetRenderTargets(1, surfaces, device.GetBackBufferDepthSurface(), 0, 0);
    device.SetViewport(0, 0, kSceneSize, kSceneSize);
    device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    VBO* mesh = device.CreateVBO();
    mesh->UpdateVertexData(data);
    mesh->UpdateIndexData(IndexBufferData{indices, 10, (1u << kPrimitiveTriangles) | (1u << kPrimitiveQuads)});
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    mesh->DrawVBO(channels, 4 * 2, 6, kPrimitiveTriangles, 0, 4);
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    device.SetWorldMatrix(world.GetPtr());
    mesh->DrawVBO(channels, 0, 4, kPrimitiveQuads, 0, 4);
    device.FinishRendering();
    device.DeleteVBO(mesh);
    device.FinishRendering();
}
} // namespace

TEST_F(GLES30ClientSceneTest, TheClientDrawsTheDevicesPixels)
{
    DrawScene(*m_Device);
    const std::vector<uint8_t> direct = ReadFrame();
    std::vector<uint8_t> throughClient;
    {
        GfxDeviceClient client(false, 0, nullptr);
        client.AttachExistingDevice(m_Device);
        DrawScene(client);
        throughClient = ReadFrame();
    }
    ASSERT_EQ(direct.size(), throughClient.size());
    EXPECT_EQ(memcmp(direct.data(), throughClient.data(), direct.size()), 0);
    // Something was drawn: orange on the left half.
    EXPECT_EQ(At(direct, 2, kSceneSize - 2)[0], 255);
}
TEST_F(GLES30ClientSceneTest, TheRenderThreadDrawsTheDevicesPixelsOnTheContextItWasHanded)
{
    DrawScene(*m_Device);
    const std::vector<uint8_t> direct = ReadFrame();
    s_SceneContext = GetCurrentGLESContext();
    ASSERT_NE(s_SceneContext, nullptr);
    SetGfxDevicePlatformHooks({nullptr, nullptr, MakeSceneContextCurrent, ClearSceneContext, nullptr});
    for (uint32_t ring : kSceneRingSizes)
    {
        SCOPED_TRACE(ring);
        std::vector<uint8_t> throughClient;
        {
            GfxDeviceClient client(true, ring, nullptr);
            EXPECT_EQ(client.GetMainQueue().CurrentSize(), GfxDeviceClient::BufferSizeFor(ring));
            client.AttachExistingDevice(m_Device);
            // The render thread holds the context now.
            EXPECT_EQ(GetCurrentGLESContext(), nullptr);
            DrawScene(client);
            // Borrowed back for the read-back; a nested pair hands it over only at the outermost.
            client.AcquireThreadOwnership();
            client.AcquireThreadOwnership();
            EXPECT_EQ(GetCurrentGLESContext(), s_SceneContext);
            client.ReleaseThreadOwnership();
            EXPECT_EQ(GetCurrentGLESContext(), s_SceneContext);
            throughClient = ReadFrame();
            client.ReleaseThreadOwnership();
            EXPECT_EQ(GetCurrentGLESContext(), nullptr);
        }
        // The render thread gave the context back as it ended.
        EXPECT_EQ(GetCurrentGLESContext(), s_SceneContext);
        ASSERT_EQ(direct.size(), throughClient.size());
        EXPECT_EQ(memcmp(direct.data(), throughClient.data(), direct.size()), 0);
    }
    EXPECT_EQ(At(direct, 2, kSceneSize - 2)[0], 255);
}
} // namespace ovrintest

namespace ovrintest
{
TEST_F(GLES30ClientSceneTest, AMeshDrawnThroughTheClientReadsBackAsDrawnDirectly)
{
    s_SceneContext = GetCurrentGLESContext();
    SetGfxDevicePlatformHooks({nullptr, nullptr, MakeSceneContextCurrent, ClearSceneContext, nullptr});
    for (uint32_t ring : kSceneRingSizes)
    {
        // The mesh's data is three times the ring: it passes in chunks the render thread drains.
        const size_t uploadBytes = size_t{GfxDeviceClient::BufferSizeFor(ring)} * 3;
        SCOPED_TRACE(uploadBytes);
        DrawMeshScene(*m_Device, uploadBytes);
        const std::vector<uint8_t> direct = ReadFrame();
        // Something of each draw: the untranslated mesh's lower left, the moved one's upper right.
        EXPECT_NE(At(direct, 2, 2)[0] + At(direct, 2, 2)[1] + At(direct, 2, 2)[2], 0);
        EXPECT_NE(At(direct, kSceneSize - 2, kSceneSize - 2)[2] + At(direct, kSceneSize - 2, kSceneSize - 2)[1], 0);
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(threaded);
            std::vector<uint8_t> throughClient;
            {
                GfxDeviceClient client(threaded, ring, nullptr);
                client.AttachExistingDevice(m_Device);
                DrawMeshScene(client, uploadBytes);
                client.AcquireThreadOwnership();
                throughClient = ReadFrame();
                client.ReleaseThreadOwnership();
            }
            ASSERT_EQ(direct.size(), throughClient.size());
            EXPECT_EQ(memcmp(direct.data(), throughClient.data(), direct.size()), 0);
        }
    }
}
} // namespace ovrintest
