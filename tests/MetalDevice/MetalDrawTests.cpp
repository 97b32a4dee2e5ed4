/*
 * Tests of drawing through the Metal device against a fake that writes the calls it gets to a log
 * and counts the objects made and their references. A test puts state on the device, draws through
 * a dynamic chunk, a mesh or an immediate batch, and then reads the log, the constant ring or the
 * reference counts. The fixture opens a frame before the test body and closes it afterwards, so
 * the bodies draw into an open frame. Taking the log also empties it, which is why tests take it
 * just before the step they measure. Later tests follow pipelines and vertex descriptors through
 * their caches, where a program or layout that goes must take its pipelines with it exactly once.
 */
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalVBO.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "tests/GfxDevice/VertexDataChecks.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ovrintest
{
namespace
{
using Lines = std::vector<std::string>;

// Keeps the order of the log and matches the text anywhere in a line, so a call to it can be
// nested in another to filter twice. Argument texts such as " 1536 0" start with a space so that
// they match a whole number and not the tail of a longer one.
Lines Matching(const Lines& lines, const std::string& text)
{
    Lines found;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

// The draws share this one channel assignment, so two layouts in these tests differ by other
// state, such as the texgen masks.
VertexChannelAssigns PositionOnly()
{
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    return channels;
}

class MetalDrawTest : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        platform->PrepareFrame();
        Device().BeginFrame();
    }
    // The order matters: buffers go while the frame is still open, then the frame is presented and
    // committed, then the programs go, and the base fixture is torn down last.
    void TearDown() override
    {
        for (VBO* buffer : buffers)
            Device().DeleteVBO(buffer);
        Device().PresentFrame(nullptr);
        platform->CommitFrame();
        // The generated programs are reached through free functions, not through the device. Any
        // left over would add to the counts that the next tests compare with exact numbers such as
        // 1 or 12.
        MetalClearFixedFunctionPrograms();
        // As members, these two would otherwise be destroyed only after the base TearDown. Where a
        // test has already handed them over with release(), they are null and this does nothing.
        vertex.reset();
        fragment.reset();
        MetalDeviceFixture::TearDown();
    }
    // A mesh of vertexCount positions (stream 0, stride 12) and the given indices.
    MetalVBO& Mesh(int vertexCount, const std::vector<uint16_t>& indices)
    {
        // TearDown deletes the buffer through the list, so the returned reference holds until the
        // end of the test and the caller must not delete it.
        MetalVBO* buffer = static_cast<MetalVBO*>(Device().CreateVBO());
        buffers.push_back(buffer);
        // The bytes are all zero, so every vertex is at the origin. The tests look at counts,
        // ranges and calls, not at positions.
        std::vector<uint8_t> bytes(size_t(vertexCount) * 12);
        VertexBufferData data = {};
        data.channels[0] = {0, 0, 0, 3};
        data.streams[0] = {1, 0, 1, 12, 0};
        data.buffer = bytes.data();
        data.dataSize = int(bytes.size());
        data.vertexCount = vertexCount;
        buffer->UpdateVertexData(data);
        // An empty list skips the call altogether and so leaves a mesh that was never given
        // indices, which is a case with a test of its own.
        if (!indices.empty())
            buffer->UpdateIndexData(indices.data(), int(indices.size()));
        return *buffer;
    }
    // One chunk of position-only triangles through the dynamic buffer.
    void DrawTriangleChunk()
    {
        DynamicVBO& dynamic = Device().GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // A failed assertion returns from this helper only, and the calling test runs on. The
        // vertex memory is left unwritten, as no test reads positions from it.
        ASSERT_TRUE(dynamic.GetChunk(1, 3, 3, 0, &vertices, &indices));
        const uint16_t triangle[3] = {0, 1, 2};
        std::memcpy(indices, triangle, sizeof(triangle));
        // The release states how much of the reservation was used, and the draw goes by these
        // counts: with 0 indices here nothing would be drawn.
        dynamic.ReleaseChunk(3, 3);
        dynamic.DrawChunk(PositionOnly());
    }
    // A shader program pair with its tables (the programs live as long as the test).
    void BindPrograms(const GpuProgramParameters& vertexTable, const GpuProgramParameters& fragmentTable)
    {
        // Programs and tables are passed in arrays of six where entry 1 is the vertex stage and
        // entry 2 the fragment stage. The device gets the addresses of the caller's tables, so
        // these have to outlive the draws made with them.
        vertex.reset(CreateGpuProgramMetal("metal_vs\nvertex xlatMtlShaderOutput xlatMtlMain () {}\n"));
        fragment.reset(CreateGpuProgramMetal("metal_fs\nfragment xlatMtlShaderOutput xlatMtlMain () {}\n"));
        GpuProgram* const programs[6] = {nullptr, vertex.get(), fragment.get()};
        const GpuProgramParameters* const tables[6] = {nullptr, &vertexTable, &fragmentTable};
        const uint8_t* const values[6] = {};
        const VertexChannelAssigns channels = PositionOnly();
        Device().SetShadersThreadable(&channels, programs, tables, values);
    }
    // A pass without programs: the next draw generates (or finds) them again.
    void FixedFunctionPass()
    {
        GpuProgram* const programs[6] = {};
        const GpuProgramParameters* const tables[6] = {};
        const uint8_t* const values[6] = {};
        Device().SetShadersThreadable(nullptr, programs, tables, values);
    }
    // Offsets into the result count floats, not bytes: a matrix takes 16, so stage + 16 is byte
    // 64. Matrices lie column by column, which puts the x translation at index 12 and the z
    // translation at index 14.
    const float* VertexStage() { return reinterpret_cast<const float*>(Device().GetConstantRing().StageData(1)); }

    std::vector<VBO*> buffers;
    // A test that gives a program to ReleaseProgramObject does so with release(), so that the
    // program is not deleted a second time here.
    std::unique_ptr<GpuProgramMetal> vertex;
    std::unique_ptr<GpuProgramMetal> fragment;
};

TEST_F(MetalDrawTest, VertexAndIndexDataThatDoNotHoldTheirLayoutAreRefusedWhole)
{
    // A bare buffer instead of Mesh(), so that no valid data was uploaded before the shared checks
    // begin.
    VBO* buffer = Device().CreateVBO();
    buffers.push_back(buffer);
    ExpectVertexAndIndexDataChecked(*buffer);
}

TEST_F(MetalDrawTest, ASecondDrawOfTheSameStateSetsNoStateAndRebindsTheConstants)
{
    DrawTriangleChunk();
    // Empties the log between the draws, so that the second list holds the calls of the second
    // draw alone.
    const Lines first = fake.TakeLog();
    EXPECT_EQ(Matching(first, "setRenderPipelineState:").size(), 1u);
    EXPECT_EQ(Matching(first, "setDepthStencilState:").size(), 1u);
    DrawTriangleChunk();
    const Lines second = fake.TakeLog();
    EXPECT_TRUE(Matching(second, "setRenderPipelineState:").empty());
    EXPECT_TRUE(Matching(second, "setDepthStencilState:").empty());
    EXPECT_TRUE(Matching(second, "setCullMode:").empty());
    const Lines vertexConstants = Matching(second, "setVertexBuffer:offset:atIndex:");
    ASSERT_FALSE(vertexConstants.empty());
    // The inner filter picks the vertex buffer calls and the outer one those with offset 0 at
    // index 0, which is where the first constant block is bound.
    EXPECT_NE(Matching(Matching(first, "setVertexBuffer:offset:atIndex:"), " 0 0").size(), 0u);
    // The second block starts behind the first (1,424 + 80 bytes, rounded to 64).
    EXPECT_EQ(Matching(second, " 1536 0").size(), 1u);
    EXPECT_EQ(Matching(second, "drawIndexedPrimitives:").size(), 1u);
    // Both draws have the same fixed-function key, so the second one finds the vertex program
    // generated for the first.
    EXPECT_EQ(MetalFixedFunctionVertexCount(), 1u);
}

TEST_F(MetalDrawTest, FixedFunctionConstantBlockHoldsTheBuiltins)
{
    Matrix4x4f world;
    world.SetIdentity();
    // The two translations are on different axes, so a matrix left out would show: world and view
    // together must translate by (5, 2, 0).
    world.Get(0, 3) = 5.0f;
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(1, 3) = 2.0f;
    Matrix4x4f projection;
    projection.SetIdentity();
    Device().SetViewMatrix(view.GetPtr());
    Device().SetWorldMatrix(world.GetPtr());
    Device().SetProjectionMatrix(projection);
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    Device().SetColor(color);
    DrawTriangleChunk();
    // The block in floats: the full product at 0, world-view at 16, the eight texture matrices
    // from 64 to 191 and the vectors from 192. The colour is 12 floats into the vectors, at 204 to
    // 207.
    const float* stage = VertexStage();
    // The factor is the projection as the device keeps it, not the identity set above, so a
    // conversion made by the device is part of the expected product.
    Matrix4x4f expected = Device().GetDeviceProjectionMatrix();
    Matrix4x4f worldView;
    MultiplyMatrices4x4(view, world, worldView);
    Matrix4x4f mvp;
    MultiplyMatrices4x4(expected, worldView, mvp);
    EXPECT_EQ(std::vector<float>(stage, stage + 16), std::vector<float>(mvp.GetPtr(), mvp.GetPtr() + 16));
    EXPECT_EQ(std::vector<float>(stage + 16, stage + 32), std::vector<float>(worldView.GetPtr(), worldView.GetPtr() + 16));
    // No texture unit in use: every texture matrix is the identity.
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(std::vector<float>(stage + 64 + 16 * unit, stage + 80 + 16 * unit),
                  std::vector<float>(Matrix4x4f::identity.GetPtr(), Matrix4x4f::identity.GetPtr() + 16));
    // ff_color, the fifteenth member after the twelve matrices.
    EXPECT_EQ(std::vector<float>(stage + 192 + 12, stage + 192 + 16), std::vector<float>(color, color + 4));
}

TEST_F(MetalDrawTest, UniformScaleRescalesTheInverseWorldMatrix)
{
    // A program whose block holds only "_World2Object" at 0.
    GpuProgramParameters parameters;
    // 64 bytes are exactly one 4x4 float matrix, so the inverse starts at the first float of the
    // stage's data.
    const int block = parameters.AddConstantBuffer("$Globals", 64, 0);
    parameters.AddMatrixParam(0, 0, "_World2Object", 4, 4, block, nullptr);
    BindPrograms(parameters, parameters);
    Device().SetNormalizationBackface(1, false);
    // 0.5 is the reciprocal of the scale of 2 that the world matrix gets below. The device
    // multiplies the rotation part by it before inverting.
    Device().GetBuiltinParamValues().objectVector.w = 0.5f;
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = 2.0f;
    world.Get(2, 3) = 4.0f;
    Device().SetWorldMatrix(world.GetPtr());
    DrawTriangleChunk();
    const float* stage = VertexStage();
    // The rotation part halved is the identity: the inverse only undoes the translation.
    EXPECT_FLOAT_EQ(stage[0], 1.0f);
    EXPECT_FLOAT_EQ(stage[5], 1.0f);
    // The plain inverse of this world matrix would have 0.5 on the diagonal and -4 / 2 = -2 here.
    // With the scale taken out first, the diagonal is 1 and the full -4 remains.
    EXPECT_FLOAT_EQ(stage[14], -4.0f);
    // The device was given the address of the table, which is local to this test, so its state is
    // invalidated while the table still exists.
    Device().InvalidateState();
}

TEST_F(MetalDrawTest, FixedFunctionDrawsBindNoFogBuffer)
{
    GfxFogParams fog = {2, {1, 1, 1, 1}, 0, 10, 0.5f};
    // Fog is switched on, so a missing buffer binding comes from the draw being fixed-function and
    // not from fog being off.
    Device().EnableFog(fog);
    DrawTriangleChunk();
    EXPECT_TRUE(Matching(fake.TakeLog(), "atIndex: " + fake.Name(Device().GetFogConstantBuffer())).empty());
    EXPECT_TRUE(Matching(fake.Log(), fake.Name(Device().GetFogConstantBuffer())).empty());
}

TEST_F(MetalDrawTest, MeshWithoutIndicesDrawsNothingAndLogsNothing)
{
    LogCapture log;
    MetalVBO& mesh = Mesh(4, {});
    fake.TakeLog();
    // Six indices are asked of a mesh that has none. This is passed over in silence, while a range
    // that runs past existing indices is logged.
    mesh.DrawVBO(PositionOnly(), 0, 6, 0, 0, 4);
    EXPECT_TRUE(Matching(fake.TakeLog(), "draw").empty());
    EXPECT_EQ(log.ConsoleText(), "");
}

TEST_F(MetalDrawTest, ThousandQuadsAreTwoThousandTrianglesFromTheIndexRing)
{
    std::vector<uint16_t> quads(4000);
    // Ascending indices give each quad four vertices of its own: 0 to 3, 4 to 7 and so on up to
    // 3999.
    for (size_t i = 0; i < quads.size(); ++i)
        quads[i] = static_cast<uint16_t>(i);
    MetalVBO& mesh = Mesh(4000, quads);
    const int before = Device().GetFrameStats().primitives;
    fake.TakeLog();
    // Mode 2 draws quads, which Metal has no primitive type for, so the 4,000 indices are
    // rewritten as triangles: 1,000 quads * 2 triangles * 3 = 6,000 indices.
    mesh.DrawVBO(PositionOnly(), 0, 4000, 2, 0, 4000);
    const Lines draws = Matching(fake.TakeLog(), "drawIndexedPrimitives:");
    ASSERT_EQ(draws.size(), 1u);
    // The arguments are the triangle type (3), the index count, the 16-bit index type (0) and the
    // buffer. The buffer has to be the ring's, since the mesh's own still holds four indices per
    // quad.
    EXPECT_NE(draws[0].find(" 3 6000 0 " + fake.Name(MetalDynamicIndexRing::CurrentBuffer())), std::string::npos);
    EXPECT_EQ(Device().GetFrameStats().primitives - before, 2000);
}

TEST_F(MetalDrawTest, IndexRangesOutsideTheMeshAndLongCustomListsAreRefused)
{
    LogCapture log;
    MetalVBO& mesh = Mesh(3, {0, 1, 2});
    fake.TakeLog();
    // Starts at index 2 and wants 3, so it would end at 5 in a list of 3.
    mesh.DrawVBO(PositionOnly(), 2, 3, 0, 0, 3);
    // One more than the longest list accepted. The entries are all 0 and so valid vertices of the
    // mesh, which leaves the length as the reason for the refusal.
    std::vector<uint16_t> many(64001);
    mesh.DrawCustomIndexed(PositionOnly(), many.data(), uint32_t(many.size()), 0, 0, 3, 3);
    EXPECT_TRUE(Matching(fake.TakeLog(), "draw").empty());
    EXPECT_EQ(log.CountMessagesContaining("metal: "), 2u);
    // The same list cut to exactly 64,000 is drawn, which shows that the limit itself is still
    // allowed.
    mesh.DrawCustomIndexed(PositionOnly(), many.data(), 64000, 0, 0, 3, 3);
    EXPECT_EQ(Matching(fake.TakeLog(), " 3 64000 0 ").size(), 1u);
}

TEST_F(MetalDrawTest, EmptyChunksDrawNothingButQuadChunksDrawFromTheirVertices)
{
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1, 4, 6, 0, &vertices, &indices));
    // Four vertices but none of the six reserved indices are reported as used, so the chunk counts
    // as empty.
    dynamic.ReleaseChunk(4, 0);
    fake.TakeLog();
    dynamic.DrawChunk(PositionOnly());
    EXPECT_TRUE(Matching(fake.TakeLog(), "draw").empty());
    // In mode 2 no indices are asked for: the draw takes them from the shared quad buffer, so 8
    // vertices make 2 quads and 12 indices.
    ASSERT_TRUE(dynamic.GetChunk(1, 8, 0, 2, &vertices, &indices));
    dynamic.ReleaseChunk(8, 0);
    dynamic.DrawChunk(PositionOnly());
    const Lines draws = Matching(fake.TakeLog(), "drawIndexedPrimitives:");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find(" 3 12 0 "), std::string::npos);
    // The shared quad index buffer: (v+1, v+2, v, v+2, v+3, v) for 16,380 quads.
    metal::Id quadIndices = fake.Made("buffer", fake.MadeCount("buffer"));
    // 16,380 quads * 6 indices * 2 bytes. The buffer is looked up as the last one made, because
    // the first quad draw creates it. Its highest vertex, 65,519, still fits 16 bits.
    ASSERT_EQ(fake.Bytes(quadIndices).size(), 196560u);
    uint16_t second[6];
    // Skips the 12 bytes of the first quad, so v is 4 in the pattern above.
    std::memcpy(second, fake.Bytes(quadIndices).data() + 12, sizeof(second));
    EXPECT_EQ(std::vector<uint16_t>(second, second + 6), (std::vector<uint16_t>{5, 6, 4, 6, 7, 4}));
    // Beyond the quad index buffer nothing is lent.
    LogCapture log;
    // The excess is a whole quad, so it is the limit that refuses the request and not an
    // incomplete primitive. A refused request lends nothing and needs no release.
    EXPECT_FALSE(dynamic.GetChunk(1, DynamicMetalVBO::kMaxQuadVertices + 4, 0, 2, &vertices, &indices));
    EXPECT_TRUE(dynamic.GetChunk(1, DynamicMetalVBO::kMaxQuadVertices, 0, 2, &vertices, &indices));
    dynamic.ReleaseChunk(0, 0);
}

