// The mesh's device buffer on the OpenGL ES 3.0 and 2.0 devices on Mesa, directly and through the
// threaded client on its default and smallest ring: the GL buffers, mapped for reading, hold the
// mesh's streams and indices, and the mesh drawn reads back as its own bytes drawn with raw GL
// (ImageMagick's compare counting no pixel apart). A dynamic mesh gets dynamic GL buffers.

#include "Platform/Graphics/PNGFile.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2VBO.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// 576 vertices of 60 bytes: the upload passes the smallest ring in pieces.
constexpr int kGridSide = 24;
constexpr uint32_t kMeshRingSizes[] = {0, GfxDeviceClient::kMinimumBufferSize};

bool IsMeshES2Child()
{
    return std::getenv("OVRIN_GLES2_CHILD") != nullptr;
}

// A grid over the whole target with all six channels and a colour of its own at every vertex;
// skinned, it lays its vertices out in two streams.
Mesh* MakeGridMesh(bool skinned)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs, uv2s;
    std::vector<ColorRGBA32> colors;
    for (int y = 0; y < kGridSide; ++y)
        for (int x = 0; x < kGridSide; ++x)
        {
            const float u = float(x) / (kGridSide - 1), v = float(y) / (kGridSide - 1);
            positions.emplace_back(u * 2 - 1, v * 2 - 1, 0.0f);
            normals.emplace_back(0.0f, u * 0.6f, 0.8f);
            tangents.emplace_back(1.0f, 0.0f, u, -1.0f);
            uvs.emplace_back(u, v);
            uv2s.emplace_back(v, u * 0.5f);
            colors.emplace_back(uint8_t(x * 10), uint8_t(y * 10), uint8_t((x * 7 + y * 13) & 0xFF), uint8_t(255));
        }
    std::vector<uint32_t> triangles;
    for (int y = 0; y + 1 < kGridSide; ++y)
        for (int x = 0; x + 1 < kGridSide; ++x)
        {
            const uint32_t corner = uint32_t(y * kGridSide + x);
            // Clockwise seen from the front, as the device culls.
            triangles.insert(triangles.end(), {corner, corner + kGridSide, corner + kGridSide + 1});
            triangles.insert(triangles.end(), {corner, corner + kGridSide + 1, corner + 1});
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const uint32_t count = uint32_t(positions.size());
    mesh->SetVertices(positions.data(), count);
    mesh->SetNormals(normals.data(), count);
    mesh->SetTangents(tangents.data(), count);
    mesh->SetUV(0, uvs.data(), count);
    mesh->SetUV(1, uv2s.data(), count);
    mesh->SetColors32(colors.data(), count);
    EXPECT_TRUE(mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles));
    if (skinned)
    {
        mesh->SetBindposes(&Matrix4x4f::identity, 1);
        std::vector<BoneInfluence> skin(count, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), count));
    }
    return mesh;
}

// The bytes of a GL buffer, mapped for reading (on ES 2.0 through its extension).
std::vector<uint8_t> ReadGLBuffer(GLenum target, unsigned name, size_t offset, size_t size)
{
    using MapRange = void*(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr, GLbitfield);
    using Unmap = GLboolean(GL_APIENTRY*)(GLenum);
    MapRange mapRange = nullptr;
    Unmap unmap = nullptr;
    if (IsMeshES2Child())
    {
        mapRange = reinterpret_cast<MapRange>(GetGLESProcAddress("GL_EXT_map_buffer_range", "glMapBufferRangeEXT"));
        unmap = reinterpret_cast<Unmap>(GetGLESProcAddress("GL_OES_mapbuffer", "glUnmapBufferOES"));
    }
    else
    {
        mapRange = glMapBufferRange;
        unmap = glUnmapBuffer;
    }
    std::vector<uint8_t> bytes;
    EXPECT_NE(mapRange, nullptr);
    EXPECT_NE(unmap, nullptr);
    EXPECT_NE(name, 0u);
    if (mapRange == nullptr || unmap == nullptr || name == 0)
        return bytes;
    glBindBuffer(target, name);
    const void* mapped = mapRange(target, GLintptr(offset), GLsizeiptr(size), GL_MAP_READ_BIT);
    EXPECT_NE(mapped, nullptr) << "glMapBufferRange of " << size << " bytes at " << offset;
    if (mapped != nullptr)
    {
        bytes.assign(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + size);
        unmap(target);
    }
    glBindBuffer(target, 0);
    return bytes;
}

