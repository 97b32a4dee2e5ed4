// Meshes with static and dynamic streams and dynamic chunks drawn through the OpenGL ES 3.0
// vertex buffers, read back with analytic colours.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VertexAttribs.h"
#include "tests/GfxDevice/GLCallCounters.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/VertexDataChecks.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using GLES30VBOTest = GLES30SceneTest;

constexpr int kPositionTarget = 1;
constexpr int kColorTarget = 2;

VertexChannelAssigns PositionAndColor()
{
    VertexChannelAssigns channels;
    channels.Bind(0, kPositionTarget);
    channels.Bind(2, kColorTarget);
    return channels;
}

// Two quads side by side: positions in stream 0, colours in stream 1.
struct TwoQuadMesh
{
    float positions[8][3] = {{-1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {0, -1, 0},
                             {0, -1, 0},  {0, 1, 0},  {1, 1, 0}, {1, -1, 0}};
    uint8_t colors[8][4] = {};
    std::vector<uint8_t> block;
    VertexBufferData data = {};

    TwoQuadMesh(const uint8_t left[4], const uint8_t right[4])
    {
        for (int v = 0; v < 8; ++v)
            std::memcpy(colors[v], v < 4 ? left : right, 4);
        block.resize(sizeof(positions) + sizeof(colors));
        std::memcpy(block.data(), positions, sizeof(positions));
        std::memcpy(block.data() + sizeof(positions), colors, sizeof(colors));
        data.channels[0] = {0, 0, 0, 3};
        data.channels[2] = {1, 0, 2, 1};
        data.streams[0] = {1u << 0, 0, 0, 12, 0};
        data.streams[1] = {1u << 2, static_cast<uint32_t>(sizeof(positions)), 0, 4, 0};
        data.buffer = block.data();
        data.dataSize = static_cast<int>(block.size());
        data.vertexCount = 8;
    }
};

const uint16_t kQuadIndices[8] = {0, 1, 2, 3, 4, 5, 6, 7};

TEST_F(GLES30VBOTest, AMeshWithAStaticAndADynamicStreamDrawsItsQuads)
{
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    TwoQuadMesh mesh(red, green);
    auto* buffer = static_cast<GLES3VBO*>(m_Device->CreateVBO());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(m_Device->GetLiveVBOCount(), 1u);
    buffer->SetVertexStreamMode(1, 2);
    buffer->UpdateVertexData(mesh.data);
    buffer->UpdateIndexData(kQuadIndices, 8);
    m_Device->GetFrameStats().ResetDrawCounters();
    buffer->DrawVBO(PositionAndColor(), 0, 8, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(m_Device->GetFrameStats().primitives, 4) << "two quads, four triangles";
    std::vector<uint8_t> frame = ReadFrame();
    EXPECT_EQ(At(frame, 3, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(frame, 12, 8), (Pixel{0, 255, 0, 255}));

    // The dynamic stream is rewritten into the next buffer while the GPU may read the drawn one.
    const int before = buffer->GetCurrentBufferIndex(1);
    VertexStreamData stream = {};
    ASSERT_TRUE(buffer->MapVertexStream(stream, 1));
    EXPECT_EQ(buffer->GetCurrentBufferIndex(1), (before + 1) % 3);
    EXPECT_EQ(stream.stride, 4u);
    EXPECT_EQ(stream.vertexCount, 8u);
    for (uint32_t v = 0; v < stream.vertexCount; ++v)
    {
        const uint8_t blue[4] = {0, 0, 255, 255};
        std::memcpy(stream.buffer + 4 * v, blue, 4);
    }
    buffer->UnmapVertexStream(1);
    buffer->DrawVBO(PositionAndColor(), 0, 8, kPrimitiveQuads, 0, 8);
    frame = ReadFrame();
    EXPECT_EQ(At(frame, 3, 8), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(At(frame, 12, 8), (Pixel{0, 0, 255, 255}));

    // After a lost context the buffer keeps no copy of its vertices: it reports them lost and draws
    // nothing (no GL call reads a buffer it lacks) until its owner gives them again.
    ClearTo(0.0f, 0.0f, 0.0f);
    m_Device->RecreateAllVBOs();
    EXPECT_TRUE(buffer->IsVertexBufferLost());
    VertexStreamData lostStream = {};
    EXPECT_FALSE(buffer->MapVertexStream(lostStream, 1));
    buffer->DrawVBO(PositionAndColor(), 0, 8, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(At(ReadFrame(), 3, 8), (Pixel{0, 0, 0, 255}));
    buffer->UpdateVertexData(mesh.data);
    EXPECT_FALSE(buffer->IsVertexBufferLost());
    EXPECT_EQ(buffer->GetCurrentBufferIndex(1), 0);
    buffer->DrawVBO(PositionAndColor(), 0, 8, kPrimitiveQuads, 0, 8);
    frame = ReadFrame();
    EXPECT_EQ(At(frame, 3, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(frame, 12, 8), (Pixel{0, 255, 0, 255}));

    // Triangles straight from the index buffer: the first quad only.
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    ClearTo(0.0f, 0.0f, 0.0f);
    buffer->DrawCustomIndexed(PositionAndColor(), triangles, 6, kPrimitiveTriangles, 0, 4, 4);
    frame = ReadFrame();
    EXPECT_EQ(At(frame, 3, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(frame, 12, 8), (Pixel{0, 0, 0, 255}));

    m_Device->DeleteVBO(buffer);
    EXPECT_EQ(m_Device->GetLiveVBOCount(), 0u);
}

TEST_F(GLES30VBOTest, AStreamModeSetThroughTheBufferInterfaceChoosesItsGLUsage)
{
    const uint8_t red[4] = {255, 0, 0, 255};
    TwoQuadMesh mesh(red, red);
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        VBO* buffer = m_Device->CreateVBO();
        buffer->SetVertexStreamMode(0, mode); // as a mesh sets it, knowing no device
        buffer->UpdateVertexData(mesh.data);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLES3VBO*>(buffer)->GetStreamBufferName(0));
        GLint usage = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(usage, mode == 2 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        m_Device->DeleteVBO(buffer);
    }
}

TEST_F(GLES30VBOTest, VertexAndIndexDataThatDoNotHoldTheirLayoutAreRefusedWhole)
{
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        auto* buffer = static_cast<GLES3VBO*>(m_Device->CreateVBO());
        buffer->SetVertexStreamMode(0, mode);
        ExpectVertexAndIndexDataChecked(*buffer);
        m_Device->DeleteVBO(buffer);
    }
}

TEST_F(GLES30VBOTest, AStreamThatGLRefusesToMapReportsFailure)
{
    ASSERT_TRUE(GetGraphicsCaps().glesBuffersWrittenByMapping);
    const uint8_t red[4] = {255, 0, 0, 255};
    TwoQuadMesh mesh(red, red);
    auto* buffer = static_cast<GLES3VBO*>(m_Device->CreateVBO());
    buffer->UpdateVertexData(mesh.data);
    // Two frames on, the stream's buffer is out of flight: the map does not rotate away from it.
    DataBufferPoolGLES30::Get().OnFrame();
    DataBufferPoolGLES30::Get().OnFrame();
    // Mapped already: a second map of the same buffer is refused.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->GetStreamBufferName(1));
    ASSERT_NE(glMapBufferRange(GL_ARRAY_BUFFER, 0, 32, GL_MAP_WRITE_BIT), nullptr);
    VertexStreamData stream = {};
    const int errors = GLErrorCount();
    EXPECT_FALSE(buffer->MapVertexStream(stream, 1));
    EXPECT_EQ(stream.buffer, nullptr) << "nothing to write through";
    ForgetGLErrors(GLErrorCount() - errors);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->GetStreamBufferName(1));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    VertexStreamData none = {};
    EXPECT_FALSE(buffer->MapVertexStream(none, 3)) << "a stream without channels";
    m_Device->DeleteVBO(buffer);
}

TEST_F(GLES30VBOTest, ChunksAreDrawnFromClientMemoryOrPooledBuffersBySize)
{
    struct Case
    {
        const char* name;
        int quadsPerHalf; // vertices = 8 x this, 16 bytes each
        bool pooled;
    };
    // 8 vertices of 16 bytes (128 bytes) stay in client memory; 80 (1,280 bytes) use a buffer.
    const Case cases[] = {{"small", 1, false}, {"large", 10, true}};
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearTo(0.0f, 0.0f, 0.0f);
        const uint32_t vertices = 8u * static_cast<uint32_t>(c.quadsPerHalf);
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        ASSERT_TRUE(dynamic.GetChunk((1u << 0) | (1u << 2), vertices, 0, 2, &vertexMemory, &indexMemory));
        EXPECT_EQ(indexMemory, nullptr) << "no indices asked for";
        ASSERT_NE(vertexMemory, nullptr);
        EXPECT_EQ(static_cast<DynamicGLES3VBO&>(dynamic).ChunkUsesVertexBuffer(), c.pooled);
        auto* out = static_cast<uint8_t*>(vertexMemory);
        // The same two quads again and again: the left one yellow, the right one cyan.
        for (uint32_t v = 0; v < vertices; ++v)
        {
            const uint32_t corner = v % 8;
            const float x = (corner < 4 ? -1.0f : 0.0f) + ((corner % 4) >= 2 ? 1.0f : 0.0f);
            const float position[3] = {x, (corner % 4 == 1 || corner % 4 == 2) ? 1.0f : -1.0f, 0.0f};
            const uint8_t color[4] = {static_cast<uint8_t>(corner < 4 ? 255 : 0), 255,
                                      static_cast<uint8_t>(corner < 4 ? 0 : 255), 255};
            std::memcpy(out + 16 * v, position, 12);
            std::memcpy(out + 16 * v + 12, color, 4);
        }
        dynamic.ReleaseChunk(vertices, 0);
        m_Device->GetFrameStats().ResetDrawCounters();
        dynamic.DrawChunk(PositionAndColor());
        EXPECT_EQ(m_Device->GetFrameStats().primitives, static_cast<int>(vertices / 2));
        std::vector<uint8_t> frame = ReadFrame();
        EXPECT_EQ(At(frame, 3, 8), (Pixel{255, 255, 0, 255}));
        EXPECT_EQ(At(frame, 12, 8), (Pixel{0, 255, 255, 255}));
    }
}

// The binds and pointers a draw makes, counted from one moment on.
struct DrawSetupCalls
{
    int arrayBinds = GLBufferCalls(kGLBindArrayBuffer);
    int elementBinds = GLBufferCalls(kGLBindElementArrayBuffer);
    int pointers = GLBufferCalls(kGLVertexAttribPointer);

    void Expect(int moreArrayBinds, int moreElementBinds, int morePointers) const
    {
        EXPECT_EQ(GLBufferCalls(kGLBindArrayBuffer) - arrayBinds, moreArrayBinds) << "glBindBuffer(GL_ARRAY_BUFFER)";
        EXPECT_EQ(GLBufferCalls(kGLBindElementArrayBuffer) - elementBinds, moreElementBinds)
            << "glBindBuffer(GL_ELEMENT_ARRAY_BUFFER)";
        EXPECT_EQ(GLBufferCalls(kGLVertexAttribPointer) - pointers, morePointers) << "glVertexAttribPointer";
    }
};

// A mesh drawn again binds and points nothing; another mesh in between, or state invalidated, and
// the next draw points both streams and binds the indices again, and still shows its own colours.
TEST_F(GLES30VBOTest, AMeshDrawnAgainMakesNoBindOrPointerCall)
{
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255};
    TwoQuadMesh redGreen(red, green), blueBlue(blue, blue);
    const uint16_t triangles[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    auto* first = static_cast<GLES3VBO*>(m_Device->CreateVBO());
    auto* second = static_cast<GLES3VBO*>(m_Device->CreateVBO());
    for (auto [buffer, mesh] : {std::pair{first, &redGreen}, std::pair{second, &blueBlue}})
    {
        buffer->UpdateVertexData(mesh->data);
        buffer->UpdateIndexData(triangles, 12);
    }
    auto draw = [&](GLES3VBO* buffer) { buffer->DrawVBO(PositionAndColor(), 0, 12, kPrimitiveTriangles, 0, 8); };
    auto expectColours = [&](const Pixel& left, const Pixel& right) {
        const std::vector<uint8_t> frame = ReadFrame();
        EXPECT_EQ(At(frame, 3, 8), left);
        EXPECT_EQ(At(frame, 12, 8), right);
    };
    draw(first);
    {
        SCOPED_TRACE("the same mesh twice more");
        const DrawSetupCalls calls;
        draw(first);
        draw(first);
        calls.Expect(0, 0, 0);
        expectColours({255, 0, 0, 255}, {0, 255, 0, 255});
    }
    {
        SCOPED_TRACE("another mesh, then the first again");
        const DrawSetupCalls calls;
        draw(second);
        expectColours({0, 0, 255, 255}, {0, 0, 255, 255});
        draw(first);
        calls.Expect(4, 2, 4);
        expectColours({255, 0, 0, 255}, {0, 255, 0, 255});
    }
    {
        SCOPED_TRACE("after InvalidateState");
        m_Device->InvalidateState();
        ClearTo(0.0f, 0.0f, 0.0f);
        const DrawSetupCalls calls;
        draw(first);
        calls.Expect(2, 1, 2);
        expectColours({255, 0, 0, 255}, {0, 255, 0, 255});
    }
    m_Device->DeleteVBO(second);
    m_Device->DeleteVBO(first);
}

// A draw enables the arrays its setup feeds and disables those the draw before fed and this one
// does not; after InvalidateState an array a raw call enabled is off again once a draw is set up.
TEST_F(GLES30VBOTest, EachSetupLeavesExactlyItsOwnArraysEnabled)
{
    static const float positions[12] = {};
    auto setupOf = [](uint32_t locations) {
        GLES3VertexAttribSetup setup;
        for (int location = 0; location < GLES3VertexAttribSetup::kLocations; ++location)
            if (locations & (1u << location))
                setup.Set(location, 0, reinterpret_cast<uintptr_t>(positions), 0, 3, 12);
        return setup;
    };
    auto enabledInGL = [] {
        uint32_t enabled = 0;
        for (int location = 0; location < GLES3VertexAttribSetup::kLocations; ++location)
        {
            GLint on = GL_FALSE;
            glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
            enabled |= on == GL_TRUE ? 1u << location : 0u;
        }
        return enabled;
    };
    m_Device->InvalidateState();
    const uint32_t sequence[] = {0b100111, 0b100001, 0b1000, 0, 0b11111111111, 0b10000000000, 0b1};
    for (uint32_t locations : sequence)
    {
        GLES3ApplyVertexAttribSetup(setupOf(locations));
        EXPECT_EQ(enabledInGL(), locations) << "after a setup of " << locations;
        EXPECT_EQ(GLES3EnabledVertexAttribArrays(), locations);
    }
    glEnableVertexAttribArray(7);
    m_Device->InvalidateState();
    GLES3ApplyVertexAttribSetup(setupOf(0b101));
    EXPECT_EQ(enabledInGL(), 0b101u) << "the raw call's array";
    m_Device->InvalidateState();
}

// Draws find the real device as the ES 3.0 device, and none while the real device is of another
// kind.
TEST_F(GLES30VBOTest, DrawsFindTheRealDeviceOnlyWhenItIsAnES3Device)
{
    EXPECT_EQ(GfxDeviceGLES30::RealDevice(), m_Device);
    NullGfxDevice null;
    SetRealGfxDevice(&null);
    EXPECT_EQ(GfxDeviceGLES30::RealDevice(), nullptr);
    // Without a real device of its own the scene's current device is the real one.
    SetRealGfxDevice(nullptr);
    EXPECT_EQ(GfxDeviceGLES30::RealDevice(), m_Device);
}

// The record of what GL has bound describes the lost context: the meshes rebuilt in the new one
// are filled and drawn with their own buffers bound, whatever names they get. One buffer's owner
// gives its vertices again; the other had the buffer retain them, and it rebuilds them itself.
TEST_F(GLES30VBOTest, AMeshDrawnBeforeALostContextDrawsAgainAfterIt)
{
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    TwoQuadMesh mesh(red, green);
    const uint16_t triangles[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (bool retained : {false, true})
    {
        SCOPED_TRACE(retained ? "retained" : "given again");
        auto* buffer = static_cast<GLES3VBO*>(m_Device->CreateVBO());
        buffer->UpdateVertexData(mesh.data);
        buffer->UpdateIndexData(triangles, 12);
        if (retained)
            buffer->RetainVertexData(mesh.data);
        for (const char* when : {"before", "after"})
        {
            SCOPED_TRACE(when);
            ClearTo(0.0f, 0.0f, 0.0f);
            buffer->DrawVBO(PositionAndColor(), 0, 12, kPrimitiveTriangles, 0, 8);
            const std::vector<uint8_t> frame = ReadFrame();
            EXPECT_EQ(At(frame, 3, 8), (Pixel{255, 0, 0, 255}));
            EXPECT_EQ(At(frame, 12, 8), (Pixel{0, 255, 0, 255}));
            if (std::string(when) != "before")
                continue;
            LoseContext();
            EXPECT_EQ(buffer->IsVertexBufferLost(), !retained);
            if (!retained)
                buffer->UpdateVertexData(mesh.data);
        }
        m_Device->DeleteVBO(buffer);
    }
}

// GL drops every binding of a deleted buffer and may give its name to the next buffer made (an ES
// context also makes one when the name is bound): a location fed from the new buffer under the old
// name is pointed again.
TEST_F(GLES30VBOTest, ALocationFedFromADeletedBufferIsPointedAgainUnderItsReusedName)
{
    DataBufferPoolGLES30 pool;
    auto* deleted = new DataBufferGLES30(pool, 64, kDataBufferVertexStatic);
    deleted->Allocate(64);
    unsigned name = deleted->GetName();
    GLES3VertexAttribSetup setup;
    setup.Set(0, name, 0, 0, 3, 12);
    GLES3ApplyVertexAttribSetup(setup);
    delete deleted;
    GLES3BindArrayBuffer(name);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    GLES3ApplyVertexAttribSetup(setup);
    GLint bound = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), name);
    GLES3ForgetBuffer(name);
    glDeleteBuffers(1, &name);
    m_Device->InvalidateState();
}
}
}