TEST_F(MetalDrawTest, RingSlotsAreReusedWhenTheirFrameCompletedAndReplacedOtherwise)
{
    DynamicMetalVBO& dynamic = static_cast<DynamicMetalVBO&>(Device().GetDynamicVBO());
    const int frame = Device().GetFrameIndex();
    // Hides the fixture's list of the same name. These are the Metal buffers behind the slots, one
    // for each of three frames in a row.
    metal::Id buffers[3];
    void* vertices = nullptr;
    for (int i = 0; i < 3; ++i)
    {
        Device().SetFrameIndex(frame + i);
        EXPECT_EQ(dynamic.CurrentSlot(), (frame + i) % 3);
        ASSERT_TRUE(dynamic.GetChunk(1, 3, 0, 1, &vertices, nullptr));
        // Returning the chunk unused leaves the slot's write offset at 0, which the offset check
        // further down builds on.
        dynamic.ReleaseChunk(0, 0);
        buffers[i] = dynamic.VertexSlot(dynamic.CurrentSlot()).buffer;
    }
    EXPECT_NE(buffers[0], buffers[1]);
    EXPECT_NE(buffers[1], buffers[2]);
    // A reservation past the slot's room: a buffer of offset + request rounded to 64, written from 0.
    ASSERT_TRUE(dynamic.GetChunk(1, 10, 0, 1, &vertices, nullptr));
    dynamic.ReleaseChunk(10, 0);
    const int32_t offset = dynamic.VertexSlot(dynamic.CurrentSlot()).writeOffset;
    // Ten vertices of 12 bytes are 120 bytes, and the offset moves on to the next multiple of 64.
    EXPECT_EQ(offset, 128);
    ASSERT_TRUE(dynamic.GetChunk(1, 1048576 / 12, 0, 1, &vertices, nullptr));
    // 1,048,576 / 12 gives 87,381 whole vertices, or 1,048,572 bytes. These round up to 1,048,576,
    // so the new buffer has room for 1,048,704 with the 128 already used.
    EXPECT_EQ(dynamic.VertexSlot(dynamic.CurrentSlot()).capacity, 128 + MetalRingAlign(1048576 / 12 * 12));
    EXPECT_EQ(dynamic.VertexSlot(dynamic.CurrentSlot()).writeOffset, 0);
    dynamic.ReleaseChunk(0, 0);
    // The fourth frame uses the first frame's slot: kept when that frame completed.
    Device().SetCompletedFrame(frame);
    // Three frames on, the slot number is the same as for the first frame, since (frame + 3) % 3
    // equals frame % 3.
    Device().SetFrameIndex(frame + 3);
    ASSERT_TRUE(dynamic.GetChunk(1, 3, 0, 1, &vertices, nullptr));
    EXPECT_EQ(dynamic.VertexSlot(dynamic.CurrentSlot()).buffer, buffers[0]);
    dynamic.ReleaseChunk(0, 0);
    // Not completed: a fresh buffer.
    Device().SetFrameIndex(frame + 4);
    // This is the slot of frame + 1, but only the first frame is marked as completed. Its buffer
    // may still be in use by the GPU and must not be written over.
    ASSERT_TRUE(dynamic.GetChunk(1, 3, 0, 1, &vertices, nullptr));
    EXPECT_NE(dynamic.VertexSlot(dynamic.CurrentSlot()).buffer, buffers[1]);
    dynamic.ReleaseChunk(0, 0);
    // Puts back the index that the open frame was begun with before TearDown presents it.
    Device().SetFrameIndex(frame);
}