std::vector<uint8_t> MeshStreamBytes(const Mesh& mesh, int stream)
{
    const VertexData& data = mesh.GetVertexData();
    const StreamInfo& info = data.GetStreams()[stream];
    const uint8_t* begin = data.GetDataPointer() + info.offset;
    return std::vector<uint8_t>(begin, begin + size_t(info.stride) * data.GetVertexCount());
}

// The buffer the device draws from: the render thread's own behind a threaded one.
VBO* RealBuffer(VBO* buffer)
{
    if (auto* threaded = dynamic_cast<ThreadedVBO*>(buffer))
        return threaded->GetCell()->real;
    return buffer;
}

void ExpectGLBuffersHoldTheMesh(VBO* buffer, const Mesh& mesh)
{
    VBO* real = RealBuffer(buffer);
    ASSERT_NE(real, nullptr);
    const VertexData& data = mesh.GetVertexData();
    int streamsChecked = 0;
    for (int stream = 0; stream < 4; ++stream)
    {
        const StreamInfo& info = data.GetStreams()[stream];
        if (info.channelMask == 0)
            continue;
        SCOPED_TRACE(stream);
        const size_t bytes = size_t(info.stride) * data.GetVertexCount();
        std::vector<uint8_t> inGL;
        if (auto* es3 = dynamic_cast<GLES3VBO*>(real))
            inGL = ReadGLBuffer(GL_ARRAY_BUFFER, es3->GetStreamBufferName(stream), 0, bytes);
        else if (auto* es2 = dynamic_cast<GLES2VBO*>(real))
            inGL = ReadGLBuffer(GL_ARRAY_BUFFER, es2->GetVertexBufferName(es2->GetCurrentVertexBuffer()),
                                es2->GetStreamCopy(stream).offset, bytes);
        else
            FAIL() << "no OpenGL ES buffer";
        EXPECT_TRUE(inGL == MeshStreamBytes(mesh, stream));
        ++streamsChecked;
    }
    EXPECT_EQ(streamsChecked, mesh.GetSkin().empty() ? 1 : 2);
    const std::vector<uint8_t>& indices = mesh.GetIndexBuffer();
    unsigned indexName = 0;
    if (auto* es3 = dynamic_cast<GLES3VBO*>(real))
        indexName = es3->GetIndexBufferName();
    else if (auto* es2 = dynamic_cast<GLES2VBO*>(real))
        indexName = es2->GetIndexBufferName();
    EXPECT_TRUE(ReadGLBuffer(GL_ELEMENT_ARRAY_BUFFER, indexName, 0, indices.size()) == indices);
}

VertexChannelAssigns PositionAndColor()
{
    VertexChannelAssigns channels;
    channels.Bind(kVertexChannelPosition, 1);
    channels.Bind(kVertexChannelColor, 2);
    return channels;
}

// The mesh drawn from its buffer from the scenes' plain start: identity transforms, opaque, no
// lighting or texture stages, onto black.
void DrawWithDevice(GfxDevice& device, VBO& buffer, const Mesh& mesh)
{
    PrepareUnlitOpaqueFrame(device);
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    buffer.DrawVBO(PositionAndColor(), 0, mesh.GetIndexCount(), kPrimitiveTriangles, 0, mesh.GetVertexCount());
    device.FinishRendering();
}