TEST_F(MetalDrawTest, ImmediateBatchesFlushAtWholePrimitivesFrom2044Vertices)
{
    // From 2,044 gathered vertices on, a batch is drawn as soon as it holds whole primitives.
    // 2,044 vertices are 511 quads, so mode 2 flushes before vertex 2,045. Triangles (mode 0) need
    // a multiple of 3, which is 2,046, so they flush before vertex 2,047.
    const struct
    {
        int mode;
        int flushBefore; // the vertex whose append first draws the gathered ones
    } rows[] = {{2, 2045}, {3, 2045}, {1, 2045}, {0, 2047}};
    for (const auto& row : rows)
    {
        Device().ImmediateBegin(row.mode);
        fake.TakeLog();
        int flushedAt = 0;
        // The bound is beyond every expected flush. If none happens, flushedAt stays 0 and the
        // comparison fails instead of the loop running on.
        for (int vertex = 1; vertex <= 2100 && flushedAt == 0; ++vertex)
        {
            Device().ImmediateVertex(float(vertex), 0.0f, 0.0f);
            // A count of 1 right after an append means that the gathered vertices were drawn first
            // and this one opened the next batch. The very first vertex also gives 1 and is left
            // out.
            if (Device().ImmediateVertexCount() == 1 && vertex > 1)
                flushedAt = vertex;
        }
        EXPECT_EQ(flushedAt, row.flushBefore) << row.mode;
        Device().ImmediateEnd();
        EXPECT_EQ(Device().ImmediateVertexCount(), 0u);
    }
}