// What the peer changes of the GL state the device tracks, given back after it.
class SavedGLState
{
public:
    SavedGLState()
    {
        if (!IsMeshES2Child())
            glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_VertexArray);
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_Program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_ArrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &m_ElementBuffer);
        glGetIntegerv(GL_VIEWPORT, m_Viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_ClearColor);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_ColorMask);
        for (int i = 0; i < kCapabilityCount; ++i)
            m_Enabled[i] = glIsEnabled(kCapabilities[i]);
        if (!IsMeshES2Child())
            glBindVertexArray(0);
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &m_AttributeCount);
        m_AttributeCount = std::min(m_AttributeCount, GLint(kMaxAttributes));
        for (GLint i = 0; i < m_AttributeCount; ++i)
            glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_AttributeEnabled[i]);
    }
    ~SavedGLState()
    {
        for (GLint i = 0; i < m_AttributeCount; ++i)
            m_AttributeEnabled[i] ? glEnableVertexAttribArray(GLuint(i)) : glDisableVertexAttribArray(GLuint(i));
        if (!IsMeshES2Child())
            glBindVertexArray(GLuint(m_VertexArray));
        glUseProgram(GLuint(m_Program));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(m_ArrayBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(m_ElementBuffer));
        glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
        glClearColor(m_ClearColor[0], m_ClearColor[1], m_ClearColor[2], m_ClearColor[3]);
        glColorMask(m_ColorMask[0], m_ColorMask[1], m_ColorMask[2], m_ColorMask[3]);
        for (int i = 0; i < kCapabilityCount; ++i)
            m_Enabled[i] ? glEnable(kCapabilities[i]) : glDisable(kCapabilities[i]);
    }

private:
    static constexpr int kCapabilityCount = 4;
    static constexpr GLenum kCapabilities[kCapabilityCount] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
    static constexpr int kMaxAttributes = 16;
    GLint m_VertexArray = 0, m_Program = 0, m_ArrayBuffer = 0, m_ElementBuffer = 0, m_Viewport[4] = {};
    GLfloat m_ClearColor[4] = {};
    GLboolean m_ColorMask[4] = {};
    GLboolean m_Enabled[kCapabilityCount] = {};
    GLint m_AttributeCount = 0;
    GLint m_AttributeEnabled[kMaxAttributes] = {};
};

// The peer: the mesh's positions and colours from its own CPU bytes as client arrays, its indices
// from client memory, through a program of two lines.
std::vector<uint8_t> DrawWithRawGL(const Mesh& mesh)
{
    SavedGLState saved;
    std::string error;
    const GLuint program = LinkTestProgram(
        "attribute vec3 p;\nattribute vec4 c;\nvarying vec4 v;\nvoid main() { v = c; gl_Position = vec4(p, 1.0); }\n",
        "precision mediump float;\nvarying vec4 v;\nvoid main() { gl_FragColor = v; }\n", error);
    EXPECT_NE(program, 0u) << error;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, kSceneSize, kSceneSize);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    const VertexData& data = mesh.GetVertexData();
    const struct
    {
        const char* name;
        int channel, components;
        GLenum type;
        GLboolean normalized;
    } attributes[] = {{"p", kVertexChannelPosition, 3, GL_FLOAT, GL_FALSE},
                      {"c", kVertexChannelColor, 4, GL_UNSIGNED_BYTE, GL_TRUE}};
    for (const auto& attribute : attributes)
    {
        const ChannelInfo& channel = data.GetChannels()[attribute.channel];
        const StreamInfo& stream = data.GetStreams()[channel.stream];
        const GLuint location = GLuint(glGetAttribLocation(program, attribute.name));
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, attribute.components, attribute.type, attribute.normalized,
                              GLsizei(stream.stride), data.GetDataPointer() + stream.offset + channel.offset);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.GetIndexCount()), GL_UNSIGNED_SHORT, mesh.GetIndexBuffer().data());
    std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
    glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glUseProgram(0);
    glDeleteProgram(program);
    return pixels;
}