TEST_F(MetalDrawTest, ImmediateVerticesAreSeventySixBytesWithRoundedColours)
{
    Device().ImmediateBegin(0);
    Device().ImmediateColor(2.0f, -1.0f, 0.5f, std::nanf(""));
    Device().ImmediateNormal(0.0f, 1.0f, 0.0f);
    Device().ImmediateTexCoordAll(0.25f, 0.5f, 0.75f);
    LogCapture log;
    // The refused unit must not spill into another: unit 3 is checked below and still has the 0.75
    // set for all units.
    Device().ImmediateTexCoord(4, 9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(log.HasMessageContaining("Invalid unit for GL texcoord (got 4 but only 0..3 valid)"));
    for (int i = 0; i < 3; ++i)
        Device().ImmediateVertex(float(i), 2.0f, 3.0f);
    fake.TakeLog();
    Device().ImmediateEnd();
    const Lines log2 = fake.TakeLog();
    // Three triangle vertices are drawn straight from the dynamic buffer, without indices: type 3,
    // start 0, count 3.
    EXPECT_EQ(Matching(log2, "drawPrimitives:vertexStart:vertexCount: 3 0 3").size(), 1u);
    DynamicMetalVBO& dynamic = static_cast<DynamicMetalVBO&>(Device().GetDynamicVBO());
    const std::vector<uint8_t>& bytes = fake.Bytes(dynamic.VertexSlot(dynamic.CurrentSlot()).buffer);
    MetalImmediateVertex second;
    // Steps over the first vertex. This batch is the first use of the slot in the test, so its
    // vertices begin at byte 0 of the buffer.
    std::memcpy(&second, bytes.data() + 76, 76);
    EXPECT_EQ(second.position[0], 1.0f);
    EXPECT_EQ(second.normal[1], 1.0f);
    // Each component is clamped to 0..1 and scaled to 255: 2.0 gives 255, -1.0 gives 0 and 0.5
    // gives 127.5, rounded to 128. NaN becomes 0.
    EXPECT_EQ(std::vector<int>(second.color, second.color + 4), (std::vector<int>{255, 0, 128, 0}));
    EXPECT_EQ(second.texCoords[3][2], 0.75f);
    // Nothing gathered: nothing drawn, the channel assigns kept.
    fake.TakeLog();
    Device().ImmediateBegin(2);
    Device().ImmediateEnd();
    EXPECT_TRUE(Matching(fake.TakeLog(), "draw").empty());
}

TEST_F(MetalDrawTest, MaterialAndLightsAsTheGeneratorReadsThem)
{
    const float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // The shininess is clamped to 0..1 and then multiplied by 128: 0.5 gives 64, 3.0 is cut to 1
    // and gives 128, and -1.0 gives 0.
    const struct
    {
        float shininess;
        float stored;
    } rows[] = {{0.5f, 64.0f}, {3.0f, 128.0f}, {-1.0f, 0.0f}};
    Device().SetLightingFlags(true, false, false);
    for (const auto& row : rows)
    {
        Device().SetMaterial(color, color, color, color, row.shininess);
        // Ends the use of the programs generated for the row before, so that the draw prepares its
        // state for the new material.
        FixedFunctionPass();
        DrawTriangleChunk();
        const Vector4f* vectors = Device().GetBuiltinParamValues().vectors;
        EXPECT_EQ(vectors[kShaderVecFFMatShininess].x, row.stored);
        // All four colours came in with an alpha of 0.5. Ambient and emission are stored with 1
        // instead, and diffuse keeps its own.
        EXPECT_EQ(vectors[kShaderVecFFMatAmbient].w, 1.0f);
        EXPECT_EQ(vectors[kShaderVecFFMatEmission].w, 1.0f);
        EXPECT_EQ(vectors[kShaderVecFFMatDiffuse].w, 0.5f);
    }
    // The argument is the first light to go, and so also the number of lights left. The vectors of
    // lights 2 to 7 are reset, with a black colour, so no values of an earlier light remain.
    Device().DisableLights(2);
    EXPECT_EQ(Device().GetFixedFunctionState().lightCount, 2);
    for (int light = 2; light < 8; ++light)
    {
        const Vector4f& position = Device().GetBuiltinParamValues().vectors[kShaderVecLightPosition0 + light];
        EXPECT_EQ(position.z, 1.0f);
        EXPECT_EQ(Device().GetBuiltinParamValues().vectors[kShaderVecLightColor0 + light].x, 0.0f);
    }
}
}
}

namespace ovrintest
{
namespace
{
TEST_F(MetalDrawTest, TextureCombinersSetTheUnitsAndTexGenQueriesFollowThem)
{
    // Unit 1 reads its texture alone: the generated fragment shader samples it as a cube map.
    Fragmora::TexEnvDescription environments[2] = {};
    environments[1].colorCombiner = environments[1].alphaCombiner = 0x01010000u;
    TextureCombinersHandle* combiners = Device().CreateTextureCombiners(2, environments, nullptr, false, false);
    TextureBinding bindings[2] = {};
    bindings[0].flags = 2 | 0x100;
    bindings[1].flags = 4 | 0x100;
    // Four floats per unit, so the alpha of unit 1 is the eighth value, 0.8.
    const float colors[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    Device().SetTextureTransform(5, 2, 3, true, nullptr); // a unit the set does not use
    Device().SetTextureCombinersThreadable(combiners, bindings, colors);
    Device().SetTextureTransform(0, 2, 3, true, nullptr);
    Device().SetTextureTransform(1, 4, 4, true, nullptr);
    const MetalFixedFunctionState& state = Device().GetFixedFunctionState();
    EXPECT_EQ(state.unitCount, 2);
    EXPECT_EQ(state.units[1].dimension, 4);
    EXPECT_EQ(state.units[1].envColor[3], 0.8f);
    // Each mask has one bit per unit. Unit 0 asked for mode 3 and sets bit 0 of the first mask,
    // which stands for positions. Unit 1 asked for mode 4 and sets bit 1 of the second, for
    // normals. Unit 5 appears in neither, as the set has two units.
    EXPECT_EQ(Device().GetTexGenMasks()[0], 1u);
    EXPECT_EQ(Device().GetTexGenMasks()[1], 2u);
    EXPECT_TRUE(Device().IsPositionRequiredForTexGenUnit(0));
    EXPECT_FALSE(Device().IsPositionRequiredForTexGenUnit(1));
    EXPECT_TRUE(Device().IsNormalRequiredForTexGenUnit(1));
    EXPECT_FALSE(Device().IsPositionRequiredForTexGenUnit(5));
    EXPECT_TRUE(Device().IsNormalRequiredForTexGen());
    DrawTriangleChunk();
    EXPECT_EQ(MetalFixedFunctionFragmentCount(), 1u);
    Device().DeleteTextureCombiners(combiners);
    // The handle is taken by reference and cleared, so the caller keeps no pointer to the deleted
    // set.
    EXPECT_EQ(combiners, nullptr);
    EXPECT_EQ(Device().GetCurrentTargetWidth(), MetalTestPlatform::kScreenWidth);
}
}
}

namespace ovrintest
{
namespace
{
TEST_F(MetalDrawTest, BuiltinMatricesOutsideTheProgramsBlockAreNotWritten)
{
    // "glstate_matrix_mvp" at 32 of a 64-byte block would pass it into the fragment stage's
    // block behind; "_Object2World" at 0 fits.
    GpuProgramParameters parameters;
    const int block = parameters.AddConstantBuffer("$Globals", 64, 0);
    // 32 + 64 = 96 bytes would run 32 bytes past the end of the block.
    parameters.AddMatrixParam(32, 0, "glstate_matrix_mvp", 4, 4, block, nullptr);
    parameters.AddMatrixParam(0, 0, "_Object2World", 4, 4, block, nullptr);
    GpuProgramParameters empty;
    // The fragment stage's block has the same size but no parameters, so nothing has a reason to
    // write there and any value found in it has spilled over.
    empty.AddConstantBuffer("$Globals", 64, 0);
    BindPrograms(parameters, empty);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 7.0f;
    Device().SetWorldMatrix(world.GetPtr());
    DrawTriangleChunk();
    const float* stage = VertexStage();
    EXPECT_EQ(stage[12], 7.0f);
    // Float 16 is byte 64, the first byte behind the vertex block. A matrix written at byte 32
    // would have put its second half here.
    EXPECT_EQ(std::vector<float>(stage + 16, stage + 32), std::vector<float>(16, 0.0f));
    Device().InvalidateState();
}

TEST_F(MetalDrawTest, ADrawWithoutAPipelineIsSkipped)
{
    LogCapture log;
    // Has to come before the draw. This is the first draw of the test, so no pipeline is cached
    // yet and the draw does reach the failing creation.
    fake.FailNext("newRenderPipelineStateWithDescriptor:error:");
    DrawTriangleChunk();
    EXPECT_TRUE(Matching(fake.TakeLog(), "drawIndexedPrimitives:").empty());
    EXPECT_FALSE(Device().IsDrawPrepared());
}
}
}

namespace ovrintest
{
namespace
{
// After a target change the first draw's streams go to the new pass, not to the ended one.
TEST_F(MetalDrawTest, StreamsOfTheFirstDrawAfterATargetChangeReachTheNewPass)
{
    // Sets the streams on the first pass's encoder, so that a device which took them as still set
    // would leave them out after the target change.
    DrawTriangleChunk();
    MetalRenderSurface color;
    color.width = color.height = 16;
    color.isColor = 1;
    color.texture = platform->NewTexture(80, 16, 16);
    RenderSurfaceHandle handle = MetalSurfaceHandle(&color);
    Device().SetRenderTargets(1, &handle, nullptr, 0, 0);
    fake.TakeLog();
    DrawTriangleChunk();
    const Lines log = fake.TakeLog();
    const std::string encoder = fake.Passes().back().encoder;
    const Lines streams = Matching(log, "setVertexBuffer:offset:atIndex:");
    ASSERT_FALSE(streams.empty());
    // Searching backwards from position 0 can match only at the start of the line, where the log
    // has the name of the encoder that got the call.
    EXPECT_EQ(streams[0].rfind(encoder + " setVertexBuffer:offset:atIndex: buffer", 0), 0u);
    // The vertex stream is bound at index 1, since index 0 belongs to the constant block.
    EXPECT_EQ(streams[0].substr(streams[0].size() - 2), " 1");
    RenderSurfaceHandle backBuffer = Device().GetBackBufferColorSurface();
    // The surface is local to this test, so the device goes back to its back buffer before the
    // surface's texture is released and before TearDown presents the frame.
    Device().SetRenderTargets(1, &backBuffer, Device().GetBackBufferDepthSurface(), 0, 0);
    MetalReleaseSurfaceTextures(color);
}
}
}

namespace ovrintest
{
namespace
{
// Shader programs read the fog record: the vertex stage at index 6, the fragment stage at index 1,
// 16 bytes further on.
TEST_F(MetalDrawTest, FogBindsTheCurrentRecordForShaderPrograms)
{
    GpuProgramParameters parameters;
    parameters.AddConstantBuffer("$Globals", 64, 0);
    BindPrograms(parameters, parameters);
    GfxFogParams fog = {2, {1, 1, 1, 1}, 0, 10, 0.5f};
    Device().EnableFog(fog);
    fake.TakeLog();
    DrawTriangleChunk();
    const std::string buffer = fake.Name(Device().GetFogConstantBuffer());
    // Asked of the device after the draw instead of being written out, because the place of the
    // current record in the buffer is the device's to choose.
    const std::string offset = std::to_string(Device().GetFogBufferOffset());
    const Lines log = fake.TakeLog();
    EXPECT_EQ(Matching(log, "setVertexBuffer:offset:atIndex: " + buffer + " " + offset + " 6").size(), 1u);
    EXPECT_EQ(Matching(log, "setFragmentBuffer:offset:atIndex: " + buffer + " " + std::to_string(Device().GetFogBufferOffset() + 16) + " 1").size(), 1u);
    Device().DisableFog();
    DrawTriangleChunk();
    // With fog off, the same programs draw without any call that names the fog buffer.
    EXPECT_TRUE(Matching(fake.TakeLog(), buffer).empty());
    Device().InvalidateState();
}
}
}

namespace ovrintest
{
namespace
{
// Destroying a variant releases its program and its one table (shared by the four fog modes)
// once, unbinds them and forgets the pipelines made with the program, whose address a later
// program may take.
TEST_F(MetalDrawTest, DestroyingASubProgramReleasesItsProgramAndForgetsItsPipelines)
{
    // Null is accepted and does nothing.
    Device().DestroySubProgram(nullptr);
    auto* variant = new Fragmora::SubProgram;
    auto* table = new GpuProgramParameters;
    // Every entry points to the same table, so releasing it entry by entry would delete it several
    // times.
    for (GpuProgramParameters*& entry : variant->parameters)
        entry = table;
    variant->program = CreateGpuProgramMetal("metal_vs\nvertex xlatMtlShaderOutput xlatMtlMain () {}\n");
    const GpuProgramParameters fragmentTable;
    fragment.reset(CreateGpuProgramMetal("metal_fs\nfragment xlatMtlShaderOutput xlatMtlMain () {}\n"));
    // The fake numbers objects from 1 in the order they are made. The variant's program was
    // created first, so this is its function.
    const metal::Id vertexFunction = fake.Made("function", 1);
    GpuProgram* const programs[6] = {nullptr, variant->program, fragment.get()};
    const GpuProgramParameters* const tables[6] = {nullptr, table, &fragmentTable};
    const uint8_t* const values[6] = {};
    const VertexChannelAssigns channels = PositionOnly();
    Device().SetShadersThreadable(&channels, programs, tables, values);
    DrawTriangleChunk();
    ASSERT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    const metal::Id pipeline = fake.Made("pipelineState", 1);
    ASSERT_NE(pipeline, nullptr);
    ASSERT_NE(vertexFunction, nullptr);
    // The fixed-function pipeline stays; only the variant's goes.
    FixedFunctionPass();
    DrawTriangleChunk();
    ASSERT_EQ(Device().GetStateCache().PipelineCount(), 2u);
    // Binds the variant again, so that the destruction below meets a program that is in use and
    // has to unbind it.
    Device().SetShadersThreadable(&channels, programs, tables, values);
    fake.TakeLog();

    // Takes over the variant together with its program and table. The arrays above still hold
    // their addresses and must not be passed on after this.
    Device().DestroySubProgram(variant);
    EXPECT_FALSE(Device().IsShaderActive(kGpuProgramVertex));
    EXPECT_TRUE(Device().IsShaderActive(kGpuProgramFragment));
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    // No draw followed the second binding, so the open encoder still holds the fixed-function
    // pipeline and the cache had the last reference to this one.
    EXPECT_EQ(fake.References(pipeline), 0);
    EXPECT_EQ(fake.References(vertexFunction), 0);
    EXPECT_EQ(fake.Misuses(), "");
    // The next draw generates the missing stage, so draws with the fixed-function pipeline: the
    // encoder's still, as only the variant's was forgotten, and not set again.
    DrawTriangleChunk();
    const Lines next = fake.TakeLog();
    EXPECT_TRUE(Matching(next, "setRenderPipelineState:").empty());
    EXPECT_EQ(Matching(next, "drawIndexedPrimitives:").size(), 1u);
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    EXPECT_TRUE(Device().IsDrawPrepared());
}

// A pipeline goes with the first of its programs released, once: releasing the other program
// later releases nothing again, and pipelines of other programs stay.
TEST_F(MetalDrawTest, ReleasingBothProgramsOfAPipelineReleasesItOnce)
{
    const GpuProgramParameters vertexTable, fragmentTable;
    BindPrograms(vertexTable, fragmentTable);
    DrawTriangleChunk();
    // The fixed-function draw moves the encoder on to another pipeline. Without it, the encoder
    // would still hold the shader pipeline and its count could not reach 0 below.
    FixedFunctionPass();
    DrawTriangleChunk();
    ASSERT_EQ(Device().GetStateCache().PipelineCount(), 2u);
    const metal::Id shaderPipeline = fake.Made("pipelineState", 1);

    Device().ReleaseProgramObject(fragment.release());
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    EXPECT_EQ(fake.References(shaderPipeline), 0);
    // The pipeline already went with the fragment program, so the count stays at 1, which is the
    // fixed-function pipeline.
    Device().ReleaseProgramObject(vertex.release());
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    EXPECT_EQ(fake.Misuses(), "");
}

// A clear of many keys' programs forgets every one of their pipelines in one pass, and only
// theirs: the pipeline of a shader program pair stays and is found again.
TEST_F(MetalDrawTest, ClearingManyGeneratedProgramsKeepsTheShaderProgramsPipeline)
{
    const GpuProgramParameters vertexTable, fragmentTable;
    BindPrograms(vertexTable, fragmentTable);
    DrawTriangleChunk();
    ASSERT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    const metal::Id kept = fake.Made("pipelineState", 1);
    // Lit keys of 0 to 5 lights: 12 generated programs, 6 pipelines.
    Device().SetLightingFlags(true, false, false);
    // The number of lights is part of the key, so each round generates a vertex and a fragment
    // program and one pipeline. With the shader pair's that makes 7 pipelines.
    for (int lights = 0; lights < 6; ++lights)
    {
        Device().DisableLights(lights);
        FixedFunctionPass();
        DrawTriangleChunk();
    }
    ASSERT_EQ(MetalFixedFunctionVertexCount() + MetalFixedFunctionFragmentCount(), 12u);
    ASSERT_EQ(Device().GetStateCache().PipelineCount(), 7u);
    const metal::Id firstGenerated = fake.Made("pipelineState", 2);
    // Compared with itself after the clear, so the check does not depend on who holds the
    // references.
    const int keptReferences = fake.References(kept);

    MetalClearFixedFunctionPrograms();
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    EXPECT_EQ(fake.References(firstGenerated), 0);
    EXPECT_EQ(fake.References(kept), keptReferences);
    EXPECT_EQ(fake.Misuses(), "");
    GpuProgram* const programs[6] = {nullptr, vertex.get(), fragment.get()};
    const GpuProgramParameters* const tables[6] = {nullptr, &vertexTable, &fragmentTable};
    const uint8_t* const values[6] = {};
    const VertexChannelAssigns channels = PositionOnly();
    Device().SetShadersThreadable(&channels, programs, tables, values);
    DrawTriangleChunk();
    // Still the 7 made before the clear: the pair has the same addresses as at first, so its
    // pipeline is found in the cache and not built again.
    EXPECT_EQ(fake.MadeCount("pipelineState"), 7);
    EXPECT_TRUE(Device().IsDrawPrepared());
}

// Clearing the generated programs while the device lives forgets the pipelines made with them:
// a pipeline is found by its programs' addresses, which the next generated programs may take.
TEST_F(MetalDrawTest, ClearingTheGeneratedProgramsForgetsTheirPipelines)
{
    DrawTriangleChunk();
    ASSERT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    const metal::Id pipeline = fake.Made("pipelineState", 1);
    ASSERT_NE(pipeline, nullptr);
    const int libraries = fake.MadeCount("library");
    const int references = fake.References(pipeline); // the cache's and the open encoder's

    MetalClearFixedFunctionPrograms();
    EXPECT_EQ(MetalFixedFunctionVertexCount(), 0u);
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 0u);
    // Only the cache's reference goes. The open encoder keeps its own until the pass ends.
    EXPECT_EQ(fake.References(pipeline), references - 1);
    EXPECT_EQ(fake.Misuses(), "");
    // The next draw generates the programs and their pipeline again and sets it.
    fake.TakeLog();
    DrawTriangleChunk();
    EXPECT_EQ(fake.MadeCount("library"), libraries + 1);
    EXPECT_EQ(fake.MadeCount("pipelineState"), 2);
    EXPECT_EQ(Matching(fake.TakeLog(), "setRenderPipelineState: pipelineState2").size(), 1u);
    EXPECT_TRUE(Device().IsDrawPrepared());
}

// Layouts that differ only in their texgen masks (a key each), drawn under one program pair or
// only asked for, as a mesh's and as an immediate batch's.
class MetalLayoutBoundTest : public MetalDrawTest
{
protected:
    static constexpr int kCapacity = int(MetalVertexDescriptorCache::kCapacity);
    void SetUp() override
    {
        MetalDrawTest::SetUp();
        // One pair of programs for all layouts, so that the pipelines of a test differ by layout
        // alone. The base SetUp has to come first, as it opens the frame.
        BindPrograms(table, table);
    }
    void DrawLayout(uint32_t layout)
    {
        const int before = fake.MadeCount(kDescriptorKind);
        Device().SetTexGenMasks(layout, 0);
        DrawTriangleChunk();
        // A layout that the cache already has makes no new descriptor and adds nothing, so drawing
        // a layout again leaves the list as it was.
        if (fake.MadeCount(kDescriptorKind) > before)
            descriptors.push_back(fake.Made(kDescriptorKind, before + 1));
    }
    // A layout without a draw, and so without a pipeline; every other one immediate.
    void AddLayout(uint32_t layout)
    {
        const uint32_t masks[2] = {layout, 0};
        MetalVertexDescriptorCache& cache = Device().GetVertexDescriptors();
        // The result is added without a check whether it is new, so a caller has to pass a layout
        // not asked for before. Otherwise LiveDescriptors would count one descriptor twice.
        descriptors.push_back(layout % 2 == 0 ? cache.GetForChannelMask(PositionOnly(), 1, masks).descriptor
                                              : cache.GetForImmediate(0, 1, masks).descriptor);
    }
    int LiveDescriptors()
    {
        // The fake still answers for objects that were released, with a count of 0, so descriptors
        // that have gone can stay in the list.
        return int(std::count_if(descriptors.begin(), descriptors.end(),
                                 [&](metal::Id descriptor) { return fake.References(descriptor) > 0; }));
    }
    static inline const std::string kDescriptorKind = "MTLVertexDescriptor";
    // Empty, and handed to the device by address as the table of both stages. It is a member so
    // that it outlives every draw of the test.
    const GpuProgramParameters table;
    std::vector<metal::Id> descriptors; // every one made, in order
};

// A run of ever new layouts keeps kCapacity descriptors: the oldest goes, and with it its
// pipeline, so its next draw makes both again and sets the new pipeline.
TEST_F(MetalLayoutBoundTest, TheOldestLayoutGoesWithItsPipelines)
{
    DrawLayout(0);
    const metal::Id oldestDescriptor = descriptors.front();
    const metal::Id oldestPipeline = fake.Made("pipelineState", 1);
    ASSERT_NE(oldestDescriptor, nullptr);
    ASSERT_NE(oldestPipeline, nullptr);
    // Layouts 1 to kCapacity - 1 together with layout 0 fill the cache exactly, so nothing is
    // dropped yet.
    for (int layout = 1; layout < kCapacity; ++layout)
        AddLayout(uint32_t(layout));
    // Drawn again, the oldest is the last layout asked for: its shortcut must go with it too.
    DrawLayout(0);
    ASSERT_EQ(descriptors.size(), size_t(kCapacity));
    ASSERT_EQ(Device().GetVertexDescriptors().Size(), size_t(kCapacity));
    // The cache is the descriptor's one holder, so dropping it from there must bring the count to
    // 0.
    ASSERT_EQ(fake.References(oldestDescriptor), 1);
    const int pipelineReferences = fake.References(oldestPipeline);

    // One layout too many. Layout 0 is the one to go although it was drawn a moment ago: the order
    // is that of creation, not of last use.
    AddLayout(uint32_t(kCapacity));
    EXPECT_EQ(Device().GetVertexDescriptors().Size(), size_t(kCapacity));
    EXPECT_EQ(LiveDescriptors(), kCapacity);
    EXPECT_EQ(fake.References(oldestDescriptor), 0);
    // The encoder still holds the pipeline from the last draw, so the count falls by the cache's
    // reference alone.
    EXPECT_EQ(fake.References(oldestPipeline), pipelineReferences - 1);
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 0u);
    EXPECT_EQ(fake.Misuses(), "");