std::vector<uint8_t> ReadMeshFrame()
{
    std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
    glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// ImageMagick's count of pixels apart, without fuzz.
std::string ComparedPixels(const std::string& folder, const std::string& name, const std::vector<uint8_t>& drawn,
                           const std::vector<uint8_t>& peer)
{
    const std::string drawnPath = folder + "/" + name + "-device.png", peerPath = folder + "/" + name + "-gl.png";
    std::string error;
    EXPECT_TRUE(WritePNGFile(drawnPath, kSceneSize, kSceneSize, drawn, error)) << error;
    EXPECT_TRUE(WritePNGFile(peerPath, kSceneSize, kSceneSize, peer, error)) << error;
    return RunCommandOutput("compare -metric AE " + drawnPath + " " + peerPath + " null: 2>&1");
}

GLESContext* s_MeshSceneContext = nullptr;
void MakeMeshSceneContextCurrent()
{
    SetCurrentGLESContext(s_MeshSceneContext);
}
void ClearMeshSceneContext()
{
    SetCurrentGLESContext(nullptr);
}

struct MeshCase
{
    const char* name;
    bool skinned;
    bool loadedUnreadable; // the load step drops the CPU copies the device holds
};
constexpr MeshCase kMeshCases[] = {
    {"plain", false, false},
    {"skinned", true, false},
    {"unreadable", false, true},
};

// A lost context for CheckMeshOnCurrentDevice, run holding the context; empty: none.
using LoseContextStep = std::function<void()>;

// One mesh through the current device: its buffer checked in GL and its frame against the peer's,
// both from a readable mesh of the same data. With lose, the context is lost after the first upload:
// buffers keep no copy of what they upload, so a readable mesh gives its vertices again and the
// buffer of an unreadable one (whose data the load dropped) rebuilds from the copy it retained;
// through the threaded client the proxies learn of the loss as its recovery from an invalid state
// tells them.
void CheckMeshOnCurrentDevice(GfxDevice& device, const MeshCase& c, const std::string& folder, const std::string& name,
                              GfxDeviceClient* client, const LoseContextStep& lose = {})
{
    Mesh* reference = MakeGridMesh(c.skinned);
    Mesh* mesh = reference;
    if (c.loadedUnreadable)
    {
        mesh = MakeGridMesh(c.skinned);
        mesh->SetIsReadable(false);
        mesh->AfterLoad(0);
        EXPECT_EQ(mesh->GetVertexData().GetDataPointer(), nullptr);
        EXPECT_EQ(mesh->GetIndexCount(), 0u);
    }
    VBO* buffer = mesh->GetSharedVBO(kAllVertexChannelsMask);
    ASSERT_NE(buffer, nullptr);
    if (lose)
    {
        device.FinishRendering();
        if (client != nullptr)
            client->AcquireThreadOwnership();
        lose();
        if (client != nullptr)
        {
            client->ReleaseThreadOwnership();
            client->ResetAllVBOBuffers();
        }
        buffer = mesh->GetSharedVBO(kAllVertexChannelsMask);
        ASSERT_NE(buffer, nullptr);
    }
    DrawWithDevice(device, *buffer, *reference);
    if (client != nullptr)
        client->AcquireThreadOwnership();
    ExpectGLBuffersHoldTheMesh(buffer, *reference);
    const std::vector<uint8_t> drawn = ReadMeshFrame();
    const std::vector<uint8_t> peer = DrawWithRawGL(*reference);
    // Something of the grid's colours was drawn.
    EXPECT_NE(drawn[(kSceneSize * kSceneSize - 1) * 4], 0);
    EXPECT_EQ(ComparedPixels(folder, name, drawn, peer), "0");
    if (client != nullptr)
        client->ReleaseThreadOwnership();
    if (mesh != reference)
        Object::DeleteObject(mesh);
    Object::DeleteObject(reference);
}

// The body on the device itself and through the threaded client on each ring, with the client (or
// the device) current for the meshes and a name for the form. Under the client the body holds the
// context after AcquireThreadOwnership.
using DeviceFormBody = std::function<void(GfxDevice& device, GfxDeviceClient* client, const std::string& form)>;
void ForEachDeviceForm(GfxThreadableDevice& device, const DeviceFormBody& body)
{
    s_MeshSceneContext = GetCurrentGLESContext();
    ASSERT_NE(s_MeshSceneContext, nullptr);
    SetGfxDevicePlatformHooks({nullptr, nullptr, MakeMeshSceneContextCurrent, ClearMeshSceneContext, nullptr});
    SetCurrentGfxDevice(&device);
    body(device, nullptr, "direct");
    for (uint32_t ring : kMeshRingSizes)
    {
        SCOPED_TRACE(ring);
        GfxDeviceClient client(true, ring, nullptr);
        client.AttachExistingDevice(&device);
        // As the player's start-up leaves them: the mesh finds the client, the buffers the device.
        SetCurrentGfxDevice(&client);
        SetRealGfxDevice(&device);
        struct Restore
        {
            GfxDevice* device;
            ~Restore()
            {
                SetRealGfxDevice(nullptr);
                SetCurrentGfxDevice(device);
            }
        } restore{&device};
        body(client, &client, "ring" + std::to_string(ring));
    }
}

void CheckMeshesOnDevice(GfxThreadableDevice& device, const std::string& folder, const LoseContextStep& lose = {})
{
    for (const MeshCase& c : kMeshCases)
    {
        SCOPED_TRACE(c.name);
        ForEachDeviceForm(device, [&](GfxDevice& current, GfxDeviceClient* client, const std::string& form) {
            CheckMeshOnCurrentDevice(current, c, folder, (lose ? "lost-" : "") + std::string(c.name) + "-" + form,
                                     client, lose);
        });
    }
}

class MeshGLBuffers : public GLES30SceneTest
{
protected:
    void SetUp() override
    {
        StartEngineForTests();
        if (!IsMeshES2Child())
            GLES30SceneTest::SetUp();
    }
    void TearDown() override
    {
        if (!IsMeshES2Child())
            GLES30SceneTest::TearDown();
    }
};

TEST_F(MeshGLBuffers, TheES3DeviceHoldsAndDrawsTheMeshsBytes)
{
    CheckMeshesOnDevice(*m_Device, m_Home.Path());
}

TEST_F(MeshGLBuffers, MeshesDrawTheirBytesOnES3AgainAfterALostContext)
{
    CheckMeshesOnDevice(*m_Device, m_Home.Path(), [&] {
        LoseContext();
        s_MeshSceneContext = GetCurrentGLESContext();
    });
}

// The ES 2.0 device on the child's ES 2.0 context, drawing into a framebuffer of the test's own.
TEST_F(MeshGLBuffers, TheES2DeviceHoldsAndDrawsTheMeshsBytes)
{
    if (!InES2ChildProcess())
        return;
    GLES20Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    TemporaryFolder folder;
    CheckMeshesOnDevice(*scene.device, folder.Path());
    // The context stays; the device forgets every GL name as after a loss and makes them again.
    CheckMeshesOnDevice(*scene.device, folder.Path(), [&] { scene.device->RestoreAfterContextLoss(); });
}

TEST_F(MeshGLBuffers, ADynamicMeshGetsDynamicGLBuffersOnES3)
{
    ForEachDeviceForm(*m_Device, [&](GfxDevice&, GfxDeviceClient* client, const std::string& form) {
        for (bool dynamic : {false, true})
        {
            SCOPED_TRACE(form + (dynamic ? " dynamic" : " static"));
            Mesh* mesh = MakeGridMesh(false);
            if (dynamic)
                mesh->MarkDynamic();
            VBO* buffer = mesh->GetSharedVBO(0);
            if (client != nullptr)
                client->AcquireThreadOwnership();
            auto* real = dynamic_cast<GLES3VBO*>(RealBuffer(buffer));
            ASSERT_NE(real, nullptr);
            glBindBuffer(GL_ARRAY_BUFFER, real->GetStreamBufferName(0));
            GLint usage = 0;
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            EXPECT_EQ(usage, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
            if (client != nullptr)
                client->ReleaseThreadOwnership();
            Object::DeleteObject(mesh);
        }
    });
}
} // namespace
} // namespace ovrintest