    const int madeDescriptors = fake.MadeCount(kDescriptorKind);
    const int pipelines = fake.MadeCount("pipelineState");
    fake.TakeLog();
    // Layout 0 comes back as the newest entry and pushes out the next oldest, so the number of
    // live descriptors stays at kCapacity.
    DrawLayout(0);
    EXPECT_EQ(fake.MadeCount(kDescriptorKind), madeDescriptors + 1);
    EXPECT_EQ(fake.MadeCount("pipelineState"), pipelines + 1);
    const std::string made = fake.Name(fake.Made("pipelineState", pipelines + 1));
    EXPECT_EQ(Matching(fake.TakeLog(), "setRenderPipelineState: " + made).size(), 1u);
    EXPECT_EQ(LiveDescriptors(), kCapacity);
    EXPECT_TRUE(Device().IsDrawPrepared());
}

// The pipeline of a layout went with its programs before the layout's turn came: the layout
// goes alone, its pipeline not released a second time.
TEST_F(MetalLayoutBoundTest, ALayoutWhosePipelineWentWithItsProgramGoesAlone)
{
    DrawLayout(0);
    const metal::Id oldestDescriptor = descriptors.front();
    const metal::Id oldestPipeline = fake.Made("pipelineState", 1);
    Device().ReleaseProgramObject(fragment.release());
    Device().ReleaseProgramObject(vertex.release());
    ASSERT_EQ(Device().GetStateCache().PipelineCount(), 0u);
    // Both members are null after release(), so this only creates a new pair and deletes nothing.
    BindPrograms(table, table);
    // Gives the cache a pipeline that must survive, and moves the encoder off the first one so
    // that its count can be 0 below.
    DrawLayout(1);
    ASSERT_EQ(Device().GetStateCache().PipelineCount(), 1u);

    // With layouts 0 and 1 this asks for kCapacity + 1 in all, so exactly one goes: layout 0.
    // Layout 1 and its pipeline stay.
    for (int layout = 2; layout <= kCapacity; ++layout)
        AddLayout(uint32_t(layout));
    EXPECT_EQ(fake.References(oldestDescriptor), 0);
    EXPECT_EQ(fake.References(oldestPipeline), 0);
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 1u);
    EXPECT_EQ(LiveDescriptors(), kCapacity);
    EXPECT_EQ(fake.Misuses(), "");
}

// A forgotten pipeline is no longer the bound one: a pipeline made later at its address is set.
TEST_F(MetalLayoutBoundTest, AForgottenPipelineIsSetAgainAtItsAddress)
{
    DrawLayout(0);
    const metal::Id descriptor = descriptors.front();
    const metal::Id pipeline = fake.Made("pipelineState", 1);
    MetalStateCache& states = Device().GetStateCache();
    // Bind returns whether the pipeline still has to be set on the encoder. The draw has just set
    // it, so the answer is false.
    ASSERT_FALSE(states.Bind(pipeline));
    states.ForgetVertexDescriptor(descriptor);
    EXPECT_EQ(states.PipelineCount(), 0u);
    // The same address now counts as new. If the cache still took it as bound, a later pipeline
    // made at this address would be left unset.
    EXPECT_TRUE(states.Bind(pipeline));
    // Its programs' pipelines are forgotten and unbound alike.
    DrawLayout(0);
    ASSERT_FALSE(states.Bind(fake.Made("pipelineState", 2)));
    // Releasing one of the two programs is enough to unbind the pipeline, as the next check shows
    // before the other program goes.
    Device().ReleaseProgramObject(fragment.release());
    EXPECT_TRUE(states.Bind(fake.Made("pipelineState", 2)));
    Device().ReleaseProgramObject(vertex.release());
    EXPECT_EQ(fake.Misuses(), "");
}
}
}
